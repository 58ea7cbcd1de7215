// Messages that operations hand back to whoever shows them, and the texts of
// the failures that the system reports with the platform's own wording.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/system_error_text.h"
#include "core/text.h"

namespace tavo {

enum class MsgKind { Warning, Info, Error };

struct Message {
  MsgKind kind;
  Text text;
  bool operator==(const Message&) const = default;
};

// "リストのインデックスが範囲を超えています (%d)"
Text IndexErrorText(long long index);
// "'%s' は整数ではありません"
Text IntConvErrorText(TextView value);

// A failure that ends the current operation; carries the text for the error box
// and, for a file the system failed on, the system's error.
class OpError : public std::runtime_error {
 public:
  explicit OpError(Text text);
  OpError(Text text, const SystemError& error);
  const Text& text() const { return text_; }
  const std::optional<SystemError>& error() const { return error_; }

 private:
  Text text_;
  std::optional<SystemError> error_;
};

// A run that refuses to go on: an input found not to be what it must be
// while reading it (a line too long to be a record), or an output that would
// replace an input. Told as a warning; the run writes nothing, and other runs
// of the same click go on.
class RunRefused : public OpError {
 public:
  using OpError::OpError;
};

// Runs `body`, which reads `file` and counts its lines in `line`: the failure
// of a record (an index error) keeps its text and gains the file and the
// line, "…\nファイル X の N行目". Refusals and the file's own errors pass as
// they are: they name themselves.
template <class Body>
void NamingTheLine(const std::filesystem::path& file, const std::uint64_t& line, Body&& body);
Text AtLineText(TextView text, const std::filesystem::path& file, std::uint64_t line);

// "ファイル X の N行目が 1MB を超えているため、読み込めません。…"
[[noreturn]] void ThrowLineTooLong(const std::filesystem::path& file, std::uint64_t lineNumber,
                                   std::size_t limit);

// Japanese file errors: "ファイル X を開けません。", "… を読み込めません。" or
// "… に書き込めません。", then on the next line the cause and what to do
// (core/system_error_text.h). Without an error given, the cause is the
// failure the file layer noted for the file, else what the path shows now.
[[noreturn]] void ThrowOpenError(const std::filesystem::path& file);
[[noreturn]] void ThrowOpenError(const std::filesystem::path& file, const SystemError& error);
[[noreturn]] void ThrowReadError(const std::filesystem::path& file);
[[noreturn]] void ThrowReadError(const std::filesystem::path& file, const SystemError& error);
[[noreturn]] void ThrowWriteError(const std::filesystem::path& file, const SystemError& error);
// The same; the English detail of older callers is not shown, staff read the
// cause found for the file instead.
[[noreturn]] void ThrowWriteError(const std::filesystem::path& file, const std::string& detail);
[[noreturn]] void ThrowIndexError(long long index);

// Field access that fails like the platform's list: index error with the 0-based index.
inline const Text& At(const FieldList& fields, std::size_t index) {
  if (index >= fields.size()) ThrowIndexError(static_cast<long long>(index));
  return fields[index];
}
inline Text& At(FieldList& fields, std::size_t index) {
  if (index >= fields.size()) ThrowIndexError(static_cast<long long>(index));
  return fields[index];
}

template <class Body>
void NamingTheLine(const std::filesystem::path& file, const std::uint64_t& line, Body&& body) {
  try {
    body();
  } catch (const RunRefused&) {
    throw;
  } catch (const OpError& e) {
    if (e.error()) throw;
    throw OpError(AtLineText(e.text(), file, line));
  }
}

}  // namespace tavo
