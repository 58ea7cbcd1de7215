// The byte scanners of core/scan.h: each SSE2 form against its plain form
// and against the bytes examined one by one, on random lines over the bytes
// that matter to them, and on a table of lines cut around the sixteen-byte
// blocks.
#include "core/scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "support/test_util.h"

namespace tavo {
namespace {

using test::RandomBytes;

// FindCrOrLf must give the same index as FindCrOrLfPlain over 20000 random lines, each up to 99
// bytes long and searched from a random start.
TEST(FindCrOrLf, SixteenAtATimeAgreesWithThePlainLoop) {
  std::mt19937 rng(13);
  // CR and LF sit among near-misses that must not be found: 0x0C and 0x0E lie one either side of
  // CR, 0x8D and 0x8A are CR and LF with the top bit set, and 0x1A differs from LF in a single
  // bit.
  const char pick[] = {'\r', '\n', '\x0C', '\x0E', '\x8D', '\x8A', '\x1A'};
  for (int round = 0; round < 20000; ++round) {
    // Sparse breaks, so that long runs without one are searched too.
    std::string bytes(rng() % 100, 'a');
    // rng() % 40 is nonzero in 39 cases out of 40, so each byte is 'a' unless a one-in-40 draw
    // picks from the list.
    for (char& c : bytes) c = rng() % 40 ? 'a' : pick[rng() % sizeof pick];
    // An empty line starts at 0, which avoids a modulo by zero. Otherwise the start falls in
    // 0..size-1, so at least one byte is searched and the start is rarely block-aligned.
    const std::size_t from = bytes.empty() ? 0 : rng() % bytes.size();
    ASSERT_EQ(FindCrOrLf(bytes.data() + from, bytes.size() - from),
              FindCrOrLfPlain(bytes.data() + from, bytes.size() - from))
        << round;
  }
}

// Lines with a break or a mark at each place around the blocks.
TEST(FindCrOrLf, TableOfBreaksAroundTheBlocks) {
  // end is the index of the first CR or LF, or the line's length when it has neither.
  struct Case {
    std::string bytes;
    std::size_t end;
  };
  // 15 'a' then LF puts the break in the last byte of the first block, at 15. 16 'a' then CRLF
  // puts it in the first byte of the second block, at 16. 40 'a' has no break, so the answer is
  // 40.
  const std::vector<Case> cases = {
      {"", 0},
      {"\r", 0},
      {"abc", 3},
      {std::string(15, 'a') + "\n", 15},
      {std::string(16, 'a') + "\r\n", 16},
      {std::string(17, 'a') + "\n", 17},
      {std::string(31, '\x8D') + "\r" + std::string(20, 'a'), 31},
      {std::string(32, '\x8A') + "\n", 32},
      {std::string(40, 'a'), 40},
  };
  // Both forms are checked against fixed answers here, not only against each other.
  for (const Case& c : cases) {
    EXPECT_EQ(FindCrOrLf(c.bytes.data(), c.bytes.size()), c.end) << c.bytes;
    EXPECT_EQ(FindCrOrLfPlain(c.bytes.data(), c.bytes.size()), c.end) << c.bytes;
  }
}

// FindNonAscii must agree with its plain form, and no byte before its answer may be 00 or 0x80 and
// above.
TEST(FindNonAscii, SixteenAtATimeAgreesWithThePlainLoop) {
  std::mt19937 rng(31);
  for (int round = 0; round < 20000; ++round) {
    // Mostly ASCII, with now and then a high byte or a 00 anywhere in a block.
    std::string bytes(rng() % 100, 'a');
    // One byte in 50 comes from 0x80, 0xFF, 00 and 0x7F; the rest are printable ASCII from 0x20 to
    // 0x7E. 0x7F is ASCII and may come before the answer.
    for (char& c : bytes)
      c = rng() % 50 ? static_cast<char>(0x20 + rng() % 0x5F) : "\x80\xFF\0\x7F"[rng() % 4];
    const std::size_t from = bytes.empty() ? 0 : rng() % bytes.size();
    const std::size_t n = bytes.size() - from;
    const std::size_t at = FindNonAscii(bytes.data() + from, n);
    ASSERT_EQ(at, FindNonAsciiPlain(bytes.data() + from, n)) << round;
    // Only the bytes before the answer are checked, not the byte at the answer itself.
    for (std::size_t i = 0; i < at; ++i) {
      const auto c = static_cast<unsigned char>(bytes[from + i]);
      ASSERT_TRUE(c != 0 && c < 0x80) << round;
    }
  }
}

TEST(FindCrOrLfNoting, LineEndSearchesAgree) {
  std::mt19937 rng(99);
  for (int round = 0; round < 20000; ++round) {
    // Long ASCII runs too, which the search passes sixteen bytes at a time.
    const std::string_view alphabet = round % 3 == 0   ? "ab\x8D\x8A\xED\" \t"
                                      : round % 3 == 1 ? "ab\r\n\xFA\" "
                                                       : "SI,0123456789,,,,ab";
    const std::string bytes = RandomBytes(rng, rng() % 70, alphabet);
    // want is the index of the first CR or LF, or the size; the loop ends as soon as want changes.
    std::size_t want = bytes.size();
    for (std::size_t i = 0; i < bytes.size() && want == bytes.size(); ++i) {
      if (bytes[i] == '\r' || bytes[i] == '\n') want = i;
    }
    // Only a quote before the line end counts; a quote after the break must not set the flag.
    const bool wantQuoted = bytes.substr(0, want).find('"') != std::string::npos;
    // The flag starts at the opposite of the answer, so the check passes only if the call sets it
    // both ways, to true and to false.
    bool quoted = !wantQuoted;
    ASSERT_EQ(FindCrOrLfNotingPlain(bytes, '"', quoted), want) << round;
    ASSERT_EQ(quoted, wantQuoted) << round;
#if TAVO_SSE2
    quoted = !wantQuoted;
    ASSERT_EQ(FindCrOrLfNotingSse2(bytes, '"', quoted), want) << round;
    ASSERT_EQ(quoted, wantQuoted) << round;
#endif
  }
}

// A mark just before the line end, just after it, and in the block after.
TEST(FindCrOrLfNoting, TableOfMarksBesideTheEnd) {
  struct Case {
    std::string bytes;
    char mark;
    std::size_t end;
    bool seen;
  };
  // 15 'a', a quote, then CR gives end 16 with the quote seen. 16 'a', CR, then a quote gives 16
  // with nothing seen. A whole block of quotes after the CR at 15 is ignored. With no break, a
  // lone quote gives end 1, which is the length.
  const std::vector<Case> cases = {
      {"", '"', 0, false},
      {"\"", '"', 1, true},
      {std::string(15, 'a') + "\"\r", '"', 16, true},
      {std::string(16, 'a') + "\r\"", '"', 16, false},
      {std::string(15, 'a') + "\r" + std::string(16, '"'), '"', 15, false},
      {"\"" + std::string(20, 'a') + "\n", '"', 21, true},
      {std::string(20, 'a') + "\t" + std::string(20, 'a'), '\t', 41, true},
      {std::string(40, 'a') + "\n\t", '\t', 40, false},
  };
  for (const Case& c : cases) {
    // Reset to the opposite before each form, for the same reason as in the random test.
    bool seen = !c.seen;
    EXPECT_EQ(FindCrOrLfNoting(c.bytes, c.mark, seen), c.end) << c.bytes;
    EXPECT_EQ(seen, c.seen) << c.bytes;
    seen = !c.seen;
    EXPECT_EQ(FindCrOrLfNotingPlain(c.bytes, c.mark, seen), c.end) << c.bytes;
    EXPECT_EQ(seen, c.seen) << c.bytes;
  }
}

// The answer is the index of the n-th comma at or after from and before the first CR or LF, else
// npos.
TEST(FindNthInLine, NthCommaSearchesAgree) {
  std::mt19937 rng(1313);
  for (int round = 0; round < 20000; ++round) {
    const std::string bytes = RandomBytes(rng, rng() % 90, round % 3 ? ",,1RE,\x82" : ",a\r\n,,");
    // from runs up to size inclusive, so a start at the very end is tried too.
    const std::size_t from = rng() % (bytes.size() + 1);
    // n ranges over 1 to 16, up to one comma for each byte of a block.
    const unsigned n = 1 + rng() % 16;
    std::size_t want = std::string::npos;
    unsigned seen = 0;
    for (std::size_t i = from; i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\n'; ++i) {
      if (bytes[i] == ',' && ++seen == n) {
        want = i;
        break;
      }
    }
    ASSERT_EQ(FindNthInLinePlain(bytes, from, ',', n), want) << round;
#if TAVO_SSE2
    ASSERT_EQ(FindNthInLineSse2(bytes, from, ',', n), want) << round;
#endif
  }
}

TEST(FindNthInLine, TableOfTabsAndCommas) {
  // Tabs sit at 1, 3, 4, 25 and 27, with CR at 26: the fourth tab lies in the second block and the
  // fifth lies past the line end, so it gives npos.
  const std::string tabs = "a\tb\t\t" + std::string(20, 'x') + "\t\r\t";
  const std::size_t npos = std::string_view::npos;
  struct Case {
    std::string_view bytes;
    std::size_t from;
    char c;
    unsigned n;
    std::size_t want;
  };
  // From 27, just after the CR, the tab at 27 is found. From 2 in "RE,1,2,3" the comma at 2 itself
  // counts as the first, so the third is at 6. A start of 9, past the size of 8, gives npos.
  const std::vector<Case> cases = {
      {tabs, 0, '\t', 1, 1},         {tabs, 0, '\t', 3, 4},   {tabs, 0, '\t', 4, 25},
      {tabs, 0, '\t', 5, npos},      {tabs, 2, '\t', 1, 3},   {tabs, 26, '\t', 1, npos},
      {tabs, 27, '\t', 1, 27},       {tabs, 0, ',', 1, npos}, {"RE,1,2,3", 2, ',', 3, 6},
      {"RE,1,2,3", 9, ',', 1, npos},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindNthInLine(c.bytes, c.from, c.c, c.n), c.want) << c.bytes << " " << c.from;
    EXPECT_EQ(FindNthInLinePlain(c.bytes, c.from, c.c, c.n), c.want) << c.bytes << " " << c.from;
  }
}

// The reference answer: the first count positions of c, found one byte at a time; a count of 0
// gives none.
std::vector<std::size_t> OneByOne(std::string_view line, char c, std::size_t count) {
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < line.size() && at.size() < count; ++i) {
    if (line[i] == c) at.push_back(i);
  }
  return at;
}

