/*
 * Checks the number-replacement operations end to end on temporary files: loading a definition CSV
 * into a NumberMap with or without ten-character zero padding (CsvSet, CsvSet2), looking keys up,
 * naming outputs, and the two runs that rewrite an outpatient text file (mode 1) or a receipt file
 * (mode 2) into the program folder of an Env built under a TempDir. Each run returns a RunResult
 * whose messages, written paths, confirmation texts and count lines are compared with exact values
 * or fixture files. The ReplaceRun fixture gives every test a fresh root with an input folder, and
 * its Map helper loads a definition and fails the test if the load does.
 */
#include "replace/replace_ops.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/comma.h"
#include "core/errors.h"
#include "core/files.h"
#include "support/test_util.h"

namespace tavo::replace {
namespace {

using test::Fixture;
using test::ListFiles;
using test::ReadBytes;
using test::Sjis;
using test::TempDir;
using test::WriteBytes;

namespace fs = std::filesystem;
using Pairs = std::vector<std::pair<std::string, std::string>>;

// Reads the map's two parallel lists index by index, the old number from mlsList and the new from
// mlsList2, converting each to UTF-8 so a whole map compares as one vector of pairs in the order
// the map holds them.
Pairs PairsOf(const NumberMap& map) {
  Pairs out;
  for (std::size_t i = 0; i < map.size(); ++i) {
    out.emplace_back(ToUtf8(map.mlsList[i]), ToUtf8(map.mlsList2[i]));
  }
  return out;
}

// Every operation here takes its paths as Text; this wraps PathText so each call site reads the
// same.
Text PathArg(const fs::path& p) { return PathText(p); }

// ------------------------------------------------------------ loading

struct LoadCase {
  const char* name;
  std::string bytes;  // the definition file
  // The pairs CsvSet must give, with old and new numbers zero filled to ten characters; unpadded
  // below is what CsvSet2 must give from the same bytes.
  Pairs padded;
  Pairs unpadded;
};

// Each case's bytes go into the same def.csv and are loaded twice into one map, padded first, then
// unpadded, so the second comparison also shows that a load drops what the first left. For
// "1\r2,3" the lone CR vanishes and the line reads 12,3, padded to 0000000012 and 0000000003. No
// case may add a message, not even the caption row or the empty file.
TEST(ReplaceDefinitionLoad, PaddedAndUnpaddedLoading) {
  const std::vector<LoadCase> cases = {
      {"plain pair", "123,456\r\n", {{"0000000123", "0000000456"}}, {{"123", "456"}}},
      {"long numbers are never cut",
       "12345678901,5\r\n",
       {{"12345678901", "0000000005"}},
       {{"12345678901", "5"}}},
      {"blanks trimmed, third field ignored",
       " 12 , 34 ,x\r\n",
       {{"0000000012", "0000000034"}},
       {{"12", "34"}}},
      {"quote characters removed, not interpreted",
       "\"7\",\"8\"\r\n",
       {{"0000000007", "0000000008"}},
       {{"7", "8"}}},
      {"one field and empty lines skipped",
       "abc\r\n\r\n9,10\n",
       {{"0000000009", "0000000010"}},
       {{"9", "10"}}},
      {"a lone comma is an empty pair", ",\r\n", {{"0000000000", "0000000000"}}, {{"", ""}}},
      {"duplicates kept in file order",
       "5,6\r\n5,7\r\n",
       {{"0000000005", "0000000006"}, {"0000000005", "0000000007"}},
       {{"5", "6"}, {"5", "7"}}},
      {"a lone CR is dropped from the line",
       "1\r2,3\r\n",
       {{"0000000012", "0000000003"}},
       {{"12", "3"}}},
      {"reading stops at 1A",
       "1,2\r\n\x1a"
       "3,4\r\n",
       {{"0000000001", "0000000002"}},
       {{"1", "2"}}},
      {"full-width space is not trimmed",
       Sjis("\u30005,6\r\n"),
       {{"00000000\u30005", "0000000006"}},
       {{"\u30005", "6"}}},
      {"a caption row becomes a pair",
       Sjis("旧番号,新番号\r\n"),
       {{"0000000旧番号", "0000000新番号"}},
       {{"旧番号", "新番号"}}},
      {"no line at all", "", {}, {}},
  };
  // One directory serves all cases; Put-like overwriting of def.csv each round keeps them apart.
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = dir / "def.csv";
    WriteBytes(file, c.bytes);
    NumberMap map;
    RunResult r;
    // CsvSet and CsvSet2 return true when the file was read, whatever pairs it held.
    ASSERT_TRUE(CsvSet(PathArg(file), map, r));
    EXPECT_EQ(PairsOf(map), c.padded);
    ASSERT_TRUE(CsvSet2(PathArg(file), map, r));
    EXPECT_EQ(PairsOf(map), c.unpadded);
    EXPECT_TRUE(r.messages.empty());
  }
}

// For both loaders a nonexistent path returns false, empties a map that held a pair before, and
// adds exactly one warning ending with the path as PathText writes it.
TEST(ReplaceDefinitionLoad, MissingFileWarnsOnceAndEmptiesTheMap) {
  TempDir dir;
  for (bool padded : {true, false}) {
    NumberMap map;
    map.Add(u"1", u"2");
    RunResult r;
    const Text missing = PathArg(dir / "none.csv");
    EXPECT_FALSE(padded ? CsvSet(missing, map, r) : CsvSet2(missing, map, r));
    EXPECT_EQ(map.size(), 0u);
    EXPECT_FALSE(map.Find(u"1"));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(
        r.messages[0],
        (Message{MsgKind::Warning,
                 T("変更定義ファイルがファイルがありません。\n変更定義ファイル：") + missing}));
  }
}

// Two unpadded loads into one map: only the second file's pair remains, so the first file's key no
// longer matches.
TEST(ReplaceDefinitionLoad, EveryLoadReplacesThePreviousMap) {
  TempDir dir;
  WriteBytes(dir / "a.csv", "1,2\r\n");
  WriteBytes(dir / "b.csv", "3,4\r\n");
  NumberMap map;
  RunResult r;
  ASSERT_TRUE(CsvSet2(PathArg(dir / "a.csv"), map, r));
  ASSERT_TRUE(CsvSet2(PathArg(dir / "b.csv"), map, r));
  EXPECT_EQ(PairsOf(map), (Pairs{{"3", "4"}}));
  EXPECT_FALSE(map.Find(u"1"));
}

// ZeroFill10 pads on the left to ten characters and never cuts: "123456789" gains one zero, an
// eleven-digit number comes back unchanged, and letters are padded like digits, so "ab" becomes
// eight zeros and ab.
TEST(ReplaceDefinitionLoad, ZeroFill) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "0000000000"},
      {"1", "0000000001"},
      {"123456789", "0123456789"},
      {"1234567890", "1234567890"},
      {"12345678901", "12345678901"},
      {"ab", "00000000ab"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(ToUtf8(ZeroFill10(T(in))), out) << in;
}

