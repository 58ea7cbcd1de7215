// The output of a streamed run: the same bytes as writing them in place,
// whatever the blocks' bounds; a failed write told where it belongs; nothing
// in place, and an earlier output untouched, unless the run commits.
#include "core/output_stream.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/errors.h"
#include "core/fault.h"
#include "core/files.h"
#include "support/test_util.h"

namespace tavo {
namespace {

using test::ListFiles;
using test::ReadBytes;
using test::TempDir;
using test::WriteBytes;

constexpr std::size_t kBlock = OutputStream::kBlock;

std::string Pattern(std::size_t size, unsigned seed) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) {
    bytes[i] = static_cast<char>((i * 131 + seed * 7 + i / 977) & 0xFF);
  }
  return bytes;
}

// How a piece goes into the stream.
enum class Way { kAppend, kRoom, kPut };

// Appends the pieces one after another, each followed by Filled(), the way
// a run's hot loop does.
void Feed(OutputStream& out, const std::vector<std::string>& pieces, Way way) {
  for (const std::string& piece : pieces) {
    switch (way) {
      case Way::kAppend:
        out.Append(piece);
        continue;
      case Way::kRoom: {
        // More room asked for than filled, as a line's bound is.
        char* at = out.block().Room(piece.size() + 32);
        std::copy(piece.begin(), piece.end(), at);
        out.block().Grow(piece.size());
        break;
      }
      case Way::kPut:
        for (char c : piece) out.block().Put(c);
        break;
    }
    out.Filled();
  }
}

// Pieces of `size` bytes (the last shorter) that make `total` bytes.
std::vector<std::string> Pieces(std::size_t total, std::size_t size, unsigned seed) {
  const std::string all = Pattern(total, seed);
  std::vector<std::string> pieces;
  for (std::size_t at = 0; at < total; at += size) pieces.push_back(all.substr(at, size));
  return pieces;
}

std::string Joined(const std::vector<std::string>& pieces) {
  std::string all;
  for (const std::string& p : pieces) all += p;
  return all;
}

TEST(OutputStream, WritesTheBytesExactlyAcrossBlockBounds) {
  struct Case {
    std::size_t total;
    std::size_t piece;
    Way way;
  } cases[] = {
      {0, 1, Way::kAppend},
      {1, 1, Way::kAppend},
      {kBlock - 1, 100, Way::kAppend},
      {kBlock, 100, Way::kAppend},      // the last piece fills the block exactly
      {kBlock + 1, 100, Way::kAppend},  // one byte in the second block
      {3 * kBlock + 17, 4093, Way::kRoom},
      {2 * kBlock + 5, 77, Way::kPut},
      {kBlock * 5 / 2, kBlock + 3, Way::kAppend},  // pieces longer than a block
      {kBlock * 3, 3 * kBlock, Way::kRoom},        // one piece of three blocks
  };
  TempDir dir;
  WriteBytes(dir / "out.bin", "earlier");
  unsigned seed = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " bytes in pieces of " << c.piece << ", way "
                                    << static_cast<int>(c.way));
    const std::vector<std::string> pieces = Pieces(c.total, c.piece, ++seed);
    {
      OutputStream out(dir / "out.bin");
      out.Run([&] { Feed(out, pieces, c.way); });
      out.Commit();
    }
    EXPECT_EQ(ReadBytes(dir / "out.bin"), Joined(pieces));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out.bin"});
  }
}

// Close writes everything out before a Commit that only renames; under
// kAtCommit the bytes are the same.
TEST(OutputStream, CloseThenCommitAndKeptErrorsWriteTheSameBytes) {
  TempDir dir;
  const std::vector<std::string> pieces = Pieces(2 * kBlock + 999, 1000, 9);
  for (const OutputStream::Errors errors :
       {OutputStream::Errors::kAtOnce, OutputStream::Errors::kAtCommit}) {
    fs::remove(dir / "out.bin");
    OutputStream out(dir / "out.bin", errors);
    Feed(out, pieces, Way::kAppend);
    out.Close();
    EXPECT_FALSE(fs::exists(dir / "out.bin"));
    out.Commit();
    EXPECT_EQ(ReadBytes(dir / "out.bin"), Joined(pieces));
  }
}

