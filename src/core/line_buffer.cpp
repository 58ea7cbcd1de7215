#include "core/line_buffer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/background_io.h"
#include "core/errors.h"
#include "core/files.h"

namespace tavo {

namespace {

// Room in front of a block read ahead for the unread bytes of the block
// before: a line cut by the block's end. It grows for a longer one.
constexpr std::size_t kAheadRoom = 4096;

// A buffer of n bytes. One with slack starts zeroed: the bytes past the data
// that a reader may look at are then never ones the program did not write.
std::unique_ptr<char[]> Allocate(std::size_t n, bool zeroed) {
  return std::unique_ptr<char[]>(zeroed ? new char[n]() : new char[n]);
}

}  // namespace

LineBuffer::LineBuffer(const std::filesystem::path& path, const Reads& reads)
    : path_(path), file_(OpenForStreaming(path)), reads_(reads) {
  const bool zeroed = reads_.slack > 0;
  try {
    if (!reads_.ahead) {
      cap_ = reads_.size;
      buf_ = Allocate(cap_ + reads_.slack, zeroed);
      return;
    }
    room_ = kAheadRoom;
    cap_ = room_ + reads_.size;
    buf_ = Allocate(cap_ + reads_.slack, zeroed);
    ahead_ = Allocate(cap_ + reads_.slack, zeroed);
    begin_ = end_ = room_;
    job_ = std::make_unique<BackgroundJob>([this] { ReadBlock(); });
    job_->Start();
  } catch (...) {
    // The destructor does not run for a constructor that throws.
    std::fclose(file_);
    throw;
  }
}

LineBuffer::~LineBuffer() {
  job_.reset();  // no read may still be going on when the file closes
  if (file_) std::fclose(file_);
}

std::size_t LineBuffer::Refill() {
  // Also at the end: a last line without a break is refused as well. CR LF
  // may follow the longest line before its break is seen.
  if (end_ - begin_ > kLongestLine + 2) RefuseLongLine();
  if (eof_) return 0;
  return reads_.ahead ? RefillAhead() : RefillInPlace();
}

namespace {

// The number of the line that starts at `offset` of the file: one more than
// the line ends (CR LF, LF or a lone CR) before it. Read anew: only a refusal
// needs it.
std::uint64_t LineNumberAt(const std::filesystem::path& path, std::uint64_t offset) {
  std::uint64_t breaks = 0;
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenForReading(path), &std::fclose);
  if (!file) return 0;
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buf(new char[kPiece]);
  bool afterCr = false;
  for (std::uint64_t done = 0; done < offset;) {
    std::size_t got = 0;
    const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(kPiece, offset - done));
    if (!ReadChunk(file.get(), buf.get(), want, got) || got == 0) break;
    for (std::size_t i = 0; i < got; ++i) {
      const char c = buf[i];
      breaks += c == '\r' || (c == '\n' && !afterCr);
      afterCr = c == '\r';
    }
    done += got;
  }
  return breaks + 1;
}

}  // namespace

void LineBuffer::RefuseLongLine() const {
  const char* b = buf_.get();
  std::size_t start = end_;
  while (start > begin_ && b[start - 1] != '\n' && b[start - 1] != '\r') --start;
  if (end_ - start <= kLongestLine) return;
  ThrowLineTooLong(path_, LineNumberAt(path_, OffsetOf(start)), kLongestLine);
}

void LineBuffer::EndAt(std::size_t pos) {
  read_ -= end_ - pos;
  end_ = pos;
  eof_ = true;
}

std::size_t LineBuffer::RefillInPlace() {
  if (begin_ > 0) {
    std::memmove(buf_.get(), buf_.get() + begin_, end_ - begin_);
    end_ -= begin_;
    begin_ = 0;
  }
  if (cap_ - end_ < reads_.least) {
    const std::size_t bigger = std::max(2 * cap_, end_ + reads_.least);
    std::unique_ptr<char[]> grown = Allocate(bigger + reads_.slack, reads_.slack > 0);
    if (end_ > 0) std::memcpy(grown.get(), buf_.get(), end_);
    buf_ = std::move(grown);
    cap_ = bigger;
  }
  const std::size_t want = cap_ - end_;
  std::size_t got = 0;
  if (!ReadChunk(file_, buf_.get() + end_, want, got)) ThrowReadError(path_);
  if (got < want) eof_ = true;
  end_ += got;
  read_ += got;
  return got;
}

void LineBuffer::ReadBlock() {
  std::size_t got = 0;
  if (!ReadChunk(file_, ahead_.get() + room_, reads_.size, got)) ThrowReadError(path_);
  aheadGot_ = got;
}

std::size_t LineBuffer::RefillAhead() {
  job_->Wait();  // a read error stays with the block it failed in
  const std::size_t got = aheadGot_;
  const std::size_t kept = end_ - begin_;
  if (kept > room_) {
    // More unread bytes than room in front of the block: both buffers grow.
    const std::size_t room = std::max(2 * room_, kept);
    std::unique_ptr<char[]> grown = Allocate(room + reads_.size + reads_.slack, reads_.slack > 0);
    std::memcpy(grown.get() + room, ahead_.get() + room_, got);
    ahead_ = std::move(grown);
    room_ = room;
    cap_ = room + reads_.size;
    std::memcpy(ahead_.get() + room_ - kept, buf_.get() + begin_, kept);
    buf_ = Allocate(cap_ + reads_.slack, reads_.slack > 0);
  } else {
    std::memcpy(ahead_.get() + room_ - kept, buf_.get() + begin_, kept);
  }
  buf_.swap(ahead_);
  begin_ = room_ - kept;
  end_ = room_ + got;
  read_ += got;
  if (got < reads_.size) {
    eof_ = true;
  } else {
    job_->Start();  // into the buffer just left
  }
  return got;
}

}  // namespace tavo