// ------------------------------------------------------------ lookup

TEST(ReplaceLookup, FirstMatchSameLengthCaseIgnored) {
  // Keys are added in this order, so their indices run from 0 to 6; the duplicate 0000000005 holds
  // both 0 and 1.
  NumberMap map;
  for (const char* old : {"0000000005", "0000000005", "abc", "K-100", "12", "ＡＢ", "123"}) {
    map.Add(T(old), u"x");
  }
  // Find returns the index of the first key equal to the probe with letter case ignored,
  // full-width letters included, and with no padding, trimming or prefix match: "aBc" finds 2,
  // while "5", "012" and " 12" find nothing.
  const std::vector<std::pair<std::string, std::optional<std::size_t>>> cases = {
      {"0000000005", 0},  // the earliest line wins
      {"ABC", 2},
      {"aBc", 2},
      {"k-100", 3},
      {"12", 4},
      {"ａｂ", 5},            // full-width letters fold too
      {"5", std::nullopt},    // keys are never padded
      {"012", std::nullopt},  // same text, other length
      {" 12", std::nullopt},  // the key is used as given
      {"1", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [key, want] : cases) EXPECT_EQ(map.Find(T(key)), want) << key;
}

// An empty old number is a key like any other: only the empty probe finds it, and "0" does not.
TEST(ReplaceLookup, EmptyOldNumberMatchesOnlyTheEmptyKey) {
  NumberMap map;
  map.Add(u"", u"9");
  EXPECT_EQ(map.Find(u""), std::optional<std::size_t>(0));
  EXPECT_FALSE(map.Find(u"0"));
}

// ------------------------------------------------------------ names

TEST(ReplaceOutputNames, Mode1AndMode2) {
  // In these cases each lower-case ".txt" becomes "R.txt" (a.txt.txt gives aR.txtR.txt), and a
  // name without one gets R before its last extension, or at its end when it has none.
  const std::vector<std::pair<std::string, std::string>> mode1 = {
      {"G_FF1_420123456_all.txt", "G_FF1_420123456_allR.txt"},
      {"a.txt.txt", "aR.txtR.txt"},
      // Another extension or letter case: "R" before the extension, so that the
      // output never has its input's name.
      {"data.TXT", "dataR.TXT"},
      {"G_FF1_202405.tsv", "G_FF1_202405R.tsv"},
      {"noextension", "noextensionR"},
      {"データ.txt", "データR.txt"},
  };
  for (const auto& [in, out] : mode1) EXPECT_EQ(ToUtf8(OutputName1(T(in))), out) << in;
  // OutputName2 puts the given suffix where the extension was: RECEIPTC.UKE with _1R.UKE gives
  // RECEIPTC_1R.UKE. A doubled .UKE takes the suffix at each, a lower-case .uke keeps its own case
  // after the suffix's stem, and a name with no extension gets only R.
  EXPECT_EQ(ToUtf8(OutputName2(u"RECEIPTC.UKE", u"_1R.UKE")), "RECEIPTC_1R.UKE");
  EXPECT_EQ(ToUtf8(OutputName2(u"a.UKE.UKE", u"R.UKE")), "aR.UKER.UKE");
  EXPECT_EQ(ToUtf8(OutputName2(u"receiptc.uke", u"_2R.UKE")), "receiptc_2R.uke");
  EXPECT_EQ(ToUtf8(OutputName2(u"RECEIPTC", u"R.UKE")), "RECEIPTCR");
}

// ------------------------------------------------------------ runs

class ReplaceRun : public ::testing::Test {
 protected:
  // Each test has its own root; MakeEnv builds env's folders under it, and inputs go to root/in,
  // apart from the program folder whose listing several tests expect to be empty.
  TempDir root;
  Env env = test::MakeEnv(root.path());
  fs::path in = root / "in";

  // Put writes straight into in, so the folder must exist before any test writes an input.
  void SetUp() override { fs::create_directories(in); }

  // Overwrites any earlier file of that name, which tests rely on when they reuse a name such as
  // def.csv.
  fs::path Put(const std::string& name, const std::string& bytes) {
    WriteBytes(in / name, bytes);
    return in / name;
  }
  // Padded loading is what the mode 1 cases pass and unpadded what the mode 2 cases pass; the
  // load's messages are dropped, and only its success is checked.
  NumberMap Map(const std::string& def, bool padded) {
    const fs::path file = Put("def.csv", def);
    NumberMap map;
    RunResult r;
    EXPECT_TRUE(padded ? CsvSet(PathArg(file), map, r) : CsvSet2(PathArg(file), map, r));
    return map;
  }
};

// A mode 1 run reads the input, writes the replaced copy under its OutputName1 name into the
// program folder and leaves the input's bytes as they were; the confirmation names that one
// output. The count lines give lines read and numbers replaced, then the numbers the definition
// lacks with their line numbers.
TEST_F(ReplaceRun, Mode1WholeFile) {
  const fs::path input = Put("G_FF1_420123456_all.txt", Fixture("replace/mode1_in.txt"));
  const NumberMap map = Map(Fixture("replace/mode1_def.csv"), true);
  const RunResult r = ReplaceInOutpatientFile(env, PathArg(input), map);
  EXPECT_TRUE(r.messages.empty());
  ASSERT_EQ(r.written.size(), 1u);
  EXPECT_EQ(r.written[0], env.programDir / "G_FF1_420123456_allR.txt");
  EXPECT_EQ(ReadBytes(r.written[0]), Fixture("replace/mode1_expected.txt"));
  EXPECT_EQ(r.confirmation.message, T("G_FF1_420123456_allR.txtが作成されました"));
  EXPECT_EQ(r.confirmation.firstOutput, T("G_FF1_420123456_allR.txt"));
  EXPECT_TRUE(r.confirmation.secondOutput.empty());
  EXPECT_EQ(ReadBytes(input), Fixture("replace/mode1_in.txt"));  // input only read
  EXPECT_EQ(r.counts, (std::vector<Text>{T("8行を読み、患者番号を4件置き換えました"),
                                         T("定義にない番号: 3件（2, 4, 8行目）")}));
}

TEST_F(ReplaceRun, Mode1KeepsEveryByteItDoesNotReplace) {
  // Line ends CR LF, LF, CR and none; blanks and quotes; a code with a twin
  // (ED40, which Windows writes FA5C) in a row that is replaced through its
  // text (a full-width key) and in one that is not replaced.
  const fs::path input = Put("mixed.txt", Fixture("replace/mode1_mixed.txt"));
  // The comparison is byte for byte, so any change to a line end, quote or twin code outside a
  // replaced number would show.
  const RunResult r = ReplaceInOutpatientFile(env, PathArg(input),
                                              Map(Fixture("replace/mode1_mixed_def.csv"), true));
  EXPECT_TRUE(r.messages.empty());
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "mixedR.txt"), Fixture("replace/mode1_mixed_expected.txt"));
  EXPECT_EQ(r.counts, (std::vector<Text>{T("6行を読み、患者番号を5件置き換えました"),
                                         T("定義にない番号: 1件（2行目）")}));
}

