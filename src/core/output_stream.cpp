/*
 * Two blocks take turns: the run fills block_ while a background job writes writing_ to the
 * AtomicFile, and HandOver swaps them only after waiting for the previous write. Try either throws
 * a file error at once or keeps the first one, and every ending goes through WriteRest.
 */
#include "core/output_stream.h"

#include <algorithm>
#include <stdexcept>

namespace tavo {

namespace {
// Room past a full block for the line that fills it.
constexpr std::size_t kLineRoom = std::size_t{1} << 16;
}  // namespace

// Under kAtCommit a failing open leaves file_ empty with the error kept, so no writer job is made
// and later blocks are cleared unwritten.
OutputStream::OutputStream(const fs::path& target, Errors errors) : errors_(errors) {
  Try([&] { file_.emplace(target); });
  block_.Reserve(kBlock + kLineRoom);
  if (!file_) return;
  writing_.Reserve(kBlock + kLineRoom);
  job_.emplace([this] { WriteHandedOver(); });
}

OutputStream::OutputStream() { block_.Reserve(kBlock + kLineRoom); }

OutputStream::~OutputStream() = default;

template <class Op>
void OutputStream::Try(Op op) {
  if (errors_ == Errors::kAtOnce) {
    op();
    return;
  }
  try {
    op();
  } catch (const OpError& e) {
    kept_.emplace(e);
    job_.reset();
    file_.reset();
  }
}

void OutputStream::WriteHandedOver() { file_->Write(writing_.view()); }

void OutputStream::HandOver() {
  Wait();
  if (!job_) {  // writes nowhere, or the file failed (kAtCommit)
    block_.clear();
    return;
  }
  // The swap passes the filled bytes to the writer and reuses the old written buffer, with its
  // reserved room, for filling.
  block_.swap(writing_);
  block_.clear();
  started_ = true;
  job_->Start();
}

void OutputStream::Wait() {
  if (!started_) return;
  started_ = false;
  Try([&] { job_->Wait(); });
}

void OutputStream::WriteRest() {
  Wait();
  if (job_ && !block_.empty()) Try([&] { file_->Write(block_.view()); });
  block_.clear();
  if (kept_) throw *kept_;
  if (!file_)
    throw std::logic_error("OutputStream: an output that writes nowhere is not put in place");
}

void OutputStream::Close() {
  WriteRest();
  file_->Close();
}

void OutputStream::CloseAs(const fs::path& target) {
  if (file_) Try([&] { file_->Name(target); });
  Close();
}

void OutputStream::Commit() {
  WriteRest();
  file_->Commit();
}

void OutputStream::CommitAs(const fs::path& target) {
  WriteRest();
  file_->CommitAs(target);
}

}  // namespace tavo
