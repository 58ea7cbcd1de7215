// The buffer under every streamed line reader: one file read in large pieces,
// the bytes read and not yet taken kept in one piece [begin, end) in front of
// the next read, and room past them. The readers only cut their lines out of
// it, each by its own rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>

namespace tavo {

class BackgroundJob;

class LineBuffer {
 public:
  // The longest line any reader takes, in bytes without its line end: far
  // beyond a real record. A longer one (a file without line breaks, or not a
  // text file) is refused (RunRefused) before the buffer grows further, so
  // that no input takes more memory than a few times this.
  static constexpr std::size_t kLongestLine = std::size_t{1} << 20;

  struct Reads {
    // Bytes of the first read; with `ahead`, of every read.
    std::size_t size = std::size_t{1} << 20;
    // Without `ahead`, a read asks for all the room after the unread bytes;
    // the buffer grows (doubles at least) first when that room is smaller
    // than this: a line longer than the buffer.
    std::size_t least = 1;
    // Bytes past the data that may be read and written, their values
    // unspecified: room for word-at-a-time reads and an end mark.
    std::size_t slack = 0;
    // The next block is read on a second thread while this one is cut; each
    // refill then only waits for it and moves the unread bytes in front of it.
    bool ahead = false;
  };

  // Opens the file (OpenForStreaming: through the fault seam, with its
  // messages). Throws OpError. Nothing is read before the first Refill; with
  // `ahead`, the first block is being read.
  LineBuffer(const std::filesystem::path& path, const Reads& reads);
  ~LineBuffer();
  LineBuffer(const LineBuffer&) = delete;
  LineBuffer& operator=(const LineBuffer&) = delete;

  // The buffer: the unread bytes are [begin(), end()), followed by the slack.
  char* data() { return buf_.get(); }
  const char* data() const { return buf_.get(); }
  std::size_t begin() const { return begin_; }
  std::size_t end() const { return end_; }
  std::string_view Unread() const { return {buf_.get() + begin_, end_ - begin_}; }
  // Takes the first n unread bytes, or everything before `pos`.
  void Take(std::size_t n) { begin_ += n; }
  void SetBegin(std::size_t pos) { begin_ = pos; }
  // The last read was short, or EndAt ended the data: Refill reads no more.
  bool eof() const { return eof_; }
  // Where the byte at `pos` is in the file.
  std::uint64_t OffsetOf(std::size_t pos) const { return read_ - (end_ - pos); }

  // Reads on after the unread bytes, which move (a reader keeps its places
  // as offsets from begin() across the call). Returns the bytes read: 0 at
  // the end, where nothing is read. Throws OpError on a read error.
  std::size_t Refill();
  // The data ends at `pos` (at most end()): a reader's end-of-file mark.
  void EndAt(std::size_t pos);

 private:
  // Throws RunRefused when the line being read, the unread bytes after
  // their last line break, is longer than kLongestLine.
  void RefuseLongLine() const;
  std::size_t RefillInPlace();
  std::size_t RefillAhead();
  void ReadBlock();  // the second thread's work
  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  Reads reads_;
  std::unique_ptr<char[]> buf_;  // cap_ bytes of data, then the slack
  std::size_t cap_ = 0;
  std::size_t begin_ = 0;
  std::size_t end_ = 0;
  std::uint64_t read_ = 0;  // file offset of end_
  bool eof_ = false;
  // With `ahead`: the other buffer, whose block is read at room_ (the unread
  // bytes then move in front of it), and what that read got.
  std::unique_ptr<char[]> ahead_;
  std::size_t room_ = 0;
  std::size_t aheadGot_ = 0;
  std::unique_ptr<BackgroundJob> job_;  // last: destroyed first, while the rest is there
};

}  // namespace tavo