// A UTF-8 file with a byte-order mark is read as text and written without the mark in Shift_JIS;
// the padded key 0000000123 matches its second field, which becomes 0000000456.
TEST_F(ReplaceRun, Mode1Utf8InputIsWrittenInShiftJis) {
  const fs::path input = Put("u.txt",
                             "\xEF\xBB\xBF"
                             "A\t0000000123\t山田\r\n");
  const RunResult r = ReplaceInOutpatientFile(env, PathArg(input), Map("123,456\r\n", true));
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "uR.txt"), Sjis("A\t0000000456\t山田\r\n"));
}

// Both inputs are named RECEIPTC.UKE in separate folders; their outputs differ only by the suffix
// taken from each file's IR record, so the second run does not overwrite the first.
TEST_F(ReplaceRun, Mode2WholeFiles) {
  const NumberMap map = Map(Fixture("replace/mode2_def.csv"), false);
  fs::create_directories(in / "s");
  fs::create_directories(in / "k");
  WriteBytes(in / "s" / "RECEIPTC.UKE", Fixture("replace/mode2_shaho.UKE"));
  WriteBytes(in / "k" / "RECEIPTC.UKE", Fixture("replace/mode2_kokuho.UKE"));

  const RunResult s = ReplaceInReceiptFile(env, PathArg(in / "s" / "RECEIPTC.UKE"), map);
  EXPECT_TRUE(s.messages.empty());
  EXPECT_EQ(s.confirmation.message, T("RECEIPTC_1R.UKEが作成されました"));
  EXPECT_EQ(s.confirmation.firstOutput, T("RECEIPTC_1R.UKE"));
  EXPECT_EQ(ReadBytes(env.programDir / "RECEIPTC_1R.UKE"),
            Fixture("replace/mode2_shaho_expected.UKE"));

  // Mode 2 counts RE records rather than lines, and the not-found list names the input lines of
  // the RE records whose chart numbers the definition lacks.
  EXPECT_EQ(s.counts, (std::vector<Text>{T("RE 6件を読み、患者番号を3件置き換えました"),
                                         T("定義にない番号: 2件（10, 11行目）")}));

  const RunResult k = ReplaceInReceiptFile(env, PathArg(in / "k" / "RECEIPTC.UKE"), map);
  EXPECT_EQ(k.confirmation.firstOutput, T("RECEIPTC_2R.UKE"));
  EXPECT_TRUE(k.confirmation.secondOutput.empty());
  EXPECT_EQ(ReadBytes(env.programDir / "RECEIPTC_2R.UKE"),
            Fixture("replace/mode2_kokuho_expected.UKE"));
  EXPECT_EQ(k.counts, std::vector<Text>{T("RE 1件を読み、患者番号を1件置き換えました")});
}