// Calls one FindLeading form with a buffer of count + 1 slots, so data() points to storage even
// for count 0. The result keeps only as many entries as the form reports.
std::vector<std::size_t> Found(std::size_t (*find)(std::string_view, char, std::size_t*,
                                                   std::size_t),
                               std::string_view line, char c, std::size_t count) {
  std::vector<std::size_t> at(count + 1);
  at.resize(find(line, c, at.data(), count));
  return at;
}

TEST(FindLeading, SameOnEveryPathOnRandomLines) {
  // Commas, TABs, ASCII, UTF-8 lead and trail bytes and bytes from 80 on,
  // which compare as negative chars.
  const char alphabet[] = {',', ',', '\t', 'a', '0', ' ', '\xE3', '\x80', '\xFF', '\x2B', '\x2D'};
  std::mt19937 rng(15);
  for (int round = 0; round < 20000; ++round) {
    const std::size_t length = rng() % 70;
    std::string line;
    for (std::size_t i = 0; i < length; ++i) line += alphabet[rng() % sizeof alphabet];
    // A copy in memory of exactly its size, so that the sanitizer catches
    // any read past the line's end.
    const std::unique_ptr<char[]> copy(new char[length]);
    std::copy(line.begin(), line.end(), copy.get());
    const std::string_view exact(copy.get(), length);
    for (const char c : {',', '\t'}) {
      // Count 0 must yield an empty result. Counts 5 and 9 often exceed the commas present, so the
      // result is then every comma in the line.
      for (std::size_t count : {0u, 1u, 5u, 9u}) {
        const auto expected = OneByOne(exact, c, count);
        ASSERT_EQ(Found(FindLeadingPlain, exact, c, count), expected) << round << " " << count;
#if TAVO_SSE2
        ASSERT_EQ(Found(FindLeadingSse2, exact, c, count), expected) << round << " " << count;
#endif
        ASSERT_EQ(Found(FindLeading, exact, c, count), expected) << round << " " << count;
      }
    }
  }
}

