// Streams the raw byte lines of a file whose lines end at CR LF, LF or a lone
// CR. No byte-order mark detection and no end-of-file byte: every byte but a
// line break belongs to a line. Memory stays at two buffers plus the longest
// line: the next buffer is read while this one is taken.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/files.h"

namespace tavo::linkage {

// The core's any-end cutting, with code page 932 taken as it is, over reads
// of kBufferSize bytes one block ahead on a second thread.
class RawLineStream {
 public:
  // Bytes past the end of every line that may be read (their values are
  // unspecified): room for word-at-a-time reads of a line's last bytes.
  static constexpr std::size_t kReadSlack = 32;
  // Bytes read at a time.
  static constexpr std::size_t kBufferSize = 1 << 18;

  explicit RawLineStream(const std::filesystem::path& path)  // throws OpError
      : lines_(path, AnyEndLineReader::Marks::kCp932,
               LineBuffer::Reads{
                   .size = kBufferSize, .least = 1, .slack = kReadSlack, .ahead = true}) {}

  // The next line without its break; false at the end. The view stays valid
  // until the next call.
  bool Next(std::string_view& line) { return lines_.NextBytes(line); }
  // For a caller that finds line ends itself: the bytes read and not yet
  // taken (followed by kReadSlack readable bytes), and taking the first n of
  // them, whole lines with their breaks.
  std::string_view Unread() const { return lines_.Unread(); }
  void Take(std::size_t n) { lines_.Take(n); }

 private:
  AnyEndLineReader lines_;
};

}  // namespace tavo::linkage