TEST_F(ReplaceRun, Mode2ChangesOnlyTheChartNumbersItReplaces) {
  // Blank lines, blanks and quotes in HO, RE, CO, SY and KO records, line
  // ends CR LF, LF, CR and none, codes with a twin (ED40): all as they stand.
  // A replaced chart number takes the place of its whole field, its quotes
  // and blanks included; the rest of its record stays.
  fs::create_directories(in / "m");
  WriteBytes(in / "m" / "MIXED.UKE", Fixture("replace/mode2_mixed.UKE"));
  const RunResult r = ReplaceInReceiptFile(env, PathArg(in / "m" / "MIXED.UKE"),
                                           Map(Fixture("replace/mode2_def.csv"), false));
  EXPECT_TRUE(r.messages.empty());
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "MIXED_1R.UKE"),
            Fixture("replace/mode2_mixed_expected.UKE"));
  EXPECT_EQ(r.counts, (std::vector<Text>{T("RE 5件を読み、患者番号を3件置き換えました"),
                                         T("定義にない番号: 1件（8行目）")}));
}

TEST_F(ReplaceRun, RomanNumeralsFoldAsOtherLetters) {
  // Windows folds Ⅰ..Ⅹ (8754.., FA4A..) and ⅰ..ⅹ (EEEF.., FA40..) as letters.
  struct Case {
    const char* name;
    bool mode2;
    std::string definition;
    std::string content;
    std::string expected;
  };
  // An IR record with payer 1, then an RE record up to field 12, so whatever a case appends is
  // field 13, the chart number, and every mode 2 output takes the _1R suffix.
  const std::string re = "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,";
  // Each case writes the numeral in the file with another code or case than the definition, yet
  // the lookup matches. Mode 1 loads the definition padded, so the file's field of seven zeros,
  // the numeral and -1 is compared with the padded key.
  const std::vector<Case> cases = {
      {"mode 2, small numeral EEEF", true, "\x87\x54-1,999\r\n", re + "\xEE\xEF-1,x\r\n",
       "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,999,x\r\n"},
      {"mode 2, small numeral FA40", true, "\x87\x54-1,999\r\n", re + "\xFA\x40-1,x\r\n",
       "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,999,x\r\n"},
      {"mode 2, capital FA53 against small EEF8", true, "\xEE\xF8-2,7\r\n", re + "\xFA\x53-2\r\n",
       "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,7\r\n"},
      {"mode 1, a UTF-8 file read as text", false, "\x87\x5D-1,999\r\n",
       "\xEF\xBB\xBF" + ToUtf8(u"A\t0000000\u2179-1\tx\r\n"), "A\t0000000999\tx\r\n"},
      {"mode 1", false, "\x87\x5D-1,999\r\n", "A\t0000000\xEE\xF8-1\tx\r\n",
       "A\t0000000999\tx\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberMap map = Map(c.definition, !c.mode2);
    const fs::path input = Put(c.mode2 ? "roman.UKE" : "roman.txt", c.content);
    const RunResult r = c.mode2 ? ReplaceInReceiptFile(env, PathArg(input), map)
                                : ReplaceInOutpatientFile(env, PathArg(input), map);
    ASSERT_TRUE(r.wrote());
    EXPECT_EQ(ReadBytes(r.written[0]), c.expected);
  }
}

TEST_F(ReplaceRun, CountsOfNumbersReplacedAndNotFound) {
  // Blank numbers count as neither; records other than RE are not read; the
  // first five line numbers of the numbers not found are named.
  struct Case {
    const char* name;
    bool mode2;
    std::string content;
    std::vector<std::string> counts;
  };
  // An RE record up to field 12, so each value appended to it is field 13.
  const std::string re = "RE,1,2,3,4,5,6,7,8,9,10,11,12,";
  const std::vector<Case> cases = {
      {"mode 2, every number found",
       true,
       "IR,1\r\n" + re + "1\r\nHO,1\r\n" + re + "2\r\n",
       {"RE 2件を読み、患者番号を2件置き換えました"}},
      {"mode 2, blank and missing numbers",
       true,
       "IR,1\r\n" + re + "\r\n" + re + " \r\n" + re + "7\r\n" + re + "1\r\nre,9\r\n",
       {"RE 4件を読み、患者番号を1件置き換えました", "定義にない番号: 1件（4行目）"}},
      {"mode 2, more than five not found",
       true,
       "IR,1\n" + re + "3\n" + re + "4\n\n" + re + "5\n" + re + "6\n" + re + "7\n" + re + "8\n",
       {"RE 6件を読み、患者番号を0件置き換えました",
        "定義にない番号: 6件（2, 3, 5, 6, 7行目ほか）"}},
      {"mode 1",
       false,
       "A\t0000000001\r\nB\t0000000003\r\nC\t\"\"\r\nD\t1\r\n",
       {"4行を読み、患者番号を1件置き換えました", "定義にない番号: 2件（2, 4行目）"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One definition for every case, padded for mode 1 so its keys are 0000000001 and 0000000002.
    const NumberMap map = Map("1,9\r\n2,8\r\n", !c.mode2);
    const fs::path input = Put(c.mode2 ? "c.UKE" : "c.txt", c.content);
    const RunResult r = c.mode2 ? ReplaceInReceiptFile(env, PathArg(input), map)
                                : ReplaceInOutpatientFile(env, PathArg(input), map);
    ASSERT_TRUE(r.wrote());
    std::vector<std::string> counts;
    for (const Text& line : r.counts) counts.push_back(ToUtf8(line));
    EXPECT_EQ(counts, c.counts);
  }
}

// RunMode1 and RunMode2 fill in operation, options and inputs for the run history; mode 2 returns
// one result per file, each listing the definition with its own input, also when that input does
// not exist.
TEST_F(ReplaceRun, EveryRunNamesItselfForTheHistory) {
  const fs::path def = Put("def.csv", "1,9\r\n");
  const fs::path file = Put("a.txt", "A\t0000000001\r\n");
  const fs::path shaho = Put("S.UKE", "IR,1\r\n");
  const RunResult r1 = RunMode1(env, PathArg(def), PathArg(file));
  EXPECT_EQ(r1.operation, T("患者番号リプレース"));
  EXPECT_EQ(r1.options, T("モード1"));
  EXPECT_EQ(r1.inputs, (std::vector<fs::path>{def, file}));
  const auto r2 = RunMode2(env, PathArg(def), PathArg(shaho), PathArg(in / "none.UKE"));
  ASSERT_EQ(r2.size(), 2u);
  for (const RunResult& r : r2) {
    EXPECT_EQ(r.operation, T("患者番号リプレース"));
    EXPECT_EQ(r.options, T("モード2"));
  }
  EXPECT_EQ(r2[0].inputs, (std::vector<fs::path>{def, shaho}));
  EXPECT_EQ(r2[1].inputs, (std::vector<fs::path>{def, in / "none.UKE"}));  // a missing file too
  // A definition that cannot be loaded: the click's one line names all inputs.
  const auto failed = RunMode2(env, PathArg(in / "nodef.csv"), PathArg(shaho), PathArg(file));
  ASSERT_EQ(failed.size(), 1u);
  EXPECT_EQ(failed[0].options, T("モード2"));
  EXPECT_EQ(failed[0].inputs, (std::vector<fs::path>{in / "nodef.csv", shaho, file}));
  EXPECT_TRUE(failed[0].counts.empty());
}

// Only the payer field of IR records decides: it is not trimmed, so " 2" leaves B at _1; a later
// IR record with payer 2 overrides, one with payer 3 does not, and without any IR record the
// default R.UKE suffix gives AR.UKE.
TEST_F(ReplaceRun, Mode2NameSuffixFromTheIrRecord) {
  const NumberMap map = Map("1,2\r\n", false);
  struct Case {
    const char* name;
    std::string file;
    std::string content;
    std::string output;
  };
  const std::vector<Case> cases = {
      {"no IR record", "A.UKE", "GO,1\r\n", "AR.UKE"},
      {"blank around the payer is not trimmed", "B.UKE", "IR,1\r\nIR, 2\r\n", "B_1R.UKE"},
      {"a later IR record overrides", "C.UKE", "IR,1\r\nIR,2\r\n", "C_2R.UKE"},
      {"other payer keeps the suffix", "D.UKE", "IR,1\r\nIR,3\r\n", "D_1R.UKE"},
      {"lower-case extension gets the suffix before it", "e.uke", "IR,2\r\n", "e_2R.uke"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RunResult r = ReplaceInReceiptFile(env, PathArg(Put(c.file, c.content)), map);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], env.programDir / c.output);
  }
}

TEST_F(ReplaceRun, Mode2RecordsThatOnlyLookLikeTheNextReceipt) {
  // While a receipt is written, the next RE record is looked for ahead: an
  // "R" anywhere, an RE record too short to hold a chart number, a record
  // named REX, and a last line without line end change nothing.
  const NumberMap map = Map("1,2\r\n", false);
  const std::string re = "RE,1,2,3,4,5,6,7,8,9,10,11,12,";
  // Of the RE records, the first (chart 1 before x), the one holding " 1 " and the last are
  // replaced with 2; the blanked field loses its blanks with the rest of the field. Every other
  // line, the final ZZ,R without a line end included, is copied byte for byte.
  const std::string content = "IR,1\r\n" + re + "1,x\r\nSI,R,RE,1\r\nREX,1,R\r\n" + re +
                              " 1 \r\nHO,\x82R,RE\r\n" + re + "1\r\nZZ,R";
  const std::string expected = "IR,1\r\n" + re + "2,x\r\nSI,R,RE,1\r\nREX,1,R\r\n" + re +
                               "2\r\nHO,\x82R,RE\r\n" + re + "2\r\nZZ,R";
  const RunResult r = ReplaceInReceiptFile(env, PathArg(Put("R.UKE", content)), map);
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "R_1R.UKE"), expected);
}

