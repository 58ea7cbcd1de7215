// The buffer under the streamed line readers, read in place and ahead on a
// second thread: every byte of the file once and in order, whatever a reader
// leaves unread at each refill; the read sizes each reader is given; the
// slack; a failing open or read as an OpError naming the file, the bytes
// before it whole.
#include "core/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/fault.h"
#include "core/files.h"
#include "support/test_util.h"

namespace tavo {
namespace {

using test::TempDir;
using test::WriteBytes;
namespace fs = std::filesystem;
using Reads = LineBuffer::Reads;

constexpr std::size_t kBlock = 16;
constexpr std::size_t kAll = std::numeric_limits<std::size_t>::max();  // keep: one line

struct Mode {
  const char* name;
  Reads reads;
};
const Mode kModes[] = {
    {"in place", {.size = kBlock, .least = 1, .slack = 0, .ahead = false}},
    {"in place, a whole block free, slack",
     {.size = kBlock, .least = kBlock, .slack = 8, .ahead = false}},
    {"ahead", {.size = kBlock, .least = 1, .slack = 8, .ahead = true}},
    {"ahead, no slack", {.size = kBlock, .least = 1, .slack = 0, .ahead = true}},
};

std::string Pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 7) & 0xFF);
  return bytes;
}

// Reads the whole file, leaving the last `keep` unread bytes in the buffer
// at each refill (a line that the read cut), and checks on the way that they
// stay in front of the bytes read after them, the file offsets, and that the
// slack can be written. Returns the bytes in the order taken; `gots` gets
// what each refill returned.
std::string Drain(const fs::path& file, const Reads& reads, std::size_t keep,
                  std::vector<std::size_t>& gots) {
  LineBuffer in(file, reads);
  std::string taken;
  while (true) {
    const std::string kept(in.Unread());
    const std::size_t got = in.Refill();
    gots.push_back(got);
    const std::string_view unread = in.Unread();
    EXPECT_EQ(unread.size(), kept.size() + got);
    EXPECT_EQ(unread.substr(0, kept.size()), kept);
    EXPECT_EQ(in.OffsetOf(in.begin()), taken.size());
    for (std::size_t i = 0; i < reads.slack; ++i) in.data()[in.end() + i] = '\xEE';
    if (got == 0) {
      EXPECT_TRUE(in.eof());
      break;
    }
    const std::size_t take = unread.size() - std::min(keep, unread.size());
    taken.append(unread.substr(0, take));
    in.Take(take);
  }
  taken.append(in.Unread());
  return taken;
}

TEST(LineBuffer, EveryByteOnceWhateverIsLeftUnread) {
  TempDir dir;
  for (const Mode& mode : kModes) {
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, kBlock - 1, kBlock, kBlock + 1,
                             3 * kBlock, 5 * kBlock + 3, std::size_t{10000}}) {
      const std::string bytes = Pattern(size);
      WriteBytes(dir / "f.bin", bytes);
      for (std::size_t keep : {std::size_t{0}, std::size_t{3}, kBlock, kAll}) {
        SCOPED_TRACE(testing::Message() << mode.name << ", " << size << " bytes, keep " << keep);
        std::vector<std::size_t> gots;
        EXPECT_EQ(Drain(dir / "f.bin", mode.reads, keep, gots), bytes);
      }
    }
  }
}

