// The frame every run goes through: the checks of its inputs in their order
// (there, kind, encoding), the refusal of an output that would replace an
// input, the work only after every check, and its outputs put in place
// together or not at all.
#include "core/run_frame.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/files.h"
#include "support/test_util.h"

namespace tavo {
namespace {

using test::ReadBytes;
using test::Sjis;
using test::TempDir;
using test::WriteBytes;

// Builds a required input that is read as Shift_JIS unless told otherwise. The refusal texts
// checked below quote its label and "what" strings, so changing either string breaks those
// expectations.
RunInput FrameInput(const fs::path& path, InputReading reading = InputReading::kShiftJis) {
  RunInput in;
  in.path = PathText(path);
  in.label = T("社保のファイル");
  in.what = T("レセ電データ");
  in.reading = reading;
  return in;
}

// One run with `in` and an output "out.txt": the messages, and whether the
// work ran.
struct FrameOutcome {
  RunResult result;
  // Set only inside the work lambda, so it stays false whenever a check refuses the run before the
  // work starts.
  bool worked = false;
};
// Each call makes a new frame and result, so nothing carries over between cases. The work opens
// dir/out.txt and writes one line. A passing case therefore leaves out.txt listed in
// result.written, and a refused case leaves no out.txt at all.
FrameOutcome RunFrameWith(const TempDir& dir, RunInput in) {
  FrameOutcome o;
  RunFrame frame(o.result, T("テスト"), Text());
  frame.Reads(std::move(in));
  frame.Run([&] {
    o.worked = true;
    OutputStream& out = frame.Writes(dir / "out.txt", T("out.txt"));
    out.Append("done\r\n");
  });
  return o;
}

// The checks run in a fixed order. The "wrong kind" case uses UTF-8 bytes read as Shift_JIS, and
// it expects only the kind warning, which shows the kind check runs before the encoding check.
// Every refused case gives exactly one warning, does not set stopped, and never reaches the work.
TEST(RunFrame, EachInputCheckInItsOrderAndNothingWrittenOnARefusal) {
  TempDir dir;
  const std::string sjis = Sjis("IR,1,山田\r\n");
  const std::string utf8 = "IR,1,山田太郎\r\n";  // UTF-8, as this source is
  struct Case {
    const char* what;
    std::string bytes;  // none: the file is not there
    InputReading reading;
    bool kindOk;
    const char* warning;  // a piece of the warning, or nothing
  };
  const Case cases[] = {
      {"missing", "", InputReading::kShiftJis, true, "ファイルがありません。\n社保のファイル："},
      {"wrong kind before wrong encoding", utf8, InputReading::kShiftJis, false, "種類が違います"},
      {"UTF-8 read as Shift_JIS", utf8, InputReading::kShiftJis, true,
       " は UTF-8 で保存されています。レセ電データは Shift_JIS です。"},
      {"UTF-8 mark read as Shift_JIS", "\xEF\xBB\xBF" + sjis, InputReading::kShiftJis, true,
       "UTF-8（BOM付き）"},
      {"UTF-16 read as Shift_JIS", std::string("\xFF\xFEI\0R\0", 6), InputReading::kShiftJis, true,
       "UTF-16"},
      {"binary", std::string("IR,1\0\0", 6), InputReading::kShiftJis, true,
       " はテキストファイルではありません。レセ電データを選んでください。"},
      {"UTF-8 loaded as text without a mark", utf8, InputReading::kText, true,
       "Shift_JIS で保存し直してください"},
      {"UTF-32 loaded as text", std::string("\xFF\xFE\0\0I\0\0\0", 8), InputReading::kText, true,
       "UTF-32"},
      {"Shift_JIS", sjis, InputReading::kShiftJis, true, nullptr},
      {"UTF-8 mark loaded as text", "\xEF\xBB\xBF" + utf8, InputReading::kText, true, nullptr},
      {"UTF-16 mark loaded as text", std::string("\xFF\xFEI\0R\0", 6), InputReading::kText, true,
       nullptr},
      {"UTF-8 read as UTF-8", utf8, InputReading::kUtf8, true, nullptr},
  };
  for (const Case& c : cases) {
    const fs::path in = dir / "in.UKE";
    // Both files are removed before every case. Otherwise an input or output left by the previous
    // case could wrongly pass the missing-file check or the out.txt-absent check.
    fs::remove(in);
    fs::remove(dir / "out.txt");
    // An empty byte string means the input is not written at all, which gives the missing-file
    // case.
    if (!c.bytes.empty()) WriteBytes(in, c.bytes);
    RunInput input = FrameInput(in, c.reading);
    // The lambda captures the current case by reference, which is valid because the frame runs
    // within this loop iteration. The lambda warns and returns false only for the case marked as
    // the wrong kind.
    input.kind = [&](const fs::path&, RunResult& r) {
      if (!c.kindOk) r.Warn(T("種類が違います"));
      return c.kindOk;
    };
    const FrameOutcome o = RunFrameWith(dir, input);
    // A null warning marks an input that passes every check.
    if (c.warning == nullptr) {
      EXPECT_TRUE(o.worked) << c.what;
      EXPECT_TRUE(o.result.messages.empty()) << c.what;
      EXPECT_EQ(o.result.written, std::vector<fs::path>{dir / "out.txt"}) << c.what;
      continue;
    }
    EXPECT_FALSE(o.worked) << c.what;
    ASSERT_EQ(o.result.messages.size(), 1u) << c.what;
    EXPECT_EQ(o.result.messages[0].kind, MsgKind::Warning) << c.what;
    EXPECT_NE(o.result.messages[0].text.find(T(c.warning)), Text::npos)
        << c.what << ": " << ToUtf8(o.result.messages[0].text);
    // A refused input is reported as a warning, not a stop, unlike a failure inside the work,
    // where stopped is true.
    EXPECT_FALSE(o.result.stopped) << c.what;
    EXPECT_FALSE(fs::exists(dir / "out.txt")) << c.what;
  }
}

// The input is named as the output in two ways: as the Writes target (named) or later through Name
// (not named). In both cases control never reaches the line after the refusing call, nothing is
// written, and one warning is given.
TEST(RunFrame, AnOutputThatWouldReplaceAnInputIsRefusedAndTheInputKept) {
  TempDir dir;
  const fs::path in = dir / "in.txt";
  WriteBytes(in, "IR,1\r\n");
  for (const bool named : {true, false}) {
    RunResult result;
    RunFrame frame(result, T("テスト"), Text());
    frame.Reads(FrameInput(in));
    bool afterRefusal = false;
    frame.Run([&] {
      // The unnamed case begins under dir/tmp with an empty display name. The file listing
      // afterwards shows that this file never appears either.
      OutputStream& out = frame.Writes(named ? in : dir / "tmp", named ? T("in.txt") : Text());
      out.Append("replaced\r\n");
      if (!named) frame.Name(out, in, T("in.txt"));
      afterRefusal = true;
    });
    EXPECT_FALSE(afterRefusal);
    EXPECT_TRUE(result.written.empty());
    ASSERT_EQ(result.messages.size(), 1u);
    EXPECT_EQ(result.messages[0].kind, MsgKind::Warning);
    EXPECT_EQ(ReadBytes(in), "IR,1\r\n");
    EXPECT_EQ(test::ListFiles(dir.path()), std::vector<std::string>{"in.txt"});
  }
}

// The work opens two outputs and then fails. Neither output is put in place, and the result is
// marked as stopped, so the outputs land together or not at all.
TEST(RunFrame, AFailureInTheWorkLeavesNoOutputAndEndsTheClick) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "IR,1\r\n");
  RunResult result;
  RunFrame frame(result, T("テスト"), Text());
  frame.Reads(FrameInput(dir / "in.txt"));
  frame.Run([&] {
    frame.Writes(dir / "a.txt", T("a.txt")).Append("a\r\n");
    frame.Writes(dir / "b.txt", T("b.txt")).Append("b\r\n");
    ThrowIndexError(13);
  });
  EXPECT_TRUE(result.stopped);
  EXPECT_TRUE(result.written.empty());
  EXPECT_EQ(test::ListFiles(dir.path()), std::vector<std::string>{"in.txt"});
}