TEST_F(ReplaceRun, Mode2KeepsEveryLineEnd) {
  // Records copied with the line end that follows them in the input, also
  // around the 1 MiB read; the last line keeps having none.
  const NumberMap map = Map("1,2\r\n", false);
  // A receipt file's first line has its kind as 4th character.
  const std::string filler = "1" + std::string((std::size_t{1} << 20) - 1, 'A');
  const std::string re = "RE,1,2,3,4,5,6,7,8,9,10,11,12,";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"SI,1\nSI,2\rSI,3\r\nSI,4", "SI,1\nSI,2\rSI,3\r\nSI,4"},
      {"SI,1\r\n\r\nSI,2\n\r\n", "SI,1\r\n\r\nSI,2\n\r\n"},  // empty records stay empty
      {re + "1\n" + re + "1\r" + re + "1", re + "2\n" + re + "2\r" + re + "2"},
      {"SI," + filler.substr(0, (1 << 20) - 5) + "\r\nSI,2\r",
       "SI," + filler.substr(0, (1 << 20) - 5) + "\r\nSI,2\r"},  // CR LF astride the read
      {"SI," + filler.substr(0, (1 << 20) - 4) + "\r\nSI,2",
       "SI," + filler.substr(0, (1 << 20) - 4) + "\r\nSI,2"},  // CR LF just after it
      {"SI," + filler.substr(0, (1 << 20) - 4) + "\r\r\n" + re + "1\n",
       "SI," + filler.substr(0, (1 << 20) - 4) + "\r\r\n" + re + "2\n"},  // CR at the read's end
  };
  // Each case gets its own input name, E0 to E5, so no output is read back from an earlier case.
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(i);
    const RunResult r = ReplaceInReceiptFile(
        env, PathArg(Put("E" + std::to_string(i) + ".UKE", cases[i].first)), map);
    ASSERT_TRUE(r.wrote());
    EXPECT_EQ(ReadBytes(r.written[0]), cases[i].second);
  }
}

