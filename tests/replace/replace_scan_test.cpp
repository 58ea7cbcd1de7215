// The input's lines of the replacement runs against the whole-file loading.
// (The scanners they use are tested in tests/core/scan_test.cpp.)
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "replace/input_lines.h"
#include "support/test_util.h"

namespace tavo::replace {
namespace {

using test::RandomBytes;

// The lines AnyEndLineReader gives the same file.
std::vector<std::string> ReferenceLines(const std::filesystem::path& file) {
  AnyEndLineReader reader(file);
  std::vector<std::string> lines;
  std::string_view line;
  while (reader.NextBytes(line)) lines.emplace_back(line);
  return lines;
}

// The lines, and that the ones read with the quote test are told rightly
// whether they hold a quote; their line ends joined back in, when `ends`.
std::vector<std::string> Lines(const std::filesystem::path& file, TextCoding& coding,
                               std::size_t marked, std::string* ends = nullptr) {
  InputLines reader(file);
  coding = reader.coding();
  std::vector<std::string> lines;
  std::string_view line;
  bool quoted = false;
  while (lines.size() % 2 == marked ? reader.Next(line, quoted) : reader.Next(line)) {
    if (lines.size() % 2 == marked && coding == TextCoding::kCp932) {
      EXPECT_EQ(quoted, line.find('"') != std::string_view::npos) << lines.size();
    }
    lines.emplace_back(line);
    if (ends) *ends += std::string(line) + std::string(reader.LineEnd());
  }
  return lines;
}

TEST(ReplaceInputLines, SameLinesAsTheWholeFileLoading) {
  test::TempDir dir;
  const std::filesystem::path file = dir / "in.txt";
  // Files around the 1 MiB read: a CR LF astride it, a CR or an LF just
  // before or after it, a line longer than the buffer; with and without
  // byte-order marks, empty, without a last line end.
  const std::size_t mib = std::size_t{1} << 20;
  std::vector<std::string> files = {"",
                                    "\n",
                                    "\r",
                                    "\r\n",
                                    "a",
                                    "a\r\rb\n\nc",
                                    "\x1a\r\n\x1a",
                                    "\xEF\xBB\xBF",
                                    "\xEF\xBB\xBF"
                                    "a\r\nb",
                                    std::string("\xFF\xFE"
                                                "a\0\r\0\n\0",
                                                8),
                                    std::string("\xFE\xFF\0a\0\r", 6)};
  for (const std::size_t at : {mib - 2, mib - 1, mib, mib + 1}) {
    for (const char* end : {"\r\n", "\r", "\n", "\n\r"}) {
      files.push_back(std::string(at, 'x') + end + "tail\r\n");
      std::string lines;
      while (lines.size() < at) lines += "0000012\t0001\r\n";
      files.push_back(lines.substr(0, at) + end + "y");
    }
  }
  files.push_back(std::string(mib + 1, 'z') + "\r\n" + std::string(mib, 'w'));
  std::mt19937 rng(2718);
  for (int round = 0; round < 200; ++round) {
    files.push_back(RandomBytes(rng, rng() % 400, "ab\r\n\r\n\x1a\x82\"\t\xFB"));
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    test::WriteBytes(file, files[i]);
    TextCoding coding{};
    const std::vector<std::string> reference = ReferenceLines(file);
    std::string joined;
    ASSERT_EQ(Lines(file, coding, 0, &joined), reference) << i;
    ASSERT_EQ(Lines(file, coding, 1), reference) << i;
    ASSERT_EQ(coding, AnyEndLineReader(file).coding()) << i;
    // The lines with their line ends are the file again (a file without a mark).
    if (coding == TextCoding::kCp932) {
      ASSERT_EQ(joined, files[i]) << i;
    }
  }
}

}  // namespace
}  // namespace tavo::replace