// What each refill reads: in place all the room after the unread bytes, the
// buffer doubling once they fill it (or once less than `least` is free);
// ahead always a block. The last refill reads nothing.
TEST(LineBuffer, ReadSizes) {
  TempDir dir;
  const Reads inPlace{.size = kBlock, .least = 1, .slack = 0, .ahead = false};
  const Reads wholeBlock{.size = kBlock, .least = kBlock, .slack = 8, .ahead = false};
  const Reads ahead{.size = kBlock, .least = 1, .slack = 8, .ahead = true};
  struct Case {
    const char* name;
    Reads reads;
    std::size_t size;
    std::size_t keep;
    std::vector<std::size_t> gots;
  } cases[] = {
      {"in place", inPlace, 40, 0, {16, 16, 8, 0}},
      {"in place, ends on a block", inPlace, 32, 0, {16, 16, 0}},
      {"in place, a cut line", inPlace, 40, 4, {16, 12, 12, 0}},
      {"in place, one line", inPlace, 40, kAll, {16, 16, 8, 0}},
      {"in place, a block free", wholeBlock, 40, 4, {16, 24, 0}},
      {"in place, a block free, one line", wholeBlock, 70, kAll, {16, 16, 32, 6, 0}},
      {"ahead", ahead, 40, 0, {16, 16, 8, 0}},
      {"ahead, ends on a block", ahead, 32, 0, {16, 16, 0}},
      {"ahead, a cut line", ahead, 40, 4, {16, 16, 8, 0}},
      {"ahead, one line", ahead, 5000, kAll, {}},
      {"empty", inPlace, 0, 0, {0}},
      {"empty, ahead", ahead, 0, 0, {0}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.gots.empty()) {  // a full block each time
      c.gots.assign(c.size / kBlock, kBlock);
      c.gots.push_back(c.size % kBlock);
      if (c.size % kBlock != 0) c.gots.push_back(0);
    }
    const std::string bytes = Pattern(c.size);
    WriteBytes(dir / "f.bin", bytes);
    std::vector<std::size_t> gots;
    EXPECT_EQ(Drain(dir / "f.bin", c.reads, c.keep, gots), bytes);
    EXPECT_EQ(gots, c.gots);
  }
}

// The lines of a file cut at LF straight from the buffer, reading on when
// no LF is in view.
std::vector<std::string> LfLines(const fs::path& file, const Reads& reads) {
  LineBuffer in(file, reads);
  std::vector<std::string> lines;
  while (true) {
    const std::string_view unread = in.Unread();
    const std::size_t lf = unread.find('\n');
    if (lf != std::string_view::npos) {
      lines.emplace_back(unread.substr(0, lf));
      in.Take(lf + 1);
    } else if (in.Refill() == 0) {
      if (!in.Unread().empty()) lines.emplace_back(in.Unread());
      return lines;
    }
  }
}

TEST(LineBuffer, LinesAtAndAcrossTheBlockEdgeAndLongerThanTheBuffer) {
  TempDir dir;
  const std::string longLine(10 * kBlock + 5, 'q');
  const std::string huge(9000, 'h');  // longer than the room an ahead read leaves in front
  struct Case {
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {std::string(kBlock - 1, 'a') + "\nb", {std::string(kBlock - 1, 'a'), "b"}},
      {std::string(kBlock, 'a') + "\nb\n", {std::string(kBlock, 'a'), "b"}},
      {"x\n" + std::string(kBlock - 2, 'a') + "\n", {"x", std::string(kBlock - 2, 'a')}},
      {std::string(kBlock + 1, 'a') + "\n", {std::string(kBlock + 1, 'a')}},
      {"s\n" + longLine + "\nt", {"s", longLine, "t"}},
      {huge + "\n" + huge, {huge, huge}},
      {"\n\n", {"", ""}},
      {"", {}},
  };
  for (const Mode& mode : kModes) {
    for (const Case& c : cases) {
      SCOPED_TRACE(testing::Message() << mode.name << ", " << c.bytes.size() << " bytes");
      WriteBytes(dir / "f.txt", c.bytes);
      EXPECT_EQ(LfLines(dir / "f.txt", mode.reads), c.lines);
    }
  }
}

// A reader's end-of-file mark: the data ends there and nothing more is read.
TEST(LineBuffer, EndAtEndsTheData) {
  TempDir dir;
  WriteBytes(dir / "f.txt", "abc\x1A" + Pattern(5 * kBlock));
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    LineBuffer in(dir / "f.txt", mode.reads);
    ASSERT_EQ(in.Refill(), kBlock);
    in.Take(1);
    in.EndAt(in.begin() + 2);
    EXPECT_TRUE(in.eof());
    EXPECT_EQ(in.Unread(), "bc");
    EXPECT_EQ(in.OffsetOf(in.end()), 3u);
    EXPECT_EQ(in.Refill(), 0u);
    EXPECT_EQ(in.Unread(), "bc");
  }
}

