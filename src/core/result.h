// The outcome of one run operation, as the windows and the CLI consume it.
#pragma once

#include <exception>
#include <filesystem>
#include <new>
#include <vector>

#include "core/errors.h"

namespace tavo {

struct RunResult {
  std::vector<Message> messages;               // in the order they are shown
  std::vector<std::filesystem::path> written;  // full paths of the files written
  bool stopped = false;  // a failure that ends the whole click (e.g. index error)

  // What the confirmation window gets: its message ("…が作成されました") and
  // the output names it moves (the first is the 社保 one of the receipt runs,
  // the second the 国保 one). All empty when the run opens no window.
  struct Confirmation {
    Text message;
    Text firstOutput;
    Text secondOutput;
  } confirmation;

  // What the run did, in numbers: short lines of plain Japanese ("RE 120件を読み、
  // 患者番号 37件を変更"). The confirmation window shows them under its message,
  // tavo-cli prints them as 情報 lines and the run history keeps them. They never
  // hold a field value: counts and line numbers only.
  std::vector<Text> counts;

  // For the run history: the operation, its mode or options, and the inputs read.
  Text operation;
  Text options;
  std::vector<std::filesystem::path> inputs;

  bool wrote() const { return !written.empty(); }
  void Warn(Text t) { messages.push_back({MsgKind::Warning, std::move(t)}); }
  void Info(Text t) { messages.push_back({MsgKind::Info, std::move(t)}); }
  void Error(Text t) { messages.push_back({MsgKind::Error, std::move(t)}); }
  void Count(Text t) { counts.push_back(std::move(t)); }
  // Names the run for the history: what it is, how it was set, what it reads.
  void Describe(Text op, Text opts, std::vector<std::filesystem::path> in) {
    operation = std::move(op);
    options = std::move(opts);
    inputs = std::move(in);
  }

  // The error that ends the click: nothing counts as written.
  void FailWith(Text why) {
    written.clear();
    confirmation = {};
    Error(std::move(why));
    stopped = true;
  }

  // Hands the run's one output `name` to the confirmation window with
  // "<name>が作成されました" (the run frame records it as written).
  void Confirm(const Text& name);
  // Warns and returns true when `target` is one of the run's own inputs:
  // writing it would destroy the input.
  bool RefusesOverwrite(const std::filesystem::path& target, const Text& name,
                        const std::vector<std::filesystem::path>& inputs);
};

// Runs `body`, a run's work, and turns what stops it into the error that ends
// the click: a file that cannot be read or written, memory running out, or
// any other failure; an input refused on its content is a warning instead. Nothing the body wrote
// is reported as written (its outputs are atomic files that were not committed, or that it
// removed).
template <typename Body>
void Guarded(RunResult& r, Body&& body) {
  try {
    body();
  } catch (const RunRefused& e) {
    r.written.clear();
    r.Warn(e.text());
  } catch (const OpError& e) {
    r.FailWith(e.text());
  } catch (const std::bad_alloc&) {
    r.FailWith(T("メモリが不足しています。"));
  } catch (const std::exception& e) {
    r.FailWith(FromUtf8(e.what()));
  }
}

// The outputs one click of a run button (or one tavo-cli command) has written
// so far. Two inputs can give one output name (two receipt files of the same
// month and kind); the later run must then not replace what the click wrote.
class ClickOutputs {
 public:
  // Warns in `result` and returns true when this click already wrote `target`
  // (from another run): the later run, of `input`, writes nothing.
  bool Refuses(const std::filesystem::path& target, const Text& name, TextView input,
               RunResult& result) const;
  void Add(const std::filesystem::path& target, TextView input);

 private:
  struct Written {
    std::filesystem::path target;
    Text input;
  };
  std::vector<Written> written_;
};

}  // namespace tavo
