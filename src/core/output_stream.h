// The output of a streamed run: bytes gathered in a block that is written to
// an AtomicFile on a second thread once full, while the run fills the next
// one. Nothing is in place before Commit: a run that refuses or fails leaves
// no file, and an earlier output stays as it was.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string_view>

#include "core/background_io.h"
#include "core/errors.h"
#include "core/files.h"
#include "core/output_block.h"

namespace tavo {

class OutputStream {
 public:
  // A block is handed to the writer once it holds this many bytes: on Linux,
  // larger blocks cost a run more system time, and smaller ones more
  // switches between the threads.
  static constexpr std::size_t kBlock = std::size_t{1} << 18;

  // When a failed write is told.
  enum class Errors {
    // At the next hand-over, Wait, Close or Commit: as soon as it is known.
    kAtOnce,
    // Only at Close or Commit (CommitAs): for an output whose name is known
    // at the end, where a faulty line, or a refusal to write, is told first.
    // Blocks after the failure are dropped.
    kAtCommit,
  };

  // Writes `target` (or, at CommitAs, another name in its folder). Throws
  // OpError when `target` is a folder (kAtOnce).
  explicit OutputStream(const fs::path& target, Errors errors = Errors::kAtOnce);
  // Writes nowhere: a run whose output is refused still converts to the end.
  OutputStream();
  // Without Commit, waits for the block being written and removes the file.
  ~OutputStream();
  OutputStream(const OutputStream&) = delete;
  OutputStream& operator=(const OutputStream&) = delete;

  // The block being filled; after a line or more, Filled().
  OutputBlock& block() { return block_; }
  // Hands the block over once it holds kBlock bytes or more. Throws the
  // write error of an earlier block (kAtOnce).
  void Filled() {
    if (block_.size() >= kBlock) HandOver();
  }
  void Append(std::string_view bytes) {
    block_.Append(bytes);
    Filled();
  }

  // Waits for the block being written; throws its error (kAtOnce).
  void Wait();
  // Runs `body`, which fills the blocks, then waits for the one being
  // written. Whatever stops the body, the write error of a block already
  // handed over is thrown instead: written in place, that block would have
  // stopped the run first.
  template <class Body>
  void Run(Body&& body) {
    try {
      body();
    } catch (...) {
      Wait();
      throw;
    }
    Wait();
  }

  // Writes out the rest and closes the file, which Commit() then only
  // renames: a run that puts two files in place learns of a write error
  // before either of them is there.
  void Close();
  // Close() under the name Commit() will give (in the target's folder): a
  // write error names the output the run would have made.
  void CloseAs(const fs::path& target);
  void Commit();
  // Commit() under another name in the target's folder.
  void CommitAs(const fs::path& target);

 private:
  void HandOver();
  void WriteHandedOver();  // on the writer thread
  // Runs a file operation; under kAtCommit its error is kept for Close.
  template <class Op>
  void Try(Op op);
  // Waits, writes the block being filled, and throws a kept error.
  void WriteRest();

  std::optional<AtomicFile> file_;
  Errors errors_ = Errors::kAtOnce;
  std::optional<OpError> kept_;  // kAtCommit: the first error, told at Close
  OutputBlock block_;
  OutputBlock writing_;  // handed over: being written, or written
  bool started_ = false;
  std::optional<BackgroundJob> job_;  // last: destroyed first, while the rest is there
};

}  // namespace tavo
