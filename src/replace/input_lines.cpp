#include "replace/input_lines.h"

#include "core/scan.h"

namespace tavo::replace {

InputLines::InputLines(const std::filesystem::path& path)
    : reader_(path), plain_(reader_.coding() == TextCoding::kCp932) {}

bool InputLines::NextOther(std::string_view& line, bool& quoted) {
  if (plain_) return NextPlain(line, &quoted);
  if (!reader_.NextBytes(line)) return false;
  quoted = true;  // unknown in UTF-16 bytes: such lines are read as text, quotes and all
  return true;
}

bool InputLines::NextPlain(std::string_view& line, bool* quoted) {
  LineBuffer& in = reader_.buffer();
  while (true) {
    const char* b = in.data();
    const std::size_t begin = in.begin();
    const std::size_t end = in.end();
    const std::string_view rest(b + begin, end - begin);
    const std::size_t at = begin + (quoted ? FindCrOrLfNoting(rest, '"', *quoted)
                                           : FindCrOrLf(rest.data(), rest.size()));
    if (at < end) {
      const bool cr = b[at] == '\r';
      if (cr && at + 1 == end && !in.eof()) {
        in.Refill();  // a CR at the buffer's end: whether an LF follows decides the next line
        continue;
      }
      line = std::string_view(b + begin, at - begin);
      std::size_t next = at + 1;
      if (cr && next < end && b[next] == '\n') ++next;
      in.SetBegin(next);
      lineEnd_ = std::string_view(b + at, next - at);
      return true;
    }
    if (in.Refill() == 0) {
      if (in.begin() == in.end()) return false;
      line = in.Unread();  // a last line without line end
      in.SetBegin(in.end());
      lineEnd_ = {};
      return true;
    }
  }
}

}  // namespace tavo::replace
