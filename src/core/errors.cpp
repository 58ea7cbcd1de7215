/*
 * Builds the Japanese texts carried by OpError and RunRefused. The file errors share one form: the
 * file's name and the failed action, then a line with the cause that CauseText gives for the
 * SystemError. That error is kept in the exception, so NamingTheLine lets such errors through
 * without adding a line number.
 */
#include "core/errors.h"

#include "core/files.h"

namespace tavo {

// The index is shown exactly as given, which is 0-based when it comes from At.
Text IndexErrorText(long long index) {
  return T("リストのインデックスが範囲を超えています (") + IntToText(index) + u")";
}

Text IntConvErrorText(TextView value) { return u"'" + Text(value) + T("' は整数ではありません"); }

// runtime_error receives a UTF-8 copy so that what() is readable, while text_ keeps the UTF-16
// text for display.
OpError::OpError(Text text) : std::runtime_error(ToUtf8(text)), text_(std::move(text)) {}

OpError::OpError(Text text, const SystemError& error)
    : std::runtime_error(ToUtf8(text)), text_(std::move(text)), error_(error) {}

namespace {

[[noreturn]] void ThrowFileError(const std::filesystem::path& file, const char* what,
                                 FileAction action, const SystemError& error) {
  throw OpError(T("ファイル ") + PathText(file) + T(what) + u"\n" + CauseText(error, file, action),
                error);
}

}  // namespace

void ThrowOpenError(const std::filesystem::path& file) {
  // With no error given, FailureOf supplies the cause for this file and action.
  ThrowOpenError(file, FailureOf(FileAction::kOpen, file));
}

void ThrowOpenError(const std::filesystem::path& file, const SystemError& error) {
  ThrowFileError(file, " を開けません。", FileAction::kOpen, error);
}

void ThrowReadError(const std::filesystem::path& file) {
  ThrowReadError(file, FailureOf(FileAction::kRead, file));
}

void ThrowReadError(const std::filesystem::path& file, const SystemError& error) {
  ThrowFileError(file, " を読み込めません。", FileAction::kRead, error);
}

void ThrowWriteError(const std::filesystem::path& file, const SystemError& error) {
  ThrowFileError(file, " に書き込めません。", FileAction::kWrite, error);
}

// The detail string is dropped; only the cause found for the file is shown.
void ThrowWriteError(const std::filesystem::path& file, const std::string&) {
  ThrowWriteError(file, FailureOf(FileAction::kWrite, file));
}

Text AtLineText(TextView text, const std::filesystem::path& file, std::uint64_t line) {
  return Text(text) + u'\n' + T("ファイル ") + PathText(file) + T(" の") +
         IntToText(static_cast<std::int64_t>(line)) + T("行目");
}

void ThrowLineTooLong(const std::filesystem::path& file, std::uint64_t lineNumber,
                      std::size_t limit) {
  throw RunRefused(
      T("ファイル ") + PathText(file) + T(" の") +
      IntToText(static_cast<std::int64_t>(lineNumber)) + T("行目が ") +
      IntToText(static_cast<std::int64_t>(limit >> 20)) +
      T("MB を超えているため、読み込めません。\n改行のないファイルか、別の種類のファイルです。"
        "正しいファイルを選んでください。"));
}

void ThrowIndexError(long long index) { throw OpError(IndexErrorText(index)); }

}  // namespace tavo
