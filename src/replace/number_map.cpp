#include "replace/number_map.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "core/bytes.h"
#include "core/cp932.h"

namespace tavo::replace {

namespace {

char16_t FoldChar(char16_t c) {
  if (c >= u'A' && c <= u'Z') return c + 0x20;
  if (c < 0xC0) return c;
  if (c <= 0xDE) return c == 0xD7 ? c : c + 0x20;               // Latin-1 capitals
  if (c >= 0x391 && c <= 0x3A9 && c != 0x3A2) return c + 0x20;  // Greek
  if (c >= 0x410 && c <= 0x42F) return c + 0x20;                // Cyrillic
  if (c >= 0x400 && c <= 0x40F) return c + 0x50;                // Cyrillic Ѐ..Џ
  if (c >= 0x2160 && c <= 0x216F) return c + 0x10;              // Roman numerals Ⅰ..Ⅿ
  if (c >= 0xFF21 && c <= 0xFF3A) return c + 0x20;              // full-width Latin
  return c;
}

unsigned char FoldByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b + 0x20) : b;
}

bool IsAsciiText(TextView text) {
  for (const char16_t c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// Eight bytes of ASCII as one word, capitals folded to small letters. A byte
// below 80 plus 3F reaches 80 from "A" on, plus 25 from past "Z" on; neither
// carries into the next byte.
std::uint64_t FoldWord(std::uint64_t w) {
  const std::uint64_t capitals =
      (w + 0x3F3F3F3F3F3F3F3Full) & ~(w + 0x2525252525252525ull) & kHighBits;
  return w | capitals >> 2;
}

// The same hash for ASCII keys that differ only in the case of letters;
// nullopt when the key holds a byte from 80 on.
std::optional<std::uint64_t> HashFolded(std::string_view key) {
  std::uint64_t h = key.size() * 0x9E3779B97F4A7C15ull;
  std::uint64_t high = 0;
  for (std::size_t i = 0; i < key.size(); i += 8) {
    const std::uint64_t w = LoadUpTo8(key.data() + i, std::min<std::size_t>(key.size() - i, 8));
    high |= w;
    h = (h ^ FoldWord(w)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 33;
  }
  if ((high & kHighBits) != 0) return std::nullopt;
  h *= 0xC4CEB9FE1A85EC53ull;
  return h ^ (h >> 33);
}

bool SameFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  if (a == b) return true;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (FoldByte(a[i]) != FoldByte(b[i])) return false;
  }
  return true;
}

}  // namespace

Text FoldCase(TextView text) {
  Text out(text);
  for (char16_t& c : out) c = FoldChar(c);
  return out;
}

// ------------------------------------------------------------ NumberColumn

Text NumberColumn::operator[](std::size_t i) const {
  const std::size_t k = 2 * i + column_;
  if (!map_->texts_.empty()) {
    const auto it = map_->texts_.find(static_cast<std::uint32_t>(k));
    if (it != map_->texts_.end()) return it->second;
  }
  return Cp932Decode(map_->NumberBytes(k));
}

// ------------------------------------------------------------ NumberMap

NumberMap& NumberMap::operator=(const NumberMap& other) {
  if (this == &other) return *this;
  bytes_ = other.bytes_;
  ends_ = other.ends_;
  texts_ = other.texts_;
  // The copied views are of the other store: the next lookup views this one.
  ascii_ = other.ascii_;
  pending_ = other.pending_;
  indexedStore_ = other.indexedStore_;
  others_ = other.others_;
  source_ = other.source_;
  return *this;
}

NumberMap& NumberMap::operator=(NumberMap&& other) noexcept {
  if (this == &other) return *this;
  bytes_.swap(other.bytes_);
  ends_.swap(other.ends_);
  texts_.swap(other.texts_);
  ascii_.swap(other.ascii_);
  pending_.swap(other.pending_);
  std::swap(indexedStore_, other.indexedStore_);
  others_.swap(other.others_);
  source_.swap(other.source_);
  other.Clear();
  return *this;
}

void NumberMap::Clear() {
  // Released, not only emptied: a map of a big file should not outlive it.
  std::string().swap(bytes_);
  std::vector<std::uint32_t>().swap(ends_);
  texts_.clear();
  ByteViewTable<Hit, FoldedHash, FoldedEqual>().swap(ascii_);
  std::vector<std::uint32_t>().swap(pending_);
  indexedStore_ = nullptr;
  others_.clear();
  source_.clear();
}

void NumberMap::Reserve(std::size_t fileBytes) {
  // A pair takes at least its comma and a line end in the file; most lines
  // are longer, and the vectors still grow past a guess that falls short.
  bytes_.reserve(fileBytes);
  ends_.reserve(fileBytes / 8 * 2);
  pending_.reserve(fileBytes / 8);
}

