// Whole branch-removal runs: output bytes, names, hand-over and stops.
#include <gtest/gtest.h>

#include "core/cp932.h"
#include "core/errors.h"
#include "core/files.h"
#include "receipt/receipt_ops.h"
#include "receipt_test_util.h"
#include "support/test_util.h"

namespace tavo::receipt {
namespace {

using test::Fixture;
using test::ListFiles;
using test::ReadBytes;
using test::Sjis;

// Output name of a 社保 file whose claim month is 202604; the tests expect names of the shape "(" +
// month + "提出_" + kind + ")RECEIPTC.uke".
constexpr char kShahoName[] = "(202604提出_社保)RECEIPTC.uke";

// An RE record of 38 fields with the given name (field 5) and number (field 14).
std::string Re(const std::string& no, const std::string& name, const std::string& number) {
  // Fields 1 to 7 are RE, the record number, 1112, 202604, the name, 1 and 19800101; the seven
  // commas after the birth date leave fields 8 to 13 empty, so the number lands in field 14.
  std::string line = "RE," + no + ",1112,202604," + name + ",1,19800101,,,,,,," + number;
  // Adds 24 empty fields, 15 to 38, so every record built here has exactly 38 fields.
  for (int i = 14; i < 38; ++i) line += ",";
  return line;
}

// Fixture whose base supplies env_, dir_, Input (writes bytes to an input file and returns its
// path) and Out (a path in the program folder).
class BranchRemoval : public test::ReceiptRunTest {};

// Empty options mean mode 0: cut at the separators. A 社保 result fills only firstOutput of the
// confirmation, and the program folder holds the one new file.
TEST_F(BranchRemoval, RealisticFileMode0) {
  const RunResult r = RemoveBranchNumbers(env_, Input(Fixture("receipt/shaho.UKE")), {});
  ASSERT_TRUE(r.messages.empty());
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(ReadBytes(Out(kShahoName)), Fixture("receipt/shaho_branch_mode0.expected"));
  EXPECT_EQ(ListFiles(env_.programDir), std::vector<std::string>{kShahoName});
  ASSERT_EQ(r.written.size(), 1u);
  EXPECT_EQ(r.written[0], Out(kShahoName));
  EXPECT_EQ(ToUtf8(r.confirmation.message), "社保の枝番除去ファイルが作成されました");
  EXPECT_EQ(ToUtf8(r.confirmation.firstOutput), kShahoName);
  EXPECT_TRUE(r.confirmation.secondOutput.empty());
}

// The IR kind field is "2 " with a blank and the month is " 202605 ", yet the name reads 202605
// and 国保, so both fields are trimmed before use; a 国保 output goes to secondOutput, not
// firstOutput.
TEST_F(BranchRemoval, KokuhoFileIsNamedAndHandedOverAsKokuho) {
  const std::string in =
      Sjis("IR,2 ,13,1,1234567,,医院, 202605 ,00,03\r\n" + Re("1", "国保", "55-2") + "\r\n");
  const RunResult r = RemoveBranchNumbers(env_, Input(in), {});
  const std::string name = "(202605提出_国保)RECEIPTC.uke";
  EXPECT_EQ(ReadBytes(Out(name)),
            Sjis("IR,2 ,13,1,1234567,,医院, 202605 ,00,03\r\n" + Re("1", "国保", "55") + "\r\n"));
  EXPECT_EQ(ToUtf8(r.confirmation.secondOutput), name);
  EXPECT_TRUE(r.confirmation.firstOutput.empty());
}

TEST_F(BranchRemoval, LineBytesPassThrough) {
  // LF-only ends, a lone CR, quotes in an untouched record, bytes that are not
  // Shift_JIS (lone 80, lead 81 before a comma, FD), a tab and quotes in an RE
  // record, no line end on the last line before the final 1A byte.
  const std::string in =
      "IR,1,13,1,1,,x,202604,00,0\n"
      "SY,a\rb,\"q,\"\x80\xFD\n"
      "CO,\x81,\x82\xA0\r\n" +
      Re("1", "\x80\x81\t\"x\"", "\"77-1\"") + "\r\n" + Re("2", "a", "\x80\x81-9") + "\r\n" +
      "GO,1\x1A" + "GO,2\r\n";
  RemoveBranchNumbers(env_, Input(in), {});
  // The expected output shows that line ends become CRLF, a lone CR is dropped, records that are
  // not RE keep their bytes, and an RE record is rebuilt: its name loses the inner quotes and is
  // quoted whole, and "77-1" becomes 77. Everything from the 1A byte on is dropped, and GO,1 gains
  // a CRLF.
  const std::string expected =
      "IR,1,13,1,1,,x,202604,00,0\r\n"
      "SY,ab,\"q,\"\x80\xFD\r\n"
      "CO,\x81,\x82\xA0\r\n" +
      Re("1", "\"\x80\x81\tx\"", "77") + "\r\n" + Re("2", "a", "\x80\x81") + "\r\n" + "GO,1\r\n";
  EXPECT_EQ(ReadBytes(Out("(202604提出_社保)RECEIPTC.uke")), expected);
}

// Without an IR record the claim month is empty and the kind falls back to 社保, giving "(提出_社保)".
TEST_F(BranchRemoval, NoIrRecordGivesAnEmptyClaimMonth) {
  const RunResult r = RemoveBranchNumbers(env_, Input(Re("1", "a", "1-1") + "\r\n"), {});
  EXPECT_EQ(ReadBytes(Out("(提出_社保)RECEIPTC.uke")), Re("1", "a", "1") + "\r\n");
  EXPECT_EQ(ToUtf8(r.confirmation.firstOutput), "(提出_社保)RECEIPTC.uke");
}

// A single IR record with kind 2 makes the whole file 国保, and the month comes from the last IR
// (202604, not 202603); with no RE records the bytes pass through unchanged.
TEST_F(BranchRemoval, SeveralIrRecordsAnyKokuhoAndTheLastMonth) {
  const std::string in = "IR,2,13,1,1,,x,202603,00,0\r\nIR,1,13,1,1,,x,202604,00,0\r\n";
  const RunResult r = RemoveBranchNumbers(env_, Input(in), {});
  EXPECT_EQ(ReadBytes(Out("(202604提出_国保)RECEIPTC.uke")), in);
  EXPECT_EQ(ToUtf8(r.confirmation.secondOutput), "(202604提出_国保)RECEIPTC.uke");
}

// An empty file yields one message and no output file.
TEST_F(BranchRemoval, EmptyFileIsNoReceiptFile) {
  const RunResult r = RemoveBranchNumbers(env_, Input(""), {});
  EXPECT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(ListFiles(env_.programDir), std::vector<std::string>{});
}

// Mode 1 trims the position texts " 3 " and "6" and the number " 0012345678 "; positions 3 to 6 of
// "0012345678" are 1, 2, 3, 4, giving "1234".
TEST_F(BranchRemoval, Mode1KeepsThePositions) {
  const std::string in = "IR,1,13,1,1,,x,202604,00,0\r\n" + Re("1", "a", " 0012345678 ") + "\r\n";
  RemoveBranchNumbers(env_, Input(in), {1, u" 3 ", u"6"});
  EXPECT_EQ(ReadBytes(Out(kShahoName)),
            "IR,1,13,1,1,,x,202604,00,0\r\n" + Re("1", "a", "1234") + "\r\n");
}

// Mode -1 changes no number but still rewrites each record: the field holding a blank gets quotes,
// and a quoted field without one loses them.
TEST_F(BranchRemoval, NoModeSelectedLeavesNumbersButRebuilds) {
  const std::string in = "RE,1,a b,\"c\",9-9\r\n";  // shorter than 14 fields: not read
  const RunResult r = RemoveBranchNumbers(env_, Input(in), {-1, u"", u""});
  EXPECT_FALSE(r.stopped);
  EXPECT_EQ(ReadBytes(Out("(提出_社保)RECEIPTC.uke")), "RE,1,\"a b\",c,9-9\r\n");
}

// Each case must warn before anything is done: no stop, no confirmation, and after all ten cases
// the program folder is still empty.
TEST_F(BranchRemoval, Mode1InputWarnings) {
  struct Case {
    const char16_t* from;
    const char16_t* to;
    const char* message;
  };
  const Case cases[] = {
      {u"", u"5", "値が空欄です"},
      {u"3", u"  ", "値が空欄です"},
      {u"abc", u"5", "正しい数字を入力して下さい"},
      {u"0", u"5", "正しい数字を入力して下さい"},
      {u"3", u"x", "正しい数字を入力して下さい"},
      {u"3", u"99999999999", "正しい数字を入力して下さい"},
      // Positions that keep no character would empty every patient number.
      {u"3", u"2", "正しい数字を入力して下さい"},
      {u"4", u"4", "正しい数字を入力して下さい"},
      {u"-1", u"5", "正しい数字を入力して下さい"},
      {u"3", u"-5", "正しい数字を入力して下さい"},
  };
  // One input file serves every case, since a warned run never writes or moves it.
  const auto file = Input(Fixture("receipt/shaho.UKE"));
  for (const auto& c : cases) {
    const RunResult r = RemoveBranchNumbers(env_, file, {1, c.from, c.to});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(ToUtf8(r.messages[0].text), c.message);
    EXPECT_FALSE(r.stopped);
    EXPECT_TRUE(r.confirmation.message.empty());
  }
  EXPECT_TRUE(ListFiles(env_.programDir).empty());
}

TEST_F(BranchRemoval, MissingFileWarns) {
  // The three cases are an empty path, a path that does not exist, and a folder; only the empty
  // path gives the short text without the path line.
  for (const Text& path : {Text(), T("/no/such/file.UKE"), PathText(dir_.path())}) {
    const RunResult r = RemoveBranchNumbers(env_, path, {});
    ASSERT_EQ(r.messages.size(), 1u);
    // The box and the path it holds are named: a drive or server that is not
    // there is seen at once.
    EXPECT_EQ(r.messages[0],
              (Message{MsgKind::Warning,
                       path.empty() ? T("ファイルがありません。")
                                    : T("ファイルがありません。\nレセ電データ：") + path}));
    EXPECT_FALSE(r.stopped);
  }
  EXPECT_TRUE(ListFiles(env_.programDir).empty());
}

TEST_F(BranchRemoval, ShortRecordStopsAndLeavesEarlierOutput) {
  struct Case {
    std::string input;
    const char* message;
    const char* line;  // of the short record, named after the index error
  };
  const Case cases[] = {
      {"IR,1,13,1,1,,x\r\n", "リストのインデックスが範囲を超えています (7)", "1"},
      {"IR,1\r\n", "リストのインデックスが範囲を超えています (7)", "1"},
      {"IR,1,13,1,1,,x,202604\r\n" + Re("1", "a", "1") + "\r\nRE,1,2,3,4,5,6,7,8,9,10,11,12\r\n",
       "リストのインデックスが範囲を超えています (13)", "3"},
  };
  // A file already at the output name must keep its bytes: a stopped run writes nothing and
  // reports no written file.
  test::WriteBytes(Out(kShahoName), "earlier");
  for (const auto& c : cases) {
    const Text path = Input(c.input);
    const RunResult r = RemoveBranchNumbers(env_, path, {});
    ASSERT_EQ(r.messages.size(), 1u);
    EXPECT_EQ(r.messages[0], (Message{MsgKind::Error, T(c.message) + T("\nファイル ") + path +
                                                          T(" の") + T(c.line) + T("行目")}));
    EXPECT_TRUE(r.stopped);
    EXPECT_TRUE(r.written.empty());
    EXPECT_TRUE(r.confirmation.message.empty());
    EXPECT_EQ(ListFiles(env_.programDir), std::vector<std::string>{kShahoName});
    EXPECT_EQ(ReadBytes(Out(kShahoName)), "earlier");
  }
}

// The program folder does not exist, so writing fails; the Error names the folder and the run
// counts as stopped.
TEST_F(BranchRemoval, UnwritableProgramFolderIsAnError) {
  env_.programDir = dir_ / "missing";
  const RunResult r = RemoveBranchNumbers(env_, Input(Fixture("receipt/shaho.UKE")), {});
  ASSERT_EQ(r.messages.size(), 1u);
  EXPECT_EQ(r.messages[0].kind, MsgKind::Error);
  EXPECT_NE(ToUtf8(r.messages[0].text).find("missing"), std::string::npos);
  EXPECT_TRUE(r.stopped);
  EXPECT_TRUE(r.written.empty());
}

// A claim month that holds separators, a drive colon or control bytes must not lead the output out
// of the program folder; each such character becomes "_" in the name.
TEST_F(BranchRemoval, HostileClaimMonthStaysInTheProgramFolder) {
  struct Case {
    const char* month;
    const char* name;
  };
  const Case cases[] = {
      {"../x", "(.._x提出_社保)RECEIPTC.uke"},
      {"C:\\x", "(C__x提出_社保)RECEIPTC.uke"},
      {"a/b", "(a_b提出_社保)RECEIPTC.uke"},
      {"a\tb\x01", "(a_b提出_社保)RECEIPTC.uke"},  // 01 at the end is trimmed
  };
  for (const auto& c : cases) {
    const RunResult r = RemoveBranchNumbers(
        env_, Input(std::string("IR,1,13,1,1,,x,") + c.month + ",00,0\r\n"), {});
    EXPECT_EQ(ToUtf8(r.confirmation.firstOutput), c.name);
    ASSERT_EQ(r.written.size(), 1u);
    EXPECT_EQ(r.written[0], Out(c.name));
    EXPECT_TRUE(FileExists(Out(c.name)));
  }
  // After all cases the top of dir_ holds only the fixture's own entries, so no case wrote a file
  // next to or above the program folder.
  EXPECT_EQ(ListFiles(dir_.path()),
            (std::vector<std::string>{"Downloads", "HDD_KX2", "in.UKE", "program"}));
}

TEST_F(BranchRemoval, CountsTheNumbersItChanged) {
  // Three RE records: one number with a branch, one plain, one quoted (the
  // general path) with a branch; and a record that is not RE.
  const std::string in =
      Sjis("IR,1,13,1,1,,x,202604,00,0\r\n" + Re("1", "a", "12-1") + "\r\n" + Re("2", "b", "34") +
           "\r\n" + Re("3", "c d", "56*2") + "\r\nHO,12-3\r\n");
  const RunResult r = RemoveBranchNumbers(env_, Input(in), {});
  // Three RE records are read and two numbers change: "34" has no separator, and the HO record is
  // neither counted nor changed.
  EXPECT_EQ(r.counts, std::vector<Text>{T("社保：RE 3件を読み、患者番号 2件を変更しました")});
  // Mode -1 on the same bytes still reads 3 RE records but changes 0 numbers.
  const RunResult none = RemoveBranchNumbers(env_, Input(in, "b.UKE"), {-1, u"", u""});
  ASSERT_EQ(none.counts.size(), 1u);
  EXPECT_EQ(none.counts[0], T("社保：RE 3件を読み、患者番号 0件を変更しました"));
  // Each run reports its operation name and the option text for mode 0.
  EXPECT_EQ(r.operation, T("枝番除去"));
  EXPECT_EQ(r.options, T("記号「-」「*」「/」より後を除去"));
}

// Kind Any takes 社保 and 国保 alike; Shaho refuses IR kind 2 and Kokuho refuses kind 1. A
// tab-separated file or an empty one is refused as no receipt data at all.
TEST_F(BranchRemoval, RefusesAFileThatIsNotOfTheExpectedKind) {
  struct Case {
    const char* bytes;
    ReceiptKind expected;
    const char* warning;  // empty: the run writes its file
  };
  const Case cases[] = {
      {"0000123\t1\t20240501\r\n", ReceiptKind::Any, "社保・国保のレセ電データではありません。"},
      {"", ReceiptKind::Any, "社保・国保のレセ電データではありません。"},
      {"IR,2,13,1,1,,x,202604,00,0\r\n", ReceiptKind::Shaho, "社保のレセ電データではありません。"},
      {"IR,1,13,1,1,,x,202604,00,0\r\n", ReceiptKind::Kokuho, "国保のレセ電データではありません。"},
      {"IR,2,13,1,1,,x,202604,00,0\r\n", ReceiptKind::Any, ""},
      {"IR,1,13,1,1,,x,202604,00,0\r\n", ReceiptKind::Shaho, ""},
  };
  for (const Case& c : cases) {
    // A fresh program folder for each case, so the empty listing checked below shows only what
    // this case did.
    test::TempDir program;
    env_.programDir = program.path();
    const Text file = Input(c.bytes);
    // Both operations run on the same file and must warn alike: the path, a newline, then the
    // warning.
    for (const RunResult& r : {RemoveBranchNumbers(env_, file, {}, nullptr, c.expected),
                               AnonymizeReceipt(env_, file, nullptr, c.expected)}) {
      if (*c.warning) {
        EXPECT_EQ(r.messages,
                  (std::vector<Message>{{MsgKind::Warning, file + u"\n" + T(c.warning)}}))
            << c.bytes;
        EXPECT_FALSE(r.wrote());
        EXPECT_TRUE(r.counts.empty());
      } else {
        EXPECT_TRUE(r.messages.empty()) << c.bytes;
        EXPECT_TRUE(r.wrote()) << c.bytes;
      }
    }
    if (*c.warning) {
      EXPECT_EQ(ListFiles(env_.programDir), std::vector<std::string>{}) << c.bytes;
    }
  }
}

}  // namespace
}  // namespace tavo::receipt

