// The encoding test of the inputs: byte-order marks, UTF-8 told by its bytes,
// files that are no text, and no false refusal of Shift_JIS text: none of
// the Shift_JIS fixtures, and none of a large random corpus of Shift_JIS
// lines drawn from every double-byte code, the NEC and IBM extensions and
// the half-width kana.
#include "core/stored_coding.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/cp932.h"
#include "support/test_util.h"

namespace tavo {
namespace {

using test::Sjis;

struct CodingCase {
  const char* what;
  std::string bytes;
  StoredCoding expected;
};

TEST(StoredCoding, TableOfMarksTextsAndBinaries) {
  const std::string kanji = Sjis("社保,1,山田太郎\r\n");
  const std::string utf8 = "IR,1,山田太郎\r\n";  // UTF-8, as this source is
  const std::string longAscii(StoredCodingJudge::kWindow - 100, 'a');
  const std::string asciiWindow(StoredCodingJudge::kWindow, 'a');
  const CodingCase cases[] = {
      {"empty", "", StoredCoding::kShiftJis},
      {"ASCII only", "IR,1,13,1\r\nRE,1\r\n", StoredCoding::kShiftJis},
      {"Shift_JIS kanji", "IR,1," + kanji, StoredCoding::kShiftJis},
      {"half-width kana", "RE,\xB1\xB2\xB3\r\n", StoredCoding::kShiftJis},
      {"UTF-8 without a mark", utf8, StoredCoding::kUtf8},
      {"UTF-8 after a long ASCII start", longAscii + utf8, StoredCoding::kUtf8},
      {"Shift_JIS after a long ASCII start", longAscii + kanji, StoredCoding::kShiftJis},
      {"anything after a whole window of ASCII", asciiWindow + utf8, StoredCoding::kShiftJis},
      {"UTF-8 with too few Japanese characters", "IR,\xC5\x8E\xE5\xB1\xB1\r\n",
       StoredCoding::kShiftJis},
      {"UTF-8 cut inside its last character", "a山田太\xE9\x83", StoredCoding::kShiftJis},
      {"an overlong UTF-8 form", "a\xC0\xAF", StoredCoding::kShiftJis},
      {"a UTF-8 surrogate", "a\xED\xA0\x80", StoredCoding::kShiftJis},
      {"UTF-8 mark", "\xEF\xBB\xBFIR,1", StoredCoding::kUtf8Mark},
      {"UTF-8 mark alone", "\xEF\xBB\xBF", StoredCoding::kUtf8Mark},
      {"UTF-16 LE mark", std::string("\xFF\xFEI\0R\0", 6), StoredCoding::kUtf16Mark},
      {"UTF-16 BE mark", std::string("\xFE\xFF\0I\0R", 6), StoredCoding::kUtf16Mark},
      {"UTF-32 LE mark", std::string("\xFF\xFE\0\0I\0\0\0", 8), StoredCoding::kUtf32Mark},
      {"UTF-32 BE mark", std::string("\0\0\xFE\xFF\0\0\0I", 8), StoredCoding::kUtf32Mark},
      {"a byte 00", std::string("IR,1,\0\0\x01\x02", 9), StoredCoding::kBinary},
      {"a byte 00 after kanji", kanji + std::string("\0", 1), StoredCoding::kShiftJis},
      {"UTF-16 without a mark", std::string("I\0R\0,\0", 6), StoredCoding::kBinary},
  };
  for (const CodingCase& c : cases) EXPECT_EQ(StoredCodingOfBytes(c.bytes), c.expected) << c.what;
}

TEST(StoredCoding, FedInPiecesAsInOne) {
  // A character cut between two reads is judged as a whole.
  const std::string bytes = "IR,山田太郎\xF0\x9F\x98\x80 end";
  for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
    StoredCodingJudge judge;
    judge.Feed(std::string_view(bytes).substr(0, cut));
    judge.Feed(std::string_view(bytes).substr(cut));
    EXPECT_EQ(judge.Result(), StoredCoding::kUtf8) << cut;
  }
}

TEST(StoredCoding, EveryShiftJisFixtureIsTakenAsShiftJis) {
  const char* fixtures[] = {
      "receipt/shaho.UKE",
      "receipt/shaho_anon.expected",
      "receipt/shaho_branch_mode0.expected",
      "linkage/anonymize_in.txt",
      "linkage/convert1_in.txt",
      "linkage/convert1_comma_in.txt",
      "linkage/convert2_comma_in.txt",
      "linkage/convert2_itemcode_in.txt",
      "linkage/convert2_positional_in.txt",
      "linkage/convert1_expected.csv",
      "linkage/convert2_itemcode_expected.csv",
      "linkage/recelist.csv",
      "replace/mode1_in.txt",
      "replace/mode1_def.csv",
      "replace/mode2_shaho.UKE",
      "replace/mode2_kokuho.UKE",
      "replace/mode2_mixed.UKE",
      "postal/output.csv",
      "postal/intermediate.tsv",
      "postal/definition.csv",
      "ff1/build_202405_ff1all.expected",
  };
  for (const char* name : fixtures) {
    EXPECT_EQ(StoredCodingOf(test::FixturePath(name)), StoredCoding::kShiftJis) << name;
  }
}

// A random character of code page 932: ASCII, half-width kana, or a
// double-byte code of the JIS rows, the NEC row 13 and selected IBM
// extensions, or the IBM extensions at FA..FC.
std::string RandomCp932Character(std::mt19937& rng) {
  switch (rng() % 8) {
    case 0:
      return std::string(1, static_cast<char>(0x20 + rng() % 0x5F));
    case 1:
      return std::string(1, static_cast<char>(0xA1 + rng() % 0x3F));
    default: {
      // Every double-byte code of those leads that decodes to one character
      // and encodes back, found once: drawn uniformly among them.
      static const std::vector<std::string> codes = [] {
        static const unsigned char leads[] = {0x81, 0x82, 0x83, 0x84, 0x87, 0x88, 0x89, 0x8A, 0x8B,
                                              0x8C, 0x8D, 0x8E, 0x8F, 0x90, 0x91, 0x92, 0x93, 0x94,
                                              0x95, 0x96, 0x97, 0x98, 0x99, 0x9A, 0x9B, 0x9C, 0x9D,
                                              0x9E, 0x9F, 0xE0, 0xE1, 0xE2, 0xE3, 0xE4, 0xE5, 0xE6,
                                              0xE7, 0xE8, 0xE9, 0xEA, 0xED, 0xEE, 0xFA, 0xFB, 0xFC};
        std::vector<std::string> all;
        for (const unsigned char lead : leads) {
          for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            if (trail == 0x7F) continue;
            const std::string c{static_cast<char>(lead), static_cast<char>(trail)};
            const Text decoded = Cp932Decode(c);
            if (decoded.size() == 1 && decoded[0] < 0xDC80 && Cp932CanEncode(decoded))
              all.push_back(c);
          }
        }
        return all;
      }();
      return codes[rng() % codes.size()];
    }
  }
}

TEST(StoredCoding, NoRandomShiftJisLineIsTakenForUtf8) {
  // Lines of 4 to 80 characters, as the names, addresses and comments of the
  // system's files are; a line mostly of ASCII is drawn too.
  std::mt19937 rng(2024);
  int refused = 0;
  for (int round = 0; round < 200000; ++round) {
    std::string line;
    const int length = 4 + static_cast<int>(rng() % 77);
    for (int k = 0; k < length; ++k) line += RandomCp932Character(rng);
    line += "\r\n";
    if (StoredCodingOfBytes(line) == StoredCoding::kUtf8) ++refused;
  }
  EXPECT_EQ(refused, 0);
}

}  // namespace
}  // namespace tavo