// A record with too few fields stops the run with one index error and nothing written: an RE
// record needs field 13, an IR record field 1, and mode 1 needs field 1 of every line, an empty
// line included. Only mode 2 adds the file and line of the record.
TEST_F(ReplaceRun, RecordTooShortStopsWithTheIndexError) {
  struct Case {
    const char* name;
    bool mode2;
    std::string content;
    // The missing field's index as IndexErrorText puts it into the message.
    int index;
    const char* line;  // receipt records name their line
  };
  const std::vector<Case> cases = {
      {"RE with 13 fields", true, "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12\r\n", 13, "2"},
      {"IR with a single field", true, "IR,1\r\nIR\r\n", 1, "2"},
      {"outpatient line with one field", false, "A\t0000000001\r\nabc\r\n", 1, nullptr},
      {"empty outpatient line", false, "A\t0000000001\r\n\r\nB\t1\r\n", 1, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const NumberMap map = Map("1,2\r\n", !c.mode2);
    const fs::path input = Put(c.mode2 ? "x.UKE" : "x.txt", c.content);
    const RunResult r = c.mode2 ? ReplaceInReceiptFile(env, PathArg(input), map)
                                : ReplaceInOutpatientFile(env, PathArg(input), map);
    EXPECT_TRUE(r.stopped);
    EXPECT_FALSE(r.wrote());
    ASSERT_EQ(r.messages.size(), 1u);
    // Mode 2 errors end with the file path and the line number of the record; mode 1 errors carry
    // no location.
    const Text where =
        c.line ? T("\nファイル ") + PathArg(input) + T(" の") + T(c.line) + T("行目") : Text();
    EXPECT_EQ(r.messages[0], (Message{MsgKind::Error, IndexErrorText(c.index) + where}));
    EXPECT_TRUE(ListFiles(env.programDir).empty());
  }
}

// A missing input gives one warning naming the box its path came from and the path; an empty input
// gives one warning naming the file with no confirmation. Neither stops the run, and in neither
// mode does any output appear.
TEST_F(ReplaceRun, MissingOrEmptyInputWritesNothing) {
  const NumberMap map = Map("1,2\r\n", false);
  for (bool mode2 : {false, true}) {
    const RunResult missing = mode2 ? ReplaceInReceiptFile(env, PathArg(in / "none.UKE"), map)
                                    : ReplaceInOutpatientFile(env, PathArg(in / "none.txt"), map);
    const Text box = mode2 ? T("\nレセ電データ：") + PathArg(in / "none.UKE")
                           : T("\n変換前ファイル：") + PathArg(in / "none.txt");
    EXPECT_EQ(missing.messages,
              (std::vector<Message>{{MsgKind::Warning, T("ファイルがありません。") + box}}));
    EXPECT_FALSE(missing.stopped);

    const fs::path empty = Put(mode2 ? "empty.UKE" : "empty.txt", "");
    const RunResult r = mode2 ? ReplaceInReceiptFile(env, PathArg(empty), map)
                              : ReplaceInOutpatientFile(env, PathArg(empty), map);
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MsgKind::Warning);
    EXPECT_NE(r.messages[0].text.find(PathArg(empty)), Text::npos);  // names the file
    EXPECT_TRUE(r.confirmation.message.empty());
    EXPECT_FALSE(r.stopped);
  }
  EXPECT_TRUE(ListFiles(env.programDir).empty());
}

// An input whose name lacks ".txt" or ".UKE" (another extension or letter
// case) gets "R" before its extension: even in the program folder, where the
// outputs are made, it is never replaced.
TEST_F(ReplaceRun, InputInTheProgramFolderIsKeptWhateverItsExtension) {
  const std::string mode1 = "A\t0000000001\r\n";
  const std::string mode2 = "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n";
  WriteBytes(env.programDir / "data.TXT", mode1);
  WriteBytes(env.programDir / "receiptc.uke", mode2);
  const RunResult r1 =
      ReplaceInOutpatientFile(env, PathArg(env.programDir / "data.TXT"), Map("1,2\r\n", true));
  const RunResult r2 =
      ReplaceInReceiptFile(env, PathArg(env.programDir / "receiptc.uke"), Map("1,2\r\n", false));
  // The outputs take their R names beside the inputs, whose bytes stay unchanged.
  EXPECT_EQ(r1.written, std::vector<fs::path>{env.programDir / "dataR.TXT"});
  EXPECT_EQ(r2.written, std::vector<fs::path>{env.programDir / "receiptc_2R.uke"});
  EXPECT_EQ(ReadBytes(env.programDir / "data.TXT"), mode1);
  EXPECT_EQ(ReadBytes(env.programDir / "receiptc.uke"), mode2);
  EXPECT_EQ(ReadBytes(env.programDir / "receiptc_2R.uke"),
            "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,2\r\n");
}

