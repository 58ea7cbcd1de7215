#include "core/run_history.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>

#include "core/cp932.h"
#include "core/env.h"
#include "core/fault.h"
#include "core/files.h"
#include "core/sha256.h"

namespace tavo {

namespace fs = std::filesystem;

namespace {

const char16_t kHeader[] =
    u"日時,操作,モード・オプション,入力ファイル,出力ファイル,件数,結果,メッセージ";

Text NowText() {
  const std::tm local = LocalNow();
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &local);
  return FromUtf8(buf);
}

// A CSV field: always quoted, inner quotes doubled.
Text CsvField(TextView value) {
  Text out = u"\"";
  for (const char16_t c : value) {
    if (c == u'"') out += u'"';
    out += c;
  }
  return out + u'"';
}

Text JoinedBySlash(const std::vector<Text>& parts) {
  Text out;
  for (const Text& p : parts) {
    if (!out.empty()) out += u" / ";
    out += p;
  }
  return out;
}

Text BareName(const fs::path& file) { return PathText(file.filename()); }

std::uintmax_t SizeOf(const fs::path& file, bool& known) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(file, ec);
  known = !ec;
  return ec ? 0 : size;
}

Text InputText(const fs::path& file, bool fingerprint) {
  bool known = false;
  const std::uintmax_t size = SizeOf(file, known);
  if (!known) return BareName(file) + T(" (なし)");
  Text text =
      BareName(file) + u" (" + IntToText(static_cast<std::int64_t>(size)) + T("バイト, SHA-256 ");
  if (!fingerprint) return text + T("省略: 入力の合計が32MB超)");
  const std::optional<std::string> hex = Sha256FileHex(file);
  return text + (hex ? FromUtf8(hex->substr(0, 16)) : T("読めません")) + u")";
}

// Whether the run's inputs are small enough together to be fingerprinted.
bool WorthFingerprinting(const std::vector<fs::path>& inputs) {
  std::uintmax_t total = 0;
  for (const fs::path& in : inputs) {
    bool known = false;
    total += SizeOf(in, known);
  }
  return total <= kFingerprintLimit;
}

Text OutputText(const fs::path& file) {
  bool known = false;
  const std::uintmax_t size = SizeOf(file, known);
  return BareName(file) + u" (" +
         (known ? IntToText(static_cast<std::int64_t>(size)) + T("バイト") : T("なし")) + u")";
}

Text ResultText(const RunResult& result) {
  for (const Message& m : result.messages)
    if (m.kind == MsgKind::Error) return T("エラー");
  return result.wrote() ? T("作成") : T("警告");
}

Text MessagesText(const std::vector<Message>& messages) {
  std::vector<Text> texts;
  for (const Message& m : messages) texts.push_back(MaskQuotedValues(m.text));
  return JoinedBySlash(texts);
}

// Starts a new history when the current one has passed the limit.
void RotateIfFull(const fs::path& history, const fs::path& old) {
  std::error_code ec;
  const std::uintmax_t size = fs::file_size(history, ec);
  if (ec || size <= kRunHistoryLimit) return;
  fs::remove(old, ec);
  fs::rename(history, old, ec);
}

// Lines that could not be written (the history held open by Excel), per
// history file: kept and written before its next line, the user told once.
struct Pending {
  std::string lines;  // code page 932, each with its CR LF
  bool told = false;  // the user has heard of this failure
};
struct PendingHistories {
  std::mutex lock;
  std::map<fs::path, Pending> files;
  std::optional<Text> warning;  // to be shown, once
};
PendingHistories& Histories() {
  static PendingHistories histories;
  return histories;
}

// The waits before another try at a held history: about 2 s in all, as for
// an output.
constexpr int kHistoryWaitsMs[] = {50, 100, 200, 400, 600, 650};