// The optional input has an empty path. It raises no warning and is left out of result.inputs.
// Outputs are listed in the order of their Writes calls, and the late-named one appears under its
// final name; late.tmp is never left behind.
TEST(RunFrame, BothOutputsInPlaceAndListedWithTheInputs) {
  TempDir dir;
  WriteBytes(dir / "in.txt", "IR,1\r\n");
  RunResult result;
  RunFrame frame(result, T("テスト"), T("設定"));
  frame.Reads(FrameInput(dir / "in.txt"));
  RunInput optional = FrameInput(dir / "none");
  optional.path.clear();
  optional.optional = true;
  frame.Reads(optional);
  frame.Run([&] {
    frame.Writes(dir / "a.txt", T("a.txt")).Append("a\r\n");
    OutputStream& late = frame.Writes(dir / "late.tmp", Text());
    late.Append("b\r\n");
    frame.Name(late, dir / "b.txt", T("b.txt"));
  });
  EXPECT_TRUE(result.messages.empty());
  EXPECT_EQ(result.written, (std::vector<fs::path>{dir / "a.txt", dir / "b.txt"}));
  EXPECT_EQ(result.inputs, std::vector<fs::path>{dir / "in.txt"});
  EXPECT_EQ(ReadBytes(dir / "b.txt"), "b\r\n");
  EXPECT_EQ(test::ListFiles(dir.path()), (std::vector<std::string>{"a.txt", "b.txt", "in.txt"}));
}

}  // namespace
}  // namespace tavo
