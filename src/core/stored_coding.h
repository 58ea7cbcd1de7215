// How a file's bytes are stored, as far as reading it as text decides: a
// byte-order mark, UTF-8 without one, bytes that are no text at all, or none
// of these, which is code page 932 (Shift_JIS), what NIVA and the claims
// channel write.
//
// UTF-8 without a mark is told by its bytes: a file whose non-ASCII bytes all
// form valid UTF-8, with a few kana, kanji or full-width characters among
// them (the clinics' files hold Japanese).
// Shift_JIS text practically never does: its kana and most kanji start with a
// byte 81..9F, which in UTF-8 can only continue a character, never start one.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "core/text.h"

namespace tavo {

enum class StoredCoding {
  kShiftJis,   // no mark; not UTF-8 (or ASCII only)
  kUtf8,       // no mark; valid UTF-8 holding multi-byte characters
  kUtf8Mark,   // EF BB BF
  kUtf16Mark,  // FF FE or FE FF
  kUtf32Mark,  // FF FE 00 00 or 00 00 FE FF
  kBinary,     // a byte 00 where text would be: not a text file
};

// Judges bytes fed in order, from the start of a file: the mark first, then
// ASCII skipped, then the bytes from the first other byte on checked as UTF-8
// for up to kWindow bytes. Decided as soon as the answer is known. A file
// whose first kWindow bytes are ASCII is taken as Shift_JIS without reading
// further: the clinics' files show their Japanese (names, headers) far sooner.
class StoredCodingJudge {
 public:
  static constexpr std::size_t kWindow = std::size_t{1} << 20;

  // Feeds the next bytes; true once decided (no more bytes are wanted).
  bool Feed(std::string_view bytes);
  // The answer, after the last bytes of the file (or once Feed said so).
  StoredCoding Result() const;

 private:
  void Decide(StoredCoding coding) {
    coding_ = coding;
    decided_ = true;
  }
  void FeedMark(std::string_view& bytes);  // takes the first four bytes
  void FeedText(std::string_view bytes);

  StoredCoding coding_ = StoredCoding::kShiftJis;
  bool decided_ = false;
  char lead_[4] = {};  // the first bytes, until the mark is known
  std::size_t leadSize_ = 0;
  bool markDone_ = false;
  bool started_ = false;       // a non-ASCII byte has been seen
  std::size_t asciiLead_ = 0;  // ASCII bytes before it
  std::size_t checked_ = 0;    // bytes checked since then
  // Valid characters of the Japanese ranges (U+3000..U+9FFF: kana and the
  // CJK ideographs; U+FF00..U+FFEF: full-width forms) seen. Shift_JIS bytes
  // now and then form a valid UTF-8 character (a half-width kana or a rare
  // kanji before a kanji's lead byte), hardly ever several of these.
  static constexpr std::size_t kJapaneseNeeded = 3;
  std::size_t japanese_ = 0;
  bool japaneseLead_ = false;  // the current character would be one
  unsigned char lastLead_ = 0;
  unsigned need_ = 0;         // continuation bytes the current character still needs
  unsigned char low_ = 0x80;  // the range the next continuation byte must be in
  unsigned char high_ = 0xBF;
};

StoredCoding StoredCodingOfBytes(std::string_view bytes);
// Reads the file from its start as far as it takes. Throws OpError.
StoredCoding StoredCodingOf(const std::filesystem::path& path);

// "UTF-8", "UTF-8（BOM付き）", "UTF-16", "UTF-32"; for messages.
Text StoredCodingName(StoredCoding coding);

}  // namespace tavo
