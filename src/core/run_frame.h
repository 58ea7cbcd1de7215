// The frame every run goes through. A run declares what it is, the inputs it
// reads (with the kind and the encoding each must have) and the outputs it
// writes, and supplies only its own work on the lines. The frame does the
// rest, in one order for every run:
//   1. an input that is not there;
//   2. an input of the wrong kind;
//   3. an input in the wrong encoding;
//   4. an output that would replace an input, or a file this click already
//      wrote (checked when the output is named: before the work, or at its
//      end for a name read from the file);
//   5. the work, guarded (core/result.h);
//   6. every output put in place together: all or none;
//   7. the written files recorded for the hand-over and the run history.
// The file selections call CheckInput, the same test of kind and encoding,
// so that a selection and its run never disagree.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "core/output_stream.h"
#include "core/result.h"
#include "core/stored_coding.h"
#include "core/text.h"

namespace tavo {

// How a run reads an input, which decides the encodings it takes.
enum class InputReading {
  // As Shift_JIS lines or records: a byte-order mark, UTF-8 and a file that
  // is no text are refused.
  kShiftJis,
  // Loaded as text: a UTF-8 or UTF-16 byte-order mark selects the coding and
  // is never taken as text; UTF-8 without a mark, UTF-32 and a file that is no
  // text are refused.
  kText,
  // UTF-8, a mark skipped: not tested.
  kUtf8,
};

struct RunInput {
  Text path;  // as given: typed, pasted or chosen
  // Which file it is, for the warnings: "社保のファイル", "変更定義ファイル".
  Text label;
  // What it must be, for the encoding warning: "レセ電データ".
  Text what;
  InputReading reading = InputReading::kShiftJis;
  // The kind test: false, with its warning in the result, when the file is
  // not of its kind. May throw OpError. None: any kind.
  std::function<bool(const std::filesystem::path&, RunResult&)> kind;
  // The warning for a file that is not there; the label and the path follow
  // it on a line of their own, unless the path is blank.
  Text missing = T("ファイルがありません。");
  // A blank path names no input and is not checked.
  bool optional = false;
};

// The checks 1 to 3 on one input: false, with the warning in `result`, when
// a run must not read it. Throws OpError when it cannot be read.
[[nodiscard]] bool CheckInput(const RunInput& input, RunResult& result);
// Check 3 alone: the encoding warning for `coding` found in a file read as
// `reading`, or nothing when the run reads it as it is.
[[nodiscard]] std::optional<Text> EncodingRefusal(const RunInput& input, StoredCoding coding);

class RunFrame {
 public:
  // `click`: the outputs the click's earlier runs wrote (two receipt files
  // of one month and kind must not give one output).
  RunFrame(RunResult& result, Text operation, Text options, ClickOutputs* click = nullptr);
  ~RunFrame();
  RunFrame(const RunFrame&) = delete;
  RunFrame& operator=(const RunFrame&) = delete;

  // Declares an input; its path. A blank optional one is not listed.
  std::filesystem::path Reads(RunInput input);
  // An input the work found it reads (a list beside another input): listed
  // for the run history and guarded against being replaced, not checked.
  void AlsoReads(const std::filesystem::path& path);

  // Declares an output written through a stream into `target`, to be put in
  // place as `name` (checked at once), or, with an empty name, named later
  // with Name(). Within the work.
  OutputStream& Writes(const std::filesystem::path& target, const Text& name,
                       OutputStream::Errors errors = OutputStream::Errors::kAtOnce);
  // The final place of an output declared without one: refused (the run
  // stops with the warning) when it would replace an input or a file of the
  // click.
  void Name(OutputStream& output, const std::filesystem::path& target, const Text& name);
  // An output the work decided not to put in place after all (a report
  // with no row): removed, as if never declared. An output never named is
  // dropped the same way.
  void Drop(OutputStream& output);

  // For a run whose writer puts its files in place itself (two files that
  // its own writer commits together): the check of an output's name, then,
  // once in place, its record.
  void Guard(const std::filesystem::path& target, const Text& name) {
    RefuseReplacing(target, name);
  }
  void Delivered(const std::filesystem::path& target);

  // Checks the inputs, runs the work and puts every output in place.
  template <class Work>
  void Run(Work&& work) {
    Guarded(result_, [&] {
      if (!CheckInputs()) return;
      work();
      Deliver();
    });
    DropUndelivered();
  }

  RunResult& result() { return result_; }

 private:
  struct Output;
  [[nodiscard]] bool CheckInputs();
  void RefuseReplacing(const std::filesystem::path& target, const Text& name);
  void Deliver();
  void DropUndelivered();

  RunResult& result_;
  ClickOutputs* click_;
  std::vector<RunInput> declared_;
  std::vector<std::unique_ptr<Output>> outputs_;
};

}  // namespace tavo
