/*
 * Streams FF1 files line by line and reads chosen lines back later. ShapedLineReader fills a
 * LineBuffer in 64 KiB reads, puts an LF after the read bytes as a stop for ShapeLine, and returns
 * each line with its file offset. LineFetcher takes those offsets and reads the same bytes back
 * through one FILE, seeking only when a request does not start where the last read ended.
 */
#include "ff1/ff1_io.h"

#include <algorithm>

#include "core/errors.h"
#include "core/files.h"

namespace tavo::ff1 {

namespace {

// A folder is reported as an open error before any attempt to open it.
std::FILE* OpenOrThrow(const std::filesystem::path& path) {
  if (FolderExists(path)) ThrowOpenError(path);
  std::FILE* f = OpenForReading(path);
  if (!f) ThrowOpenError(path);
  return f;
}

// A 64-bit seek on both platforms, because offsets can pass the range of long.
bool SeekTo(std::FILE* f, std::uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

}  // namespace

ShapedLineReader::ShapedLineReader(const std::filesystem::path& path, std::size_t skip)
    : lines_(path, LineBuffer::Reads{
                       .size = kRead, .least = kRead, .slack = 1 + kShapeSlack, .ahead = false}) {
  // With kDetectMark, three bytes are needed to see EF BB BF, so reads go on until that many are
  // buffered or the file ends.
  const std::size_t lead = skip == kDetectMark ? 3 : skip;
  while (Fill() && lines_.end() < lead) {
  }
  if (skip == kDetectMark) {
    std::size_t mark = 0;
    utf8_ = CodingOfMark(lines_.Unread(), mark) == TextCoding::kUtf8;
    // When a UTF-8 mark is found, its length from CodingOfMark is skipped; otherwise nothing is
    // skipped.
    skip = utf8_ ? mark : 0;
  }
  // A file shorter than `skip` starts at its end: a 2-byte file with skip 3 begins at 2.
  lines_.SetBegin(std::min(skip, lines_.end()));
}

bool ShapedLineReader::Fill() {
  const std::size_t got = lines_.Refill();
  // The slack given to the buffer leaves room for this LF just past the bytes read.
  lines_.data()[lines_.end()] = '\n';  // ends every shaping
  return got > 0;
}

bool ShapedLineReader::Next(std::string_view& line, std::uint64_t& offset, LineShape& shape) {
  while (true) {
    const char* buf = lines_.data();
    const std::size_t begin = lines_.begin();
    const std::size_t end = lines_.end();
    ShapeLine(buf + begin, a_, b_, shape);
    const std::size_t p = begin + shape.length;
    // The LF after the bytes read, or a CR last among them that may be the
    // first half of CR LF: read on, then look again.
    const bool more = p == end || (buf[p] == '\r' && p + 1 == end);
    // At end of file, a last line without an end, or a final lone CR, is taken as it stands.
    if (more && !lines_.eof()) {
      Fill();
      continue;
    }
    // Only an empty unread part ends the stream; a last line lacking an LF is still returned
    // below.
    if (p == end && begin == end) return false;
    line = std::string_view(buf + begin, shape.length);
    offset = lines_.OffsetOf(begin);
    // At end of file p can equal end, so min keeps next in range. For "ab\r\n", length 2 puts p on
    // the CR, and next steps over both the CR and the LF.
    std::size_t next = std::min(p + 1, end);
    if (next < end && buf[p] == '\r' && buf[next] == '\n') ++next;
    lines_.SetBegin(next);
    return true;
  }
}

LineFetcher::LineFetcher(const std::filesystem::path& path)
    : path_(path), file_(OpenOrThrow(path)) {}

LineFetcher::~LineFetcher() {
  if (file_) std::fclose(file_);
}

std::string_view LineFetcher::Fetch(std::uint64_t offset, std::size_t length) {
  // pos_ holds where the last read ended, so consecutive fetches skip the seek.
  if (offset != pos_ && !SeekTo(file_, offset)) ThrowReadError(path_);
  pos_ = offset;
  buf_.resize(length);
  std::size_t got = 0;
  // A short read is treated as a read error.
  if (!ReadChunk(file_, buf_.data(), length, got) || got != length) ThrowReadError(path_);
  pos_ += length;
  return buf_;
}

}  // namespace tavo::ff1