// The name known only at the end: the file is put in place under it, and
// nothing ever appears under the name it was begun under.
TEST(OutputStream, TheLateNameIsTheOnlyFileMade) {
  TempDir dir;
  const std::vector<std::string> pieces = Pieces(kBlock + 10, 512, 4);
  for (const OutputStream::Errors errors :
       {OutputStream::Errors::kAtOnce, OutputStream::Errors::kAtCommit}) {
    OutputStream out(dir / "provisional.uke", errors);
    Feed(out, pieces, Way::kAppend);
    EXPECT_FALSE(fs::exists(dir / "provisional.uke"));
    out.CommitAs(dir / "late.uke");
    EXPECT_EQ(ReadBytes(dir / "late.uke"), Joined(pieces));
    EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"late.uke"});
  }
  // A folder in which no file can be made is told under the late name.
  fault::ArmAt(FileOp::kOpen, 1, std::vector<FileCause>(8, FileCause::kAccessDenied));
  OutputStream out(dir / "provisional.uke");
  fault::Disarm();
  Feed(out, pieces, Way::kAppend);
  try {
    out.CommitAs(dir / "named.uke");
    ADD_FAILURE() << "no error";
  } catch (const OpError& e) {
    EXPECT_NE(e.text().find(u"named.uke"), Text::npos);
    EXPECT_EQ(e.text().find(u"provisional"), Text::npos);
  }
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"late.uke"});
}

// Left without a commit (a run that stopped, or refused to write) at any
// point, the stream leaves no file and no temporary one, and an earlier
// output stays as it was.
TEST(OutputStream, NothingIsLeftWithoutACommit) {
  const std::vector<std::string> pieces = Pieces(3 * kBlock + 5, 3000, 5);
  for (std::size_t stop : {std::size_t{0}, std::size_t{1}, pieces.size() / 2, pieces.size()}) {
    for (bool closed : {false, true}) {
      SCOPED_TRACE(testing::Message() << "stopped after " << stop << " pieces, closed " << closed);
      TempDir dir;
      WriteBytes(dir / "out.bin", "earlier");
      {
        OutputStream out(dir / "out.bin");
        Feed(out, {pieces.begin(), pieces.begin() + static_cast<std::ptrdiff_t>(stop)},
             Way::kAppend);
        if (closed) out.Close();
      }
      EXPECT_EQ(ReadBytes(dir / "out.bin"), "earlier");
      EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out.bin"});
    }
  }
}

// A stream that writes nowhere takes every byte and makes no file; it is
// never put in place.
TEST(OutputStream, ADiscardingStreamMakesNoFile) {
  TempDir dir;
  fault::Arm(1);
  {
    OutputStream out;
    out.Run([&] { Feed(out, Pieces(2 * kBlock + 1, 700, 6), Way::kRoom); });
    EXPECT_THROW(out.Commit(), std::logic_error);
  }
  EXPECT_FALSE(fault::Fired());  // no file operation at all
  fault::Disarm();
  EXPECT_TRUE(ListFiles(dir.path()).empty());
}

// The k-th file operation fails, for every k: the open (retried under
// another name), a write on the second thread, the flush, the rename. Under
// kAtOnce the failed write of a block is thrown by the next hand-over or by
// the commit; under kAtCommit only by the commit, after every piece was
// taken. Either way the target is never put in place and the earlier one
// stays.
TEST(OutputStream, AFailedOperationIsToldAndLeavesNothing) {
  const std::vector<std::string> pieces = Pieces(4 * kBlock + 5, 5000, 7);
  for (const OutputStream::Errors errors :
       {OutputStream::Errors::kAtOnce, OutputStream::Errors::kAtCommit}) {
    const bool atOnce = errors == OutputStream::Errors::kAtOnce;
    std::size_t writeFaults = 0;
    std::uint64_t k = 1;
    for (;; ++k) {
      SCOPED_TRACE(testing::Message() << "kAtOnce " << atOnce << ", fault " << k);
      TempDir dir;
      WriteBytes(dir / "out.bin", "earlier");
      fault::Arm(k);
      std::size_t fed = 0;  // pieces taken before the error
      bool threw = false;
      try {
        OutputStream out(dir / "out.bin", errors);
        for (const std::string& piece : pieces) {
          out.Append(piece);
          ++fed;
        }
        out.Commit();
      } catch (const OpError& e) {
        threw = true;
        EXPECT_NE(e.text().find(u"out.bin"), Text::npos);
      }
      const bool fired = fault::Fired();
      const FileOp op = fault::FiredOp();
      fault::Disarm();
      ASSERT_TRUE(fired || !threw);
      if (!fired) {
        EXPECT_EQ(ReadBytes(dir / "out.bin"), Joined(pieces));
        break;
      }
      if (!threw) {
        // A failed open is retried under another name.
        EXPECT_EQ(op, FileOp::kOpen);
        EXPECT_EQ(ReadBytes(dir / "out.bin"), Joined(pieces));
        continue;
      }
      EXPECT_EQ(ReadBytes(dir / "out.bin"), "earlier") << FileOpName(op);
      EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"out.bin"});
      if (op == FileOp::kWrite) {
        ++writeFaults;
        // The block written on the second thread fails; the one after it is
        // still being filled when that is known (kAtOnce), or every piece is
        // taken (kAtCommit).
        if (atOnce && fed < pieces.size()) {
          EXPECT_LE(fed * 5000, k * kBlock + 5000);
        }
        if (!atOnce) {
          EXPECT_EQ(fed, pieces.size());
        }
      }
    }
    EXPECT_GE(writeFaults, 4u);  // every block's write failed in turn
    EXPECT_GE(k, 7u);            // and the open, the flush and the rename
  }
}

