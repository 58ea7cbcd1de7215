// The lines of a run's input, as the whole-file loading gives them (lines end
// at CR LF, LF or CR; 1A is an ordinary character; a UTF-8 or UTF-16
// byte-order mark selects that coding, else code page 932), streamed.
//
// A file without a mark is cut here, so that the search for a receipt
// record's end also tells whether it holds a quote, in the same pass over its
// bytes, and its line end can be copied as it stands. A file with a mark is
// cut by AnyEndLineReader, which reads both and decodes such a file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "core/files.h"
#include "core/scan.h"

namespace tavo::replace {

class InputLines {
 public:
  // Opens the file (throws OpError when it cannot be opened or read).
  explicit InputLines(const std::filesystem::path& path);

  TextCoding coding() const { return reader_.coding(); }
  // The next line's bytes in coding(), without its line end; valid until the
  // next call. False at the end.
  bool Next(std::string_view& line) {
    return plain_ ? NextPlain(line, nullptr) : reader_.NextBytes(line);
  }
  // The same, telling whether the line holds a double quote, found in the
  // search for its end. Inline for the usual line, whose end and the byte
  // after it are in the buffer; the others (and a file with a mark) go the
  // long way.
  bool Next(std::string_view& line, bool& quoted) {
    if (plain_) {
      LineBuffer& in = reader_.buffer();
      const char* b = in.data();
      const std::size_t begin = in.begin();
      const std::size_t end = in.end();
      const std::size_t at =
          begin + FindCrOrLfNoting(std::string_view(b + begin, end - begin), '"', quoted);
      if (at + 1 < end) {
        line = std::string_view(b + begin, at - begin);
        const std::size_t next = at + (b[at] == '\r' && b[at + 1] == '\n' ? 2 : 1);
        in.SetBegin(next);
        lineEnd_ = std::string_view(b + at, next - at);
        return true;
      }
    }
    return NextOther(line, quoted);
  }
  // The line end of the last line given by Next: in a file without a mark
  // the bytes that follow the line in the file (CR LF, LF, CR, or none after
  // the last line), valid until the next call; in a file with a mark, whose
  // lines are written again in code page 932, CR LF.
  std::string_view LineEnd() const { return lineEnd_; }
  // Bytes read but not yet given as lines (of a file without a mark; empty
  // for one with a mark): a look ahead, valid until the next call. They
  // begin a line, at AheadOffset() in the file.
  std::string_view Ahead() const { return plain_ ? reader_.Unread() : std::string_view(); }
  std::uint64_t AheadOffset() const {
    const LineBuffer& in = reader_.buffer();
    return in.OffsetOf(in.begin());
  }

 private:
  bool NextOther(std::string_view& line, bool& quoted);
  bool NextPlain(std::string_view& line, bool* quoted);
  AnyEndLineReader reader_;
  bool plain_ = true;  // no byte-order mark: code page 932, cut here
  std::string_view lineEnd_ = "\r\n";
};

}  // namespace tavo::replace
