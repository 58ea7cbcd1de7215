/*
 * Tests for the comma-field functions on text lines. GetCommaTxt splits at every comma, drops
 * quote marks and appends to the caller's list. JoinCommaTxt and ParseCommaTxt are checked as a
 * pair: ParseCommaTxt must give back the fields that JoinCommaTxt wrote. WidenCommas on text and
 * WidenCommasBytes on the code page 932 encoding of the same text must change the same commas.
 * ParseCommaTxt stopped after a count must give the leading fields of the full parse.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/comma.h"
#include "core/cp932.h"

namespace tavo {
namespace {

// T turns the narrow literal into Text, and each call starts from a fresh list, so an expectation
// sees only that input's fields.
FieldList Split(const char* s) {
  FieldList f;
  GetCommaTxt(T(s), f);
  return f;
}

TEST(GetCommaTxt, SplitsAtEveryCommaAndDropsQuotes) {
  EXPECT_EQ(Split(""), (FieldList{u""}));
  EXPECT_EQ(Split("a,"), (FieldList{u"a", u""}));
  EXPECT_EQ(Split(",a"), (FieldList{u"", u"a"}));
  // Quote marks are dropped but group nothing: the comma between them still splits, giving "a" and
  // "b".
  EXPECT_EQ(Split("\"a,b\""), (FieldList{u"a", u"b"}));
  EXPECT_EQ(Split("a\"\"b"), (FieldList{u"ab"}));
  EXPECT_EQ(Split(" a , b "), (FieldList{u" a ", u" b "}));
}

TEST(GetCommaTxt, AppendsToTheGivenList) {
  FieldList f{u"x"};
  GetCommaTxt(u"a,b", f);
  EXPECT_EQ(f, (FieldList{u"x", u"a", u"b"}));
}

TEST(JoinCommaTxt, QuotesOnlyWhereNeeded) {
  struct Case {
    FieldList fields;
    bool strict;
    const char* expected;
  } cases[] = {
      {{u""}, false, "\"\""},           {{}, false, ""},
      {{u"", u""}, false, ","},         {{u"a", u"", u"b"}, false, "a,,b"},
      {{u"a b"}, false, "\"a b\""},     {{u"a b"}, true, "a b"},
      {{u"a\"b"}, false, "\"a\"\"b\""}, {{u"a,b"}, true, "\"a,b\""},
      {{u"a\tb"}, false, "\"a\tb\""},   {{T("山田\u3000太郎")}, false, "山田\u3000太郎"},
  };
  // An empty single field is written quoted, so it differs from an empty list. A blank forces
  // quotes only when not strict, while a comma or quote forces them either way.
  for (const auto& c : cases) EXPECT_EQ(JoinCommaTxt(c.fields, c.strict), T(c.expected));
}

TEST(ParseCommaTxt, FollowsQuotesAndBlanks) {
  // Outside strict mode a blank ends a field as a comma does, so "a b,c" gives three fields. With
  // strict and a tab delimiter, "a b" stays whole.
  EXPECT_EQ(ParseCommaTxt(u"a b,c"), (FieldList{u"a", u"b", u"c"}));
  EXPECT_EQ(ParseCommaTxt(u"a,,b"), (FieldList{u"a", u"", u"b"}));
  EXPECT_EQ(ParseCommaTxt(u"a,"), (FieldList{u"a", u""}));
  EXPECT_EQ(ParseCommaTxt(u",a"), (FieldList{u"", u"a"}));
  EXPECT_EQ(ParseCommaTxt(u"\"a\"\"b\""), (FieldList{u"a\"b"}));
  // An empty line parses to no fields, whereas GetCommaTxt gives one empty field for it.
  EXPECT_EQ(ParseCommaTxt(u""), FieldList{});
  EXPECT_EQ(ParseCommaTxt(u"a b\tc", u'\t', true), (FieldList{u"a b", u"c"}));
  EXPECT_EQ(ParseCommaTxt(u"\"a\"b"), (FieldList{u"a", u"b"}));
  EXPECT_EQ(ParseCommaTxt(u"\"open"), (FieldList{u"open"}));
}

TEST(CommaRoundTrip, ParseUndoesJoin) {
  const FieldList fields{u"plain", u"with space", u"q\"uote", u"", u"a,b", T("日本語")};
  EXPECT_EQ(ParseCommaTxt(JoinCommaTxt(fields)), fields);
}

}  // namespace
}  // namespace tavo

namespace tavo {
namespace {

TEST(WidenCommas, TextAndBytesAgree) {
  struct Case {
    const char* in;
    const char* out;
    std::size_t count;
  };
  for (const Case& c :
       std::vector<Case>{{"", "", 0},
                         {"田中,花子", "田中，花子", 1},
                         {",,", "，，", 2},
                         {"ソ,表", "ソ，表", 1},  // 83 5C: a trail byte that is not a comma
                         {"no comma", "no comma", 0}}) {
    Text text = T(c.in);
    EXPECT_EQ(WidenCommas(text), c.count) << c.in;
    EXPECT_EQ(text, T(c.out)) << c.in;
    std::string bytes = Cp932Encode(T(c.in));
    // The byte version must step over two-byte codes whose trail byte is not a comma, so both
    // versions count the same commas.
    EXPECT_EQ(WidenCommasBytes(bytes), c.count) << c.in;
    EXPECT_EQ(bytes, Cp932Encode(T(c.out))) << c.in;
  }
}

// Stopped after `count` fields, the parse gives the first fields of the whole
// parse, for either strictness.
TEST(ParseCommaTxt, CountGivesTheLeadingFieldsOfTheFullParse) {
  std::vector<Text> lines = {u"",      u"a",         u"a,",        u",",          u"a\tb\tc",
                             u"a b,c", u"\"x y\",z", u"a,\"\"\tb", u"  a , b ,c", u"\"a\"\"b\"c",
                             u"a,\"b", u"\t\t",      u"a\r,b",     u"\"\",",      u"a,,b"};
  // Random lines over the characters that matter to the parse.
  const char16_t alphabet[] = {u'a', u'1', u',', u'"', u' ', u'\t', u'\r'};
  // Lines come from the upper bits of a fixed linear congruential step, so the same 3000 lines are
  // checked on every run.
  std::uint32_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    Text line;
    seed = seed * 1103515245u + 12345u;
    const int len = static_cast<int>((seed >> 16) % 12);
    for (int j = 0; j < len; ++j) {
      seed = seed * 1103515245u + 12345u;
      line.push_back(alphabet[(seed >> 16) % 7]);
    }
    lines.push_back(line);
  }
  for (const Text& line : lines) {
    for (const bool strict : {false, true}) {
      for (const std::size_t count : {0u, 1u, 2u, 3u}) {
        FieldList full = ParseCommaTxt(line, u',', strict);
        // A count of 0 cuts the expected list to nothing.
        if (full.size() > count) full.resize(count);
        EXPECT_EQ(ParseCommaTxt(line, u',', strict, count), full) << ToUtf8(line) << " " << count;
      }
    }
  }
}

}  // namespace
}  // namespace tavo