// An earlier output of the same name is replaced, not appended to: 1000 bytes of x become the new
// file. The padded key 0000000001 does not match the field "1", so the output equals the input.
TEST_F(ReplaceRun, EarlierOutputIsReplacedWhole) {
  WriteBytes(env.programDir / "aR.txt", std::string(1000, 'x'));
  const RunResult r =
      ReplaceInOutpatientFile(env, PathArg(Put("a.txt", "A\t1\r\n")), Map("1,2\r\n", true));
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "aR.txt"), "A\t1\r\n");
}

// RunMode2 takes the 社保 file first and the 国保 file second: a missing 社保 file gives its own result
// with a warning and the 国保 file still runs. An index error in the 社保 file returns a single
// stopped result, so the 国保 file is not run, and a definition that cannot be loaded returns one
// result holding only the definition warning.
TEST_F(ReplaceRun, Mode2RunGoesOnAfterAMissingShahoFileButNotAfterAnIndexError) {
  const fs::path def = Put("def.csv", "1,9\r\n");
  const fs::path kokuho = Put("K.UKE", "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n");
  auto results = RunMode2(env, PathArg(def), PathArg(in / "none.UKE"), PathArg(kokuho));
  ASSERT_EQ(results.size(), 2u);
  EXPECT_EQ(results[0].messages,
            (std::vector<Message>{{MsgKind::Warning, T("ファイルがありません。\n社保のファイル：") +
                                                         PathArg(in / "none.UKE")}}));
  // Payer 2 from the IR record gives the _2R suffix, and the unpadded key 1 is replaced by 9.
  EXPECT_EQ(ReadBytes(env.programDir / "K_2R.UKE"), "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,9\r\n");

  const fs::path broken = Put("S.UKE", "IR,1\r\nRE,1\r\n");
  results = RunMode2(env, PathArg(def), PathArg(broken), PathArg(kokuho));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_TRUE(results[0].stopped);

  results = RunMode2(env, PathArg(in / "nodef.csv"), PathArg(broken), PathArg(kokuho));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(
      results[0].messages,
      (std::vector<Message>{{MsgKind::Warning, NoDefinitionText() + T("\n変更定義ファイル：") +
                                                   PathArg(in / "nodef.csv")}}));
}

TEST_F(ReplaceRun, Mode2SecondFileOfTheSameNameAndKindIsNotWritten) {
  // R.UKE from two folders, both 社保: both would be R_1R.UKE. (The click of
  // the window takes a 国保 file second, which gives another name.)
  const fs::path def = Put("def.csv", "1,9\r\n");
  fs::create_directories(in / "a");
  fs::create_directories(in / "b");
  WriteBytes(in / "a" / "R.UKE", "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n");
  WriteBytes(in / "b" / "R.UKE", "IR,1\r\nRE,2,2,3,4,5,6,7,8,9,10,11,12,1\r\n");
  const Text first = PathArg(in / "a" / "R.UKE");
  const Text later = PathArg(in / "b" / "R.UKE");
  const NumberMap clickMap = Map("1,9\r\n", false);
  // One ClickOutputs shared by both runs of a click: the second run, whose output name equals the
  // first's, writes nothing and warns naming both inputs, without stopping.
  ClickOutputs click;
  const std::vector<RunResult> results = {ReplaceInReceiptFile(env, first, clickMap, &click),
                                          ReplaceInReceiptFile(env, later, clickMap, &click)};
  EXPECT_TRUE(results[0].wrote());
  EXPECT_FALSE(results[1].wrote());
  EXPECT_FALSE(results[1].stopped);
  EXPECT_TRUE(results[1].confirmation.message.empty());
  EXPECT_EQ(
      results[1].messages,
      (std::vector<Message>{
          {MsgKind::Warning, T("「") + later + T("」の変換後のファイル名「R_1R.UKE」が「") + first +
                                 T("」の変換後のファイルと同じになるため、作成しません。")}}));
  EXPECT_EQ(ListFiles(env.programDir), std::vector<std::string>{"R_1R.UKE"});
  EXPECT_EQ(ReadBytes(env.programDir / "R_1R.UKE"), "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,9\r\n");

  // Runs of separate clicks replace the earlier output.
  NumberMap map = Map("1,9\r\n", false);
  EXPECT_TRUE(ReplaceInReceiptFile(env, later, map).wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "R_1R.UKE"), "IR,1\r\nRE,2,2,3,4,5,6,7,8,9,10,11,12,9\r\n");
}

// When the definition cannot be loaded, RunMode1 returns its warning with the definition's path
// and writes nothing, though the input exists.
TEST_F(ReplaceRun, Mode1MissingDefinitionStartsNoRun) {
  const fs::path input = Put("a.txt", "A\t1\r\n");
  const RunResult r = RunMode1(env, PathArg(in / "nodef.csv"), PathArg(input));
  EXPECT_EQ(
      r.messages,
      (std::vector<Message>{{MsgKind::Warning, NoDefinitionText() + T("\n変更定義ファイル：") +
                                                   PathArg(in / "nodef.csv")}}));
  EXPECT_TRUE(ListFiles(env.programDir).empty());
}

}  // namespace
}  // namespace tavo::replace

