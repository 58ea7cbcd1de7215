// The manual's table of messages keeps up with the program: every fixed text of
// a warning, error or information the run operations and the windows can show
// appears in docs/manual.md, and every Japanese text in the run operations is
// either such a message or listed here as something else (a file name part, a
// count line of the confirmation window, a column of the run history, ...), so
// that a new message cannot slip past the manual. The pictures the manual shows
// are ones the GUI tests make.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVO_SOURCE_DIR;

std::string ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

bool HasNonAscii(const std::string& s) {
  return std::any_of(s.begin(), s.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

struct Literal {
  std::string text;  // escapes resolved (\n, \", \\)
  std::size_t offset;
  std::size_t end = 0;  // just after the closing quote
};

// The string literals of a C++ source, comments and character literals skipped.
std::vector<Literal> Literals(const std::string& code) {
  std::vector<Literal> out;
  std::size_t i = 0;
  while (i < code.size()) {
    const char c = code[i];
    if (c == '/' && i + 1 < code.size() && code[i + 1] == '/') {
      i = code.find('\n', i);
      if (i == std::string::npos) break;
    } else if (c == '/' && i + 1 < code.size() && code[i + 1] == '*') {
      i = code.find("*/", i + 2);
      if (i == std::string::npos) break;
      i += 2;
    } else if (c == '\'') {
      // A digit separator (1'000) or a character literal.
      if (i > 0 && std::isxdigit(static_cast<unsigned char>(code[i - 1])) &&
          !(i > 1 && (code[i - 2] == 'u' || code[i - 2] == 'U' || code[i - 2] == 'L'))) {
        ++i;
        continue;
      }
      ++i;
      while (i < code.size() && code[i] != '\'') i += code[i] == '\\' ? 2 : 1;
      ++i;
    } else if (c == '"') {
      Literal lit{{}, i};
      ++i;
      while (i < code.size() && code[i] != '"') {
        if (code[i] == '\\' && i + 1 < code.size()) {
          const char e = code[i + 1];
          lit.text += e == 'n' ? '\n' : e == 't' ? '\t' : e == 'r' ? '\r' : e;
          i += 2;
        } else {
          lit.text += code[i++];
        }
      }
      ++i;
      // "..." "..." is one literal: the two join when only blanks (or u/u8 prefixes) lie between.
      std::size_t j = out.empty() ? 0 : out.back().end;
      while (j < lit.offset && (code[j] == ' ' || code[j] == '\n' || code[j] == 'u' ||
                                code[j] == '8' || code[j] == 'L' || code[j] == 'U'))
        ++j;
      if (!out.empty() && j == lit.offset && out.back().end <= lit.offset) {
        out.back().text += lit.text;
        out.back().end = i;
      } else {
        lit.end = i;
        out.push_back(std::move(lit));
      }
    } else {
      ++i;
    }
  }
  return out;
}

// The spans of the argument lists of calls that show a message: RunResult's
// Warn/Error/Info/FailWith, the exceptions that become messages, the message
// boxes of the dialog interface.
std::vector<std::pair<std::size_t, std::size_t>> MessageCalls(const std::string& code) {
  static const std::regex call(
      R"(\b(Warn|Error|Info|FailWith|RunRefused|OpError|Warning|Confirm)\s*\()");
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  for (auto it = std::sregex_iterator(code.begin(), code.end(), call); it != std::sregex_iterator();
       ++it) {
    const std::size_t open = static_cast<std::size_t>(it->position(0) + it->length(0)) - 1;
    int depth = 0;
    std::size_t i = open;
    for (; i < code.size(); ++i) {
      if (code[i] == '"') {  // skip a literal: its parentheses do not count
        for (++i; i < code.size() && code[i] != '"'; i += code[i] == '\\' ? 2 : 1) {
        }
        continue;
      }
      if (code[i] == '(') ++depth;
      if (code[i] == ')' && --depth == 0) break;
    }
    spans.emplace_back(open, i);
  }
  return spans;
}

std::string Trim(const std::string& s) {
  const auto blank = [](char c) { return c == ' ' || c == '\n' || c == '\t' || c == '\r'; };
  std::size_t b = 0, e = s.size();
  while (b < e && blank(s[b])) ++b;
  while (e > b && blank(s[e - 1])) --e;
  return s.substr(b, e - b);
}

std::size_t CodePoints(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// The parts of a message text that the manual must hold: its lines, trimmed, of five
// characters or more (shorter pieces, "ファイル " or " の", join the run-time parts).
std::vector<std::string> Fragments(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream lines(text);
  std::string line;
  static const std::regex runTime(R"(%[0-9])");  // QString::arg's places
  while (std::getline(lines, line)) {
    for (auto it = std::sregex_token_iterator(line.begin(), line.end(), runTime, -1);
         it != std::sregex_token_iterator(); ++it) {
      const std::string part = Trim(*it);
      if (CodePoints(part) >= 5 && HasNonAscii(part)) out.push_back(part);
    }
  }
  return out;
}

// Folders whose Japanese texts are all accounted for here.
const char* const kOperationDirs[] = {"src/core",   "src/receipt", "src/linkage", "src/replace",
                                      "src/postal", "src/checkup", "src/ff1"};
// Folders of windows: only the texts of their message boxes are taken.
const char* const kWindowDirs[] = {"src/ui",         "src/app",       "src/linkage/ui",
                                   "src/replace/ui", "src/postal/ui", "src/checkup/ui",
                                   "src/ff1/ui"};

std::vector<fs::path> SourcesIn(const char* dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(kSource / dir)) {
    const auto ext = entry.path().extension();
    if (entry.is_regular_file() && (ext == ".cpp" || ext == ".h")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

// Files of the run operations whose texts are not shown as messages.
const std::set<std::string> kNotMessageFiles = {
    "src/linkage/formats.cpp",   // column names of the outpatient formats and the linkage file
    "src/linkage/validate.cpp",  // reasons written into the "_検証.csv" report of converter 2
    "src/core/run_history.cpp",  // columns and values of 実行履歴.csv
};

// A text that reads as a sentence said to the user: outside a message call (a helper
// returns it, a table holds it) it is a message all the same.
bool IsSentence(const std::string& text) {
  for (const char* end : {"。", "ください", "下さい", "ません"})
    if (text.find(end) != std::string::npos) return true;
  return false;
}

// Sentences of the run operations that are not shown as messages.
const std::set<std::string> kNotMessages = {};

struct Scan {
  std::map<std::string, std::string> shown;      // fragment -> where
  std::map<std::string, std::string> sentences;  // a sentence outside a message call -> where
};

Scan ScanSources() {
  Scan scan;
  auto take = [&](const fs::path& file, bool operations) {
    const std::string code = ReadAll(file);
    const auto calls = MessageCalls(code);
    const std::string where = fs::relative(file, kSource).generic_string();
    for (const Literal& lit : Literals(code)) {
      if (!HasNonAscii(lit.text)) continue;
      const bool inCall = std::any_of(calls.begin(), calls.end(), [&](const auto& span) {
        return lit.offset > span.first && lit.offset < span.second;
      });
      if (inCall) {
        for (const std::string& f : Fragments(lit.text)) scan.shown.emplace(f, where);
      } else if (operations && !kNotMessageFiles.count(where) && IsSentence(lit.text)) {
        scan.sentences.emplace(lit.text, where);
      }
    }
  };
  for (const char* dir : kOperationDirs)
    for (const fs::path& file : SourcesIn(dir)) take(file, true);
  for (const char* dir : kWindowDirs)
    for (const fs::path& file : SourcesIn(dir)) take(file, false);
  return scan;
}

// The manual as its reader sees the words: code marks and Markdown escapes do not count.
std::string ManualText() {
  std::string text = ReadAll(kSource / "docs/manual.md");
  text.erase(std::remove_if(text.begin(), text.end(), [](char c) { return c == '`' || c == '\\'; }),
             text.end());
  return text;
}

std::string Unescaped(std::string s) {
  s.erase(std::remove(s.begin(), s.end(), '\\'), s.end());
  return s;
}

std::string Listing(const std::vector<std::string>& lines) {
  std::string s;
  for (const auto& line : lines) s += "  " + line + "\n";
  return s;
}

TEST(ManualMessages, EveryMessageTextIsInTheManual) {
  const Scan scan = ScanSources();
  ASSERT_GT(scan.shown.size(), 40u) << "the scan found too few message texts";
  const std::string manual = ManualText();
  std::vector<std::string> missing;
  for (const auto& [fragment, where] : scan.shown)
    if (manual.find(Unescaped(fragment)) == std::string::npos)
      missing.push_back(where + ": " + fragment);
  EXPECT_TRUE(missing.empty()) << "not in the table of messages of docs/manual.md:\n"
                               << Listing(missing);
}

// A message text that a helper builds is found by its form: a new one goes into the manual
// or, when the user never sees it, into kNotMessages.
TEST(ManualMessages, EverySentenceOfTheRunOperationsIsInTheManual) {
  const Scan scan = ScanSources();
  ASSERT_GT(scan.sentences.size(), 20u) << "the scan found too few sentences";
  const std::string manual = ManualText();
  std::vector<std::string> missing;
  for (const auto& [text, where] : scan.sentences) {
    if (kNotMessages.count(text)) continue;
    for (const std::string& f : Fragments(text))
      if (manual.find(Unescaped(f)) == std::string::npos) missing.push_back(where + ": " + f);
  }
  EXPECT_TRUE(missing.empty()) << "not in docs/manual.md (nor in kNotMessages of "
                                  "tests/manual/manual_messages_test.cpp):\n"
                               << Listing(missing);
  std::vector<std::string> stale;
  for (const std::string& text : kNotMessages)
    if (!scan.sentences.count(text)) stale.push_back(text);
  EXPECT_TRUE(stale.empty()) << "listed in kNotMessages but no longer in the sources:\n"
                             << Listing(stale);
}

TEST(ManualPictures, EveryPictureIsOneTheGuiTestsMake) {
  const std::string manual = ReadAll(kSource / "docs/manual.md");
  static const std::regex picture(R"(!\[[^\]]*\]\(([^)]+)\.png\))");
  std::string tests;
  for (const auto& entry : fs::recursive_directory_iterator(kSource / "tests"))
    if (entry.path().extension() == ".cpp") tests += ReadAll(entry.path());
  int count = 0;
  for (auto it = std::sregex_iterator(manual.begin(), manual.end(), picture);
       it != std::sregex_iterator(); ++it) {
    ++count;
    const std::string name = (*it)[1];
    EXPECT_NE(tests.find('"' + name + '"'), std::string::npos)
        << name << ".png: no GUI test saves this picture (tests/*/ui, SaveGallery)";
  }
  EXPECT_GE(count, 10) << "the manual shows the windows";
}

}  // namespace