void NumberMap::EndNumber() {
  if (bytes_.size() > std::numeric_limits<std::uint32_t>::max() ||
      ends_.size() >= std::numeric_limits<std::uint32_t>::max()) {
    throw std::length_error("change-definition numbers beyond 4 GiB");
  }
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

void NumberMap::Push(TextView number) {
  if (IsAsciiText(number)) {
    for (const char16_t c : number) bytes_.push_back(static_cast<char>(c));
    EndNumber();
    return;
  }
  const std::size_t begin = bytes_.size();
  Cp932EncodeAppend(number, bytes_);
  if (Cp932Decode(std::string_view(bytes_).substr(begin)) != number) {
    texts_.emplace(static_cast<std::uint32_t>(ends_.size()), Text(number));
  }
  EndNumber();
}

void NumberMap::PushAscii(std::string_view number) {
  bytes_.append(number);
  EndNumber();
}

void NumberMap::Add(TextView oldNumber, TextView newNumber) {
  const auto pair = static_cast<std::uint32_t>(size());
  Push(oldNumber);
  Push(newNumber);
  if (IsAsciiText(oldNumber)) {
    pending_.push_back(pair);
  } else {
    others_.emplace(FoldCase(oldNumber), pair);  // keeps the earliest line
  }
}

void NumberMap::AddAscii(std::string_view oldNumber, std::string_view newNumber) {
  const auto pair = static_cast<std::uint32_t>(size());
  PushAscii(oldNumber);
  PushAscii(newNumber);
  pending_.push_back(pair);
}

std::size_t NumberMap::FoldedHash::operator()(std::string_view key) const noexcept {
  // Only ASCII keys are in the table, and FindBytes looks up no other.
  return static_cast<std::size_t>(HashFolded(key).value_or(0));
}

bool NumberMap::FoldedEqual::operator()(std::string_view a, std::string_view b) const noexcept {
  return SameFolded(a, b);
}

void NumberMap::IndexPending() const {
  if (indexedStore_ != bytes_.data() && !ascii_.empty()) {
    // The store has moved (grown, or copied from another map): the keys are
    // viewed anew where their pairs now stand.
    std::vector<Hit> hits;
    hits.reserve(ascii_.size());
    for (const auto& entry : ascii_) hits.push_back(entry.second);
    ascii_.clear();
    for (const Hit& hit : hits) ascii_.emplace(NumberBytes(2 * hit.pair), hit);
  }
  indexedStore_ = bytes_.data();
  ascii_.reserve(ascii_.size() + pending_.size());
  // In file order: the earliest line wins, a later equal old number is not indexed.
  for (const std::uint32_t pair : pending_) {
    const std::size_t length = NumberBytes(2 * pair + 1).size();
    ascii_.try_emplace(NumberBytes(2 * pair), Hit{pair, static_cast<std::uint32_t>(length)});
  }
  pending_.clear();
}

const NumberMap::Entry* NumberMap::FindAscii(std::string_view key, std::uint64_t hash) const {
  if (!pending_.empty() || indexedStore_ != bytes_.data()) IndexPending();
  const auto it = ascii_.find(key, static_cast<std::size_t>(hash));
  return it == ascii_.end() ? nullptr : &*it;
}

std::optional<std::size_t> NumberMap::Find(TextView key) const {
  if (IsAsciiText(key)) {
    std::string narrow(key.size(), '\0');
    for (std::size_t i = 0; i < key.size(); ++i) narrow[i] = static_cast<char>(key[i]);
    const Entry* hit = FindAscii(narrow, *HashFolded(narrow));
    if (!hit) return std::nullopt;
    return hit->second.pair;
  }
  const auto it = others_.find(FoldCase(key));
  if (it == others_.end()) return std::nullopt;
  return it->second;
}

std::optional<std::size_t> NumberMap::FindBytes(std::string_view key) const {
  std::string_view newBytes;
  return FindBytes(key, newBytes);
}

std::optional<std::size_t> NumberMap::FindBytes(std::string_view key,
                                                std::string_view& newBytes) const {
  if (const auto hash = HashFolded(key)) {
    const Entry* hit = FindAscii(key, *hash);
    if (!hit) return std::nullopt;
    // The new number follows the old one in the store.
    const std::string_view old = hit->first;
    newBytes = std::string_view(old.data() + old.size(), hit->second.newLength);
    return hit->second.pair;
  }
  // A byte from 80 on decodes to a character beyond ASCII, and no folding
  // makes such a character ASCII: only the other old numbers can match.
  if (others_.empty()) return std::nullopt;
  const auto hit = Find(Cp932Decode(key));
  if (hit) newBytes = NewBytes(*hit);
  return hit;
}

}  // namespace tavo::replace