namespace tavo::replace {
namespace {

// Records other than IR and RE are copied as they stand: quotes, blanks,
// 1A and empty records too, also where the run takes its shortcut.
TEST(ReplaceMode2Records, OtherRecordsAreCopiedAsTheyStand) {
  // Characters for lines that each start with H, so none is an IR or RE record: letters, a digit,
  // comma, quote, blanks, tab, 1A and the full-width space.
  const char16_t alphabet[] = {u'H', u'O', u'1', u',', u'"', u' ', u'\t', u'\x1a', u'\u3000'};
  std::uint32_t seed = 777;
  // Seed records: the IR record with payer 2 that names the output X_2R.UKE, an empty record, a
  // lone comma, a bare HO and a pair of quotes.
  std::vector<Text> lines = {u"IR,2", u"", u",", u"HO", u"\"\""};
  for (int i = 0; i < 2000; ++i) {
    Text line = u"H";
    // A fixed linear congruential sequence keeps the 2000 lines the same on every run; the high
    // bits after the shift pick the length, 0 to 9, and each character.
    seed = seed * 1103515245u + 12345u;
    const int len = static_cast<int>((seed >> 16) % 10);
    for (int j = 0; j < len; ++j) {
      seed = seed * 1103515245u + 12345u;
      line.push_back(alphabet[(seed >> 16) % 9]);
    }
    lines.push_back(line);
  }
  std::string input;
  // The input is built as UTF-8 and converted with Sjis before writing; the expected output is the
  // same text converted the same way.
  for (const Text& line : lines) input += ToUtf8(line) + "\r\n";
  const std::string expected = input;
  TempDir root;
  const Env env = test::MakeEnv(root.path());
  WriteBytes(root / "X.UKE", Sjis(input));
  // With an empty map no chart number can match, so the output must equal the input byte for byte.
  const RunResult r = ReplaceInReceiptFile(env, PathText(root / "X.UKE"), NumberMap{});
  ASSERT_TRUE(r.wrote());
  EXPECT_EQ(ReadBytes(env.programDir / "X_2R.UKE"), Sjis(expected));
}

}  // namespace
}  // namespace tavo::replace

namespace tavo::replace {
namespace {

// Mode 2 takes the 社保 box's file and the 国保 box's file only when each is
// a receipt file of its kind in Shift_JIS; a file that is not is skipped with
// a warning naming it, and the other file still runs.
TEST_F(ReplaceRun, Mode2TestsTheKindAndEncodingOfEachFile) {
  const fs::path def = Put("def.csv", "1,9\r\n");
  const std::string shahoBytes = "IR,1\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n";
  const std::string kokuhoBytes = "IR,2\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12,1\r\n";
  struct Case {
    const char* what;
    std::string shaho;
    std::string kokuho;
    const char* warning;  // of the file refused
    const char* written;  // the one output
  };
  // Each case refuses exactly one file, either in the 社保 box or in the 国保 box, and the other
  // file's output is the only one written.
  const Case cases[] = {
      {"an outpatient file as the 社保 file", "A\t0000000001\tx\r\n", kokuhoBytes,
       "社保のレセ電データではありません。", "K_2R.UKE"},
      {"the 社保 file in the 国保 box", shahoBytes, shahoBytes,
       "国保のレセ電データではありません。", "S_1R.UKE"},
      {"a 国保 file with a UTF-8 mark", shahoBytes, "\xEF\xBB\xBF" + kokuhoBytes,
       "UTF-8（BOM付き） で保存されています。", "S_1R.UKE"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The program folder is emptied each round so the listing sees only this case's output.
    fs::remove_all(env.programDir);
    fs::create_directories(env.programDir);
    const fs::path shaho = Put("S.UKE", c.shaho);
    const fs::path kokuho = Put("K.UKE", c.kokuho);
    // Both results come back even when one file is refused, neither is stopped, and their messages
    // together hold the single warning.
    const auto results = RunMode2(env, PathArg(def), PathArg(shaho), PathArg(kokuho));
    ASSERT_EQ(results.size(), 2u);
    std::vector<Message> messages;
    for (const RunResult& r : results) {
      EXPECT_FALSE(r.stopped);
      messages.insert(messages.end(), r.messages.begin(), r.messages.end());
    }
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, MsgKind::Warning);
    EXPECT_NE(messages[0].text.find(T(c.warning)), Text::npos) << ToUtf8(messages[0].text);
    EXPECT_EQ(ListFiles(env.programDir), std::vector<std::string>{c.written});
  }
}

// A definition saved by Excel as "CSV UTF-8" has a byte-order mark: its first
// pair is read like every other. Saved as UTF-8 without a mark, it is
// refused: read as Shift_JIS its numbers would not match.
TEST_F(ReplaceRun, DefinitionWithAMarkLosesNoPairAndUtf8WithoutOneIsRefused) {
  const std::string pairs = "旧番号,新番号\r\n1,9\r\n2,8\r\n";
  for (const bool padded : {false, true}) {
    NumberMap map;
    RunResult r;
    // No caption row here: with the mark skipped, the first pair 1,9 loads like the second.
    const fs::path marked = Put("marked.csv",
                                "\xEF\xBB\xBF"
                                "1,9\r\n2,8\r\n");
    EXPECT_TRUE(padded ? CsvSet(PathArg(marked), map, r) : CsvSet2(PathArg(marked), map, r));
    EXPECT_TRUE(r.messages.empty());
    EXPECT_TRUE(map.Find(padded ? u"0000000001" : u"1").has_value());
    EXPECT_TRUE(map.Find(padded ? u"0000000002" : u"2").has_value());

    // The same pairs after a caption row, UTF-8 without a mark: the load returns false with one
    // warning, and the map the marked load filled is left empty.
    const fs::path utf8 = Put("utf8.csv", pairs);
    EXPECT_FALSE(padded ? CsvSet(PathArg(utf8), map, r) : CsvSet2(PathArg(utf8), map, r));
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MsgKind::Warning);
    EXPECT_NE(r.messages[0].text.find(T(" は UTF-8 で保存されています。")), Text::npos);
    EXPECT_EQ(map.size(), 0u);
  }
}

}  // namespace
}  // namespace tavo::replace