TEST(FindLeading, TableOfLinesAroundTheBlocks) {
  struct Case {
    std::string line;
    std::size_t count;
    std::vector<std::size_t> at;
  };
  // Commas fall at 15, the last byte of the first block, and at 16, the first byte of the next.
  // With commas at 0, 2 and 17, a count of 9 returns three and a count of 2 stops after two. 0xAC,
  // the comma with the top bit set, must never match.
  const std::vector<Case> cases = {
      {"", 3, {}},
      {",", 3, {0}},
      {std::string(15, 'a') + ",", 2, {15}},
      {std::string(16, 'a') + ",", 2, {16}},
      {",b," + std::string(14, 'a') + ",", 9, {0, 2, 17}},
      {",b," + std::string(14, 'a') + ",", 2, {0, 2}},
      {std::string(17, ','), 17, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
      {std::string(30, '\x82') + "," + std::string(2, '\xAC'), 1, {30}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found(FindLeading, c.line, ',', c.count), c.at) << c.line;
    EXPECT_EQ(Found(FindLeadingPlain, c.line, ',', c.count), c.at) << c.line;
  }
}

// Three fields asked for: the fields before the delimiters found, then the
// rest of the line when fewer than three were found.
TEST(CutLeadingFields, FieldsBeforeTheDelimitersThenTheRest) {
  struct Case {
    std::string line;
    std::size_t found;
    std::vector<std::string> fields;
  };
  const std::vector<Case> cases = {
      {"", 0, {""}},
      {"a", 0, {"a"}},
      {"a\tb", 1, {"a", "b"}},
      {"\t\t", 2, {"", "", ""}},
      {"a\tb\tc", 2, {"a", "b", "c"}},
      {"a\tb\tc\t", 3, {"a", "b", "c"}},
      {"a\t\t\td\te", 3, {"a", "", ""}},
      {std::string(20, 'x') + "\t\x82\x60\t", 2, {std::string(20, 'x'), "\x82\x60", ""}},
  };
  for (const Case& c : cases) {
    std::string_view fields[3];
    ASSERT_EQ(CutLeadingFields(c.line, '\t', fields), c.found) << c.line;
    // With fewer than three delimiters found, the rest of the line fills slot found, so found + 1
    // slots are set: "a\tb" finds 1 and sets "a" and "b".
    const std::size_t cut = c.found < 3 ? c.found + 1 : 3;
    EXPECT_EQ(std::vector<std::string>(fields, fields + cut), c.fields) << c.line;
  }
}

TEST(FindKey, SameAsTheStandardSearch) {
  // Lines of digits and TABs, where keys of digits nearly match everywhere.
  std::mt19937 rng(815);
  for (int round = 0; round < 20000; ++round) {
    // The alphabet is mostly zeros, so keys of 0, 1 and 2 nearly match at many places.
    const std::string line = RandomBytes(rng, rng() % 120, "0000012\t");
    std::string key = RandomBytes(rng, 1 + rng() % 12, "0012");
    // Often a key that is in the line.
    if (rng() % 2 == 0 && !line.empty()) {
      const std::size_t at = rng() % line.size();
      // Near the line end substr gives fewer bytes than asked, but never fewer than one, since at
      // < size.
      key = line.substr(at, 1 + rng() % 12);
    }
    // from may go up to size + 1, past the end, where std::string_view::find gives npos.
    const std::size_t from = rng() % (line.size() + 2);
    const std::size_t want = std::string_view(line).find(key, from);
    ASSERT_EQ(FindKeyPlain(line, key, from), want) << round;
#if TAVO_SSE2
    ASSERT_EQ(FindKeySse2(line, key, from), want) << round;
#endif
  }
}

TEST(FindKey, TableOfKeysAtTheBlockEdges) {
  // "12" sits at 14 and 15, zeros fill 16 to 30, "0123" starts at 31, TAB is at 35 and '9' is at
  // 36, the last byte.
  const std::string line = std::string(14, '0') + "12" + std::string(15, '0') + "0123\t9";
  struct Case {
    std::string_view key;
    std::size_t from;
    std::size_t want;
  };
  // "12" from 15 skips the pair at 14 and finds the one inside "0123" at 32. "0123" from 32 gives
  // npos. "0123\t9" runs to the very end of the line.
  const std::vector<Case> cases = {
      {"12", 0, 14},      {"012", 0, 13}, {"0123", 0, 31}, {"0123", 32, std::string::npos},
      {"3\t9", 0, 34},    {"9", 0, 36},   {"12", 15, 32},  {"00", 16, 16},
      {"0123\t9", 0, 31},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FindKey(line, c.key, c.from), c.want) << c.key;
    EXPECT_EQ(FindKeyPlain(line, c.key, c.from), c.want) << c.key;
  }
}

}  // namespace
}  // namespace tavo
