#include "core/stored_coding.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/errors.h"
#include "core/files.h"
#include "core/scan.h"

namespace tavo {

namespace {

StoredCoding MarkOf(std::string_view lead, std::size_t& length) {
  length = 4;
  if (lead.starts_with(std::string_view("\xFF\xFE\0\0", 4)) ||
      lead.starts_with(std::string_view("\0\0\xFE\xFF", 4)))
    return StoredCoding::kUtf32Mark;
  length = 3;
  if (lead.starts_with("\xEF\xBB\xBF")) return StoredCoding::kUtf8Mark;
  length = 2;
  if (lead.starts_with("\xFF\xFE") || lead.starts_with("\xFE\xFF")) return StoredCoding::kUtf16Mark;
  length = 0;
  return StoredCoding::kShiftJis;
}

}  // namespace

void StoredCodingJudge::FeedMark(std::string_view& bytes) {
  // Four bytes tell every mark; a shorter file is judged on what it has.
  while (leadSize_ < 4 && !bytes.empty()) {
    lead_[leadSize_++] = bytes.front();
    bytes.remove_prefix(1);
  }
  if (leadSize_ < 4) return;
  markDone_ = true;
  std::size_t length = 0;
  const StoredCoding mark = MarkOf(std::string_view(lead_, 4), length);
  if (mark != StoredCoding::kShiftJis) {
    Decide(mark);
    return;
  }
  FeedText(std::string_view(lead_, 4));
}

bool StoredCodingJudge::Feed(std::string_view bytes) {
  if (decided_) return true;
  if (!markDone_) FeedMark(bytes);
  if (markDone_ && !decided_) FeedText(bytes);
  return decided_;
}

void StoredCodingJudge::FeedText(std::string_view bytes) {
  const char* p = bytes.data();
  const std::size_t n = bytes.size();
  std::size_t i = 0;
  while (i < n && !decided_) {
    if (need_ == 0) {
      // ASCII runs are passed sixteen bytes at a time.
      const std::size_t run = FindNonAscii(p + i, n - i);
      if (started_) {
        checked_ += run;
      } else if ((asciiLead_ += run) >= kWindow) {
        // ASCII throughout the first window: no character the system reads
        // differently in either coding, and the rest is not read for it.
        Decide(StoredCoding::kShiftJis);
        return;
      }
      i += run;
      if (started_ && checked_ >= kWindow) {
        Decide(japanese_ >= kJapaneseNeeded ? StoredCoding::kUtf8 : StoredCoding::kShiftJis);
        return;
      }
      if (i == n) return;
    }
    const auto c = static_cast<unsigned char>(p[i++]);
    started_ = true;
    ++checked_;
    if (c == 0) {
      Decide(StoredCoding::kBinary);
      return;
    }
    if (need_ > 0) {
      if (c < low_ || c > high_) {
        Decide(StoredCoding::kShiftJis);
        return;
      }
      low_ = 0x80;
      high_ = 0xBF;
      if (lastLead_ == 0xEF && need_ == 2) japaneseLead_ = c >= 0xBC;  // U+FF00..U+FFFF
      if (--need_ == 0) japanese_ += japaneseLead_;
      continue;
    }
    // A lead byte: how many continuation bytes follow, and the range of the
    // first of them (which excludes overlong forms, surrogates and code
    // points past U+10FFFF).
    lastLead_ = c;
    japaneseLead_ = c >= 0xE3 && c <= 0xE9;  // U+3000..U+9FFF
    if (c >= 0xC2 && c <= 0xDF) {
      need_ = 1;
    } else if (c >= 0xE0 && c <= 0xEF) {
      need_ = 2;
      low_ = c == 0xE0 ? 0xA0 : 0x80;
      high_ = c == 0xED ? 0x9F : 0xBF;
    } else if (c >= 0xF0 && c <= 0xF4) {
      need_ = 3;
      low_ = c == 0xF0 ? 0x90 : 0x80;
      high_ = c == 0xF4 ? 0x8F : 0xBF;
    } else {
      Decide(StoredCoding::kShiftJis);
      return;
    }
  }
  if (started_ && checked_ >= kWindow && !decided_ && need_ == 0)
    Decide(japanese_ >= kJapaneseNeeded ? StoredCoding::kUtf8 : StoredCoding::kShiftJis);
}

StoredCoding StoredCodingJudge::Result() const {
  if (decided_) return coding_;
  if (!markDone_) {
    // A file of fewer than four bytes: a mark of its own length, else its text.
    std::size_t length = 0;
    const StoredCoding mark = MarkOf(std::string_view(lead_, leadSize_), length);
    if (mark != StoredCoding::kShiftJis && length <= leadSize_) return mark;
    StoredCodingJudge text;
    text.markDone_ = true;
    text.FeedText(std::string_view(lead_, leadSize_));
    return text.decided_ ? text.coding_ : text.Result();
  }
  // The file ended: a character cut off by its end is not UTF-8.
  return japanese_ >= kJapaneseNeeded && need_ == 0 ? StoredCoding::kUtf8 : StoredCoding::kShiftJis;
}

StoredCoding StoredCodingOfBytes(std::string_view bytes) {
  StoredCodingJudge judge;
  judge.Feed(bytes);
  return judge.Result();
}

StoredCoding StoredCodingOf(const std::filesystem::path& path) {
  const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(OpenForReading(path), &std::fclose);
  if (!file) ThrowOpenError(path);
  StoredCodingJudge judge;
  constexpr std::size_t kPiece = std::size_t{1} << 16;
  const std::unique_ptr<char[]> buf(new char[kPiece]);
  while (true) {
    std::size_t got = 0;
    if (!ReadChunk(file.get(), buf.get(), kPiece, got)) ThrowReadError(path);
    if (judge.Feed(std::string_view(buf.get(), got)) || got < kPiece) break;
  }
  return judge.Result();
}

Text StoredCodingName(StoredCoding coding) {
  switch (coding) {
    case StoredCoding::kUtf8:
      return T("UTF-8");
    case StoredCoding::kUtf8Mark:
      return T("UTF-8（BOM付き）");
    case StoredCoding::kUtf16Mark:
      return T("UTF-16");
    case StoredCoding::kUtf32Mark:
      return T("UTF-32");
    case StoredCoding::kBinary:
      return T("バイナリ");
    case StoredCoding::kShiftJis:
      break;
  }
  return T("Shift_JIS");
}

}  // namespace tavo