// With the k-th file operation failing, for k = 1, 2, ...: the open, then
// each read; the bytes of the blocks before the failed one come whole, also
// when the failed read was on the second thread.
TEST(LineBuffer, AFailedOpenOrReadIsAnOpErrorNamingTheFile) {
  TempDir dir;
  const std::string bytes = Pattern(4 * kBlock + 5);
  WriteBytes(dir / "f.bin", bytes);
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    std::uint64_t k = 1;
    for (;; ++k) {
      fault::Arm(k);
      std::string taken;
      bool threw = false;
      try {
        LineBuffer in(dir / "f.bin", mode.reads);
        while (in.Refill() > 0) {
          taken.append(in.Unread());
          in.Take(in.Unread().size());
        }
      } catch (const OpError& e) {
        threw = true;
        EXPECT_NE(e.text().find(u"f.bin"), Text::npos);
      }
      const bool fired = fault::Fired();
      fault::Disarm();
      ASSERT_EQ(threw, fired) << k;
      if (!fired) {
        EXPECT_EQ(taken, bytes);
        break;
      }
      EXPECT_EQ(taken, bytes.substr(0, k < 2 ? 0 : (k - 2) * kBlock)) << k;
    }
    EXPECT_EQ(k, 7u);  // the open and five reads failed in turn
  }
}

TEST(LineBuffer, MissingFileAndFolderAreOpenErrors) {
  TempDir dir;
  fs::create_directory(dir / "folder");
  for (const Mode& mode : kModes) {
    SCOPED_TRACE(mode.name);
    EXPECT_THROW(LineBuffer(dir / "missing.txt", mode.reads), OpError);
    try {
      LineBuffer in(dir / "folder", mode.reads);
      ADD_FAILURE() << "a folder was opened";
    } catch (const OpError& e) {
      try {
        ThrowOpenError(dir / "folder", SystemError{FileCause::kIsFolder, 0});
      } catch (const OpError& expected) {
        EXPECT_EQ(e.text(), expected.text());
      }
    }
  }
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

// Every reader over the buffer stops at a line longer than the limit with a
// refusal naming the file and the line, whatever ends the lines before it;
// a line of the limit's length is read whole.
TEST(LineBuffer, ALineLongerThanTheLimitIsRefusedByEveryReader) {
  TempDir dir;
  const std::size_t limit = LineBuffer::kLongestLine;
  struct Case {
    const char* what;
    std::string bytes;
    bool refused;
  };
  const Case cases[] = {
      {"a line without end after two lines", "IR,1\r\nRE,1\n" + std::string(3 * limit, 'x'), true},
      // Refused once the reader reads on past the limit: at the latest after
      // one more read of the reader's size (1 MiB here).
      {"a long line with its break", "IR,1\r\nRE,1\r" + std::string(2 * limit + 10, 'x') + "\r\n",
       true},
      {"a line of the limit", "IR,1\r\nRE,1\r\n" + std::string(limit, 'x') + "\r\nRE,2\r\n", false},
  };
  using Read = std::function<std::size_t(const fs::path&)>;
  const std::pair<const char*, Read> readers[] = {
      {"LineReader",
       [](const fs::path& p) {
         LineReader r(p);
         std::string_view line;
         std::size_t n = 0;
         while (r.NextBytes(line)) ++n;
         return n;
       }},
      {"AnyEndLineReader",
       [](const fs::path& p) {
         AnyEndLineReader r(p);
         std::string_view line;
         std::size_t n = 0;
         while (r.NextBytes(line)) ++n;
         return n;
       }},
      {"AnyEndLineReader read ahead",
       [](const fs::path& p) {
         AnyEndLineReader r(
             p, AnyEndLineReader::Marks::kCp932,
             LineBuffer::Reads{.size = 1 << 16, .least = 1, .slack = 8, .ahead = true});
         std::string_view line;
         std::size_t n = 0;
         while (r.NextBytes(line)) ++n;
         return n;
       }},
      {"LoadLeadingLines", [](const fs::path& p) { return LoadLeadingLines(p, 5).size(); }},
  };
  for (const Case& c : cases) {
    const fs::path file = dir / "in.txt";
    WriteBytes(file, c.bytes);
    for (const auto& [name, read] : readers) {
      if (!c.refused) {
        EXPECT_NO_THROW(read(file)) << c.what << " / " << name;
        continue;
      }
      try {
        read(file);
        ADD_FAILURE() << c.what << " / " << name << ": not refused";
      } catch (const RunRefused& e) {
        EXPECT_NE(e.text().find(PathText(file)), Text::npos) << c.what << " / " << name;
        EXPECT_NE(e.text().find(T("3行目")), Text::npos) << ToUtf8(e.text());
      }
    }
  }
}

}  // namespace
}  // namespace tavo