namespace tavo::receipt {
namespace {

using namespace std::string_literals;

class ReceiptInputs : public test::ReceiptRunTest {};

// A receipt file saved in another encoding, or no text, is refused before
// anything is written, with a warning that names the file and what it holds;
// a line without an end is refused with its line number. The runs of both
// receipt operations read their files alike.
TEST_F(ReceiptInputs, OtherEncodingsAndEndlessLinesAreRefusedAndNothingWritten) {
  // The fixture decoded from CP932 and saved again as UTF-8 and UTF-16, so the text is the same
  // and only the encoding differs.
  const std::string sjis = Fixture("receipt/shaho.UKE");
  const std::string utf8 = ToUtf8(Cp932Decode(sjis));
  // FF FE is the UTF-16 little-endian mark, and each unit is pushed low byte first to match it.
  std::string utf16 = "\xFF\xFE";
  for (char16_t c : Cp932Decode(sjis)) {
    utf16.push_back(static_cast<char>(c & 0xFF));
    utf16.push_back(static_cast<char>(c >> 8));
  }
  struct Case {
    const char* what;
    std::string bytes;
    const char* warning;
  };
  const Case cases[] = {
      {"UTF-8", utf8, " は UTF-8 で保存されています。レセ電データは Shift_JIS です。"},
      {"UTF-8 with a mark", "\xEF\xBB\xBF" + utf8, " は UTF-8（BOM付き） で保存されています。"},
      {"UTF-16 with a mark", utf16, " は UTF-16 で保存されています。"},
      {"binary", "IR,1,13\0\0\0"s, " はテキストファイルではありません。"},
      {"a line without end", sjis + std::string(3 << 20, 'x'), " の12行目が 1MB を超えている"},
  };
  for (const Case& c : cases) {
    const Text path = Input(c.bytes);
    // Both operations, expecting 社保, must refuse each case with one Warning that names the path
    // and writes nothing.
    for (int op = 0; op < 2; ++op) {
      const RunResult r = op == 0 ? RemoveBranchNumbers(env_, path, {}, nullptr, ReceiptKind::Shaho)
                                  : AnonymizeReceipt(env_, path, nullptr, ReceiptKind::Shaho);
      ASSERT_EQ(r.messages.size(), 1u) << c.what;
      EXPECT_EQ(r.messages[0].kind, MsgKind::Warning) << c.what;
      EXPECT_NE(r.messages[0].text.find(T(c.warning)), Text::npos)
          << c.what << ": " << ToUtf8(r.messages[0].text);
      EXPECT_NE(r.messages[0].text.find(path), Text::npos) << c.what;
      EXPECT_FALSE(r.stopped) << c.what;
      EXPECT_TRUE(r.written.empty()) << c.what;
      EXPECT_TRUE(r.confirmation.message.empty()) << c.what;
      EXPECT_TRUE(ListFiles(env_.programDir).empty()) << c.what;
    }
  }
}

// Mode 1 positions past the end of the patient numbers would send claims
// without them: refused, naming the positions and the count. Positions that
// only shorten the numbers still run.
TEST_F(ReceiptInputs, Mode1PositionsThatEmptyNumbersAreRefused) {
  // The IR has only 8 fields, enough for index 7, the claim month.
  const std::string ir = "IR,1,13,1,1,,x,202604\r\n";
  // The cut numbers are "12345" (5 characters) and "67" (2): positions 20 to 30 empty both,
  // positions 3 to 5 empty only "67", and positions 1 to 5 or 2 to 9 keep a character in each.
  const std::string in = ir + Re("1", "a", "12345-1") + "\r\n" + Re("2", "b", "67") + "\r\n";
  struct Case {
    const char16_t* from;
    const char16_t* to;
    const char* refusal;  // none: the run writes
  };
  const Case cases[] = {
      {u"20", u"30", "指定の位置（20～30番目）では、患者番号 2件が空欄になるため、作成しません。"},
      {u"3", u"5", "指定の位置（3～5番目）では、患者番号 1件が空欄になるため、作成しません。"},
      {u"1", u"5", nullptr},
      {u"2", u"9", nullptr},
  };
  for (const Case& c : cases) {
    // The program folder is emptied before each case, so the listing check sees only this case's
    // output.
    fs::remove_all(env_.programDir);
    fs::create_directories(env_.programDir);
    const RunResult r = RemoveBranchNumbers(env_, Input(in), {1, c.from, c.to});
    if (c.refusal == nullptr) {
      EXPECT_TRUE(r.messages.empty()) << ToUtf8(c.from);
      EXPECT_EQ(r.written.size(), 1u) << ToUtf8(c.from);
      continue;
    }
    ASSERT_EQ(r.messages.size(), 1u) << ToUtf8(c.from);
    EXPECT_EQ(r.messages[0].kind, MsgKind::Warning);
    EXPECT_NE(r.messages[0].text.find(T(c.refusal)), Text::npos) << ToUtf8(r.messages[0].text);
    EXPECT_TRUE(r.written.empty());
    EXPECT_TRUE(ListFiles(env_.programDir).empty());
  }
}

}  // namespace
}  // namespace tavo::receipt