bool AppendBytes(const fs::path& history, std::string_view bytes) {
  for (std::size_t i = 0;; ++i) {
#ifdef _WIN32
    std::FILE* f = _wfopen(history.wstring().c_str(), L"ab");
#else
    std::FILE* f = std::fopen(history.c_str(), "ab");
#endif
    if (f) {
      const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
      return std::fclose(f) == 0 && written;
    }
    if (i == std::size(kHistoryWaitsMs)) return false;
    fault::Wait(std::chrono::milliseconds(kHistoryWaitsMs[i]));
  }
}

void AppendLine(const fs::path& programDir, const std::vector<Text>& fields) noexcept {
  try {
    // No folder, no history to keep lines for (a command's --out-dir that
    // is not there).
    if (!FolderExists(programDir)) return;
    const fs::path history = programDir / PathFromText(kRunHistoryName);
    RotateIfFull(history, programDir / PathFromText(kRunHistoryOldName));
    std::error_code ec;
    const bool fresh = !fs::exists(history, ec);
    Text line;
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (i > 0) line += u',';
      line += CsvField(fields[i]);
    }
    line += u"\r\n";
    PendingHistories& histories = Histories();
    const std::lock_guard<std::mutex> hold(histories.lock);
    Pending& pending = histories.files[history];
    pending.lines += Cp932Encode(line);
    // A new file starts with the header, then the lines kept, then this one.
    const std::string header = fresh ? Cp932Encode(Text(kHeader) + u"\r\n") : std::string();
    if (AppendBytes(history, header + pending.lines)) {
      histories.files.erase(history);
      return;
    }
    if (!pending.told) {
      pending.told = true;
      histories.warning =
          PathText(history) +
          T(" に書き込めませんでした。Excel などで開いている場合は閉じてください。\n"
            "実行の記録は失われず、次に実行したときに書き込みます。");
    }
  } catch (...) {
    // The history is a help for support staff; a run never depends on it.
  }
}

}  // namespace

Text MaskQuotedValues(TextView message) {
  Text out;
  char16_t closing = 0;
  for (const char16_t c : message) {
    if (closing) {
      if (c == closing) {
        out += u"…";
        out += c;
        closing = 0;
      }
      continue;
    }
    out += (c == u'\r' || c == u'\n') ? u' ' : c;
    if (c == u'「') closing = u'」';
    if (c == u'"' || c == u'\'') closing = c;
  }
  if (closing) out += u"…";
  return out;
}

std::optional<Text> TakeHistoryWarning() {
  PendingHistories& histories = Histories();
  const std::lock_guard<std::mutex> hold(histories.lock);
  std::optional<Text> warning = std::move(histories.warning);
  histories.warning.reset();
  return warning;
}

void RecordRun(const fs::path& programDir, const RunResult& result) noexcept {
  try {
    if (result.operation.empty()) return;
    std::vector<Text> inputs;
    const bool fingerprint = WorthFingerprinting(result.inputs);
    for (const fs::path& in : result.inputs) {
      if (!in.empty()) inputs.push_back(InputText(in, fingerprint));  // a blank box names no file
    }
    std::vector<Text> outputs;
    for (const fs::path& out : result.written) outputs.push_back(OutputText(out));
    AppendLine(programDir, {NowText(), result.operation, result.options, JoinedBySlash(inputs),
                            JoinedBySlash(outputs), JoinedBySlash(result.counts),
                            ResultText(result), MessagesText(result.messages)});
  } catch (...) {
  }
}

void RecordMove(const fs::path& programDir, const OutputMoveResult& move) noexcept {
  try {
    if (move.moved.empty() && move.stayed.empty() && move.messages.empty()) return;
    std::vector<Text> outputs;
    for (const Text& name : move.moved) outputs.push_back(name);
    Text message = T("移動先: ") + PathText(move.destination);
    if (!move.messages.empty()) message += T(" / ") + MessagesText(move.messages);
    const bool failed = move.stopped || !move.stayed.empty();
    AppendLine(programDir, {NowText(), T("保存"), Text(), Text(), JoinedBySlash(outputs), Text(),
                            failed ? T("警告") : T("移動"), message});
  } catch (...) {
  }
}

}  // namespace tavo
