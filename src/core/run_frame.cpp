/*
 * Declared inputs are checked in order: presence, kind, then encoding. Each output is an Output
 * record pairing a stream with its final target, and Deliver commits them only after every one has
 * been closed. RefuseReplacing throws RunRefused, which Guarded turns into a warning. Outputs
 * still held when Run ends are dropped with their temporary files.
 */
#include "core/run_frame.h"

#include <utility>

#include "core/files.h"

namespace tavo {

struct RunFrame::Output {
  OutputStream stream;
  std::filesystem::path target;  // empty until named
  Output(const std::filesystem::path& provisional, OutputStream::Errors errors)
      : stream(provisional, errors) {}
};

namespace {

Text FileText(const RunInput& input) { return T("ファイル ") + input.path; }

}  // namespace

// Returns nothing for kUtf8 reading or for Shift_JIS storage. A binary file is refused otherwise,
// kShiftJis reading refuses every other coding, and kText accepts only the UTF-8 and UTF-16 marked
// codings.
std::optional<Text> EncodingRefusal(const RunInput& input, StoredCoding coding) {
  if (input.reading == InputReading::kUtf8 || coding == StoredCoding::kShiftJis)
    return std::nullopt;
  if (coding == StoredCoding::kBinary) {
    return FileText(input) + T(" はテキストファイルではありません。") + input.what +
           T("を選んでください。");
  }
  const Text stored =
      FileText(input) + T(" は ") + StoredCodingName(coding) + T(" で保存されています。");
  if (input.reading == InputReading::kShiftJis) {
    return stored + input.what +
           T("は Shift_JIS です。NIVA から出力したファイルをそのままお使いください。");
  }
  // Whole-text loading decodes the UTF-8 and UTF-16 marks.
  if (coding == StoredCoding::kUtf8Mark || coding == StoredCoding::kUtf16Mark) return std::nullopt;
  return stored + input.what +
         T("は Shift_JIS で保存し直してください（Excel では「CSV (コンマ区切り)」）。");
}

bool CheckInput(const RunInput& input, RunResult& result) {
  // A blank optional box names no input, so it passes without touching the file system.
  if (input.optional && IsBlank(input.path)) return true;
  const std::filesystem::path path = PathFromText(input.path);
  if (!FileExists(path)) {
    // The box and the path it holds: a drive or a server that is not there
    // shows at once. A blank box has nothing to show.
    if (IsBlank(input.path)) {
      result.Warn(input.missing);
    } else {
      result.Warn(input.missing + u'\n' + (input.label.empty() ? Text() : input.label + T("：")) +
                  input.path);
    }
    return false;
  }
  // Kind is tested before encoding, so a file of the wrong kind gets the kind warning rather than
  // an encoding one.
  if (input.kind && !input.kind(path, result)) return false;
  if (input.reading == InputReading::kUtf8) return true;
  if (const std::optional<Text> refusal = EncodingRefusal(input, StoredCodingOf(path))) {
    result.Warn(*refusal);
    return false;
  }
  return true;
}

RunFrame::RunFrame(RunResult& result, Text operation, Text options, ClickOutputs* click)
    : result_(result), click_(click) {
  result_.operation = std::move(operation);
  result_.options = std::move(options);
}

RunFrame::~RunFrame() = default;

std::filesystem::path RunFrame::Reads(RunInput input) {
  const std::filesystem::path path = PathFromText(input.path);
  if (!(input.optional && IsBlank(input.path))) result_.inputs.push_back(path);
  declared_.push_back(std::move(input));
  return path;
}

void RunFrame::AlsoReads(const std::filesystem::path& path) { result_.inputs.push_back(path); }

bool RunFrame::CheckInputs() {
  for (const RunInput& input : declared_) {
    if (!CheckInput(input, result_)) return false;
  }
  return true;
}

OutputStream& RunFrame::Writes(const std::filesystem::path& target, const Text& name,
                               OutputStream::Errors errors) {
  // A named target is checked before the stream exists, so a refused output never creates a
  // temporary file.
  if (!name.empty()) RefuseReplacing(target, name);
  outputs_.push_back(std::make_unique<Output>(target, errors));
  Output& output = *outputs_.back();
  if (!name.empty()) output.target = target;
  return output.stream;
}

void RunFrame::Name(OutputStream& stream, const std::filesystem::path& target, const Text& name) {
  RefuseReplacing(target, name);
  for (const auto& output : outputs_) {
    if (&output->stream == &stream) output->target = target;
  }
}

void RunFrame::Delivered(const std::filesystem::path& target) {
  result_.written.push_back(target);
  // The click records the first declared input as the source, which Refuses then names in a later
  // run's warning.
  if (click_ && !declared_.empty()) click_->Add(target, declared_.front().path);
}

void RunFrame::Drop(OutputStream& stream) {
  std::erase_if(outputs_, [&](const auto& output) { return &output->stream == &stream; });
}

void RunFrame::RefuseReplacing(const std::filesystem::path& target, const Text& name) {
  RunResult refusal;
  // A scratch RunResult gathers the warning, so its text travels only in the exception and Guarded
  // adds it once to the real result.
  if (refusal.RefusesOverwrite(target, name, result_.inputs) ||
      (click_ && !declared_.empty() &&
       click_->Refuses(target, name, declared_.front().path, refusal)))
    throw RunRefused(refusal.messages.front().text);
}

// What was not put in place goes at once, its temporary file with it.
void RunFrame::DropUndelivered() { outputs_.clear(); }

void RunFrame::Deliver() {
  // Outputs never given a target are dropped first, deleting their temporary files, so CloseAs and
  // Commit see only named ones.
  std::erase_if(outputs_, [](const auto& output) { return output->target.empty(); });
  // Every output is written out before any is put in place: a write error
  // leaves none of them there.
  for (const auto& output : outputs_) output->stream.CloseAs(output->target);
  for (const auto& output : outputs_) {
    output->stream.Commit();
    Delivered(output->target);
  }
}

}  // namespace tavo