// Whatever stops the loop that fills the blocks, the failed write of a block
// already handed over is told instead: written in place, it would have
// stopped the run first.
TEST(OutputStream, AnEarlierBlocksWriteErrorComesBeforeWhatStopsTheRun) {
  TempDir dir;
  fault::ArmAt(FileOp::kWrite, 1, {FileCause::kDevice});
  bool threwWriteError = false;
  try {
    OutputStream out(dir / "out.bin");
    out.Run([&] {
      out.block().Append(Pattern(kBlock, 1));
      out.Filled();  // handed over; its write fails on the second thread
      throw std::runtime_error("a faulty line");
    });
  } catch (const OpError& e) {
    threwWriteError = true;
    EXPECT_NE(e.text().find(u"out.bin"), Text::npos);
  } catch (const std::runtime_error&) {
  }
  fault::Disarm();
  EXPECT_TRUE(threwWriteError);
  EXPECT_TRUE(ListFiles(dir.path()).empty());

  // Kept for the commit, the error lets the loop's own error through.
  fault::ArmAt(FileOp::kWrite, 1, {FileCause::kDevice});
  bool threwLineError = false;
  try {
    OutputStream out(dir / "out.bin", OutputStream::Errors::kAtCommit);
    out.Run([&] {
      out.Append(Pattern(kBlock, 1));
      out.Wait();  // the write has failed by now
      out.Append(Pattern(kBlock, 2));
      throw std::runtime_error("a faulty line");
    });
  } catch (const std::runtime_error& e) {
    threwLineError = dynamic_cast<const OpError*>(&e) == nullptr;
  }
  fault::Disarm();
  EXPECT_TRUE(threwLineError);
  EXPECT_TRUE(ListFiles(dir.path()).empty());
}

// A target that may not be replaced is refused with nothing written: a
// folder of its name, and (where the system marks files so) a read-only file.
TEST(OutputStream, ATargetThatMayNotBeReplacedIsRefused) {
  TempDir dir;
  fs::create_directory(dir / "folder.csv");
  EXPECT_THROW({ OutputStream out(dir / "folder.csv"); }, OpError);
  {
    OutputStream late(dir / "out.csv");
    late.Append("rows\r\n");
    EXPECT_THROW(late.CommitAs(dir / "folder.csv"), OpError);
  }
  EXPECT_EQ(ListFiles(dir.path()), std::vector<std::string>{"folder.csv"});
  EXPECT_TRUE(fs::is_directory(dir / "folder.csv"));
#ifdef _WIN32
  WriteBytes(dir / "kept.csv", "earlier");
  fs::permissions(dir / "kept.csv",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  ASSERT_TRUE(IsReadOnlyFile(dir / "kept.csv"));
  {
    OutputStream out(dir / "kept.csv");
    out.Append(Pattern(kBlock + 1, 3));
    try {
      out.Commit();
      ADD_FAILURE() << "replaced a read-only file";
    } catch (const OpError& e) {
      ASSERT_TRUE(e.error().has_value());
      EXPECT_EQ(e.error()->cause, FileCause::kReadOnly);
    }
  }
  EXPECT_EQ(ReadBytes(dir / "kept.csv"), "earlier");
  EXPECT_EQ(ListFiles(dir.path()), (std::vector<std::string>{"folder.csv", "kept.csv"}));
  fs::permissions(dir / "kept.csv", fs::perms::owner_all);
#endif
}

TEST(OutputBlock, KeepsItsBytesAsItGrows) {
  OutputBlock block;
  std::string expected;
  for (std::size_t n : {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4097},
                        std::size_t{100000}, std::size_t{3}}) {
    const std::string bytes = Pattern(n, static_cast<unsigned>(n));
    block.Append(bytes);
    expected += bytes;
    char* at = block.Room(n + 64);
    std::copy(bytes.begin(), bytes.end(), at);
    block.Grow(n);
    expected += bytes;
    block.Put('\n');
    expected += '\n';
    ASSERT_EQ(block.view(), expected) << n;
  }
  // A line written into its room, not yet kept, moves with a room that grows.
  const std::string line = Pattern(5000, 11);
  char* at = block.Room(line.size());
  std::copy(line.begin(), line.end(), at);
  at = block.Room(100 * line.size());
  EXPECT_EQ(std::string(at, line.size()), line);
  block.Grow(line.size());
  expected += line;
  ASSERT_EQ(block.view(), expected);
  OutputBlock other;
  other.Append("x");
  block.swap(other);
  EXPECT_EQ(block.view(), "x");
  EXPECT_EQ(other.view(), expected);
  other.clear();
  EXPECT_TRUE(other.empty());
}

}  // namespace
}  // namespace tavo
