// Chart numbers for converter 2's item-code layout: the data identification
// number of a patient line looked up in "recelist.csv". LoadDataIdMap and
// ConvCarte work on decoded text; CarteLookup does the same on the bytes.
#pragma once

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/byte_map.h"
#include "core/simd.h"
#include "core/text.h"

namespace tavo::linkage {

namespace fs = std::filesystem;

// Data identification number -> chart number, from "recelist.csv".
using DataIdMap = std::unordered_map<Text, Text>;
// Reads the list when the file exists; an empty map otherwise.
DataIdMap LoadDataIdMap(const fs::path& recelist);
Text ConvCarte(TextView dataId, const DataIdMap& map);

// GetCarte's integer reading on bytes: optional sign, decimal digits only,
// within 64 bits.
inline bool ParseInt64(std::string_view t, std::int64_t& out) {
  std::size_t i = 0;
  bool neg = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    neg = t[i] == '-';
    ++i;
  }
  if (i >= t.size()) return false;
  if (t.size() - i <= 18) {
    // Too few digits to leave 64 bits.
    std::int64_t value = 0;
    for (; i < t.size(); ++i) {
      const auto d = static_cast<unsigned char>(t[i] - '0');
      if (d > 9) return false;
      value = value * 10 + d;
    }
    out = neg ? -value : value;
    return true;
  }
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  std::int64_t value = 0;  // negative, so that the minimum parses
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') return false;
    const std::int64_t d = t[i] - '0';
    if (value < (kMin + d) / 10) return false;
    value = value * 10 - d;
  }
  if (!neg) {
    if (value == kMin) return false;
    value = -value;
  }
  out = value;
  return true;
}

// The data-id map of "recelist.csv" as the item-code conversion uses it,
// read from the bytes (LoadDataIdMap's rules: blank lines skipped, split at
// commas, data identification number in field 4, chart number in field 0,
// later lines win). The comma and the blanks that trimming removes are found
// in the bytes as in the text (see core/cp932.h). A data identification number of ASCII bytes
// normalises to ASCII and can only meet ASCII keys. Those that read as a
// non-zero integer normalise to its decimal text, so two of them meet
// exactly when their integers are equal: they live in an open-addressing
// table keyed by the integer (a slot of 16 bytes that the lookup fetches a
// line ahead), the other ASCII keys in a ByteMap keyed by the text; both hold
// the chart number normalised and encoded, so that one lookup per patient
// line touches little memory. The keys outside ASCII go into a
// DataIdMap for the text path.
class CarteLookup {
 public:
  explicit CarteLookup(const fs::path& recelist);

  const DataIdMap& wide() const { return wide_; }
  std::size_t LongestChart() const { return longest_; }
  // The file was there: a number it lacks is worth telling.
  bool present() const { return present_; }
  // Whether the list holds a data identification number outside ASCII.
  bool ListsWide(TextView dataId) const;

  // A data identification number of ASCII bytes read for the lookup.
  struct Key {
    std::string_view text;    // trimmed
    std::int64_t number = 0;  // its integer, 0 when it is none or zero
  };
  // The key of a field; with SSE2 the table slot that the lookup will read
  // starts coming into the cache. Even when the lookup follows at once, its
  // own load comes a score of instructions later: without this fetch a run
  // of converter 2 took about a tenth more time.
  Key Read(std::string_view dataId) const {
    Key k{TrimBytes(dataId)};
    if (!ParseInt64(k.text, k.number)) k.number = 0;
#if TAVO_SSE2
    if (k.number != 0) {
      const NumberSlot& slot = numbers_[HashNumber(k.number) & (numbers_.size() - 1)];
      _mm_prefetch(reinterpret_cast<const char*>(&slot), _MM_HINT_T0);
    }
#endif
    return k;
  }

  // Starts bringing into the cache the table slot of the data identification
  // number at the start of `bytes` (the next line, whose first field it is),
  // so that its lookup a line later does not wait for memory. Changes nothing
  // found.
  void PrefetchLeading(std::string_view bytes) const {
    const std::string_view head = bytes.substr(0, 32);  // longer is no number of ours
    const std::size_t tab = head.find('\t');
    if (tab != std::string_view::npos) Read(head.substr(0, tab));
  }

  // Room for the decimal text of a 64-bit integer.
  using Digits = std::array<char, 24>;
  // ConvCarte of a field of ASCII bytes: the bytes to write, valid while
  // the field and `digits` are. `digits` may hold the result.
  std::string_view ConvCarte(std::string_view dataId, Digits& digits) const {
    return ConvCarte(Read(dataId), digits);
  }
  std::string_view ConvCarte(const Key& k, Digits& digits) const { return Look(k, digits).bytes; }

  // ConvCarte, and whether the list held the number.
  struct Chart {
    std::string_view bytes;
    bool listed = false;
  };
  Chart Look(const Key& k, Digits& digits) const {
    const std::string_view t = k.text;
    const std::int64_t v = k.number;
    if (v != 0) {
      const NumberSlot& slot = numbers_[FindNumber(v)];
      if (slot.entry != 0) return {charts_[slot.entry - 1], true};
      const auto r = std::to_chars(digits.data(), digits.data() + digits.size(), v);
      return {{digits.data(), static_cast<std::size_t>(r.ptr - digits.data())}, false};
    }
    // GetCarte leaves any other text as it is.
    if (const std::uint32_t* entry = texts_.Find(t)) return {charts_[*entry - 1], true};
    return {t, false};
  }

 private:
  struct NumberSlot {
    std::int64_t key = 0;
    std::uint32_t entry = 0;  // 1-based index into charts_, 0 for a free slot
  };
  static std::uint64_t HashNumber(std::int64_t v) {
    const std::uint64_t h = static_cast<std::uint64_t>(v) * 0x9E3779B97F4A7C15ull;
    return h ^ (h >> 29);
  }
  // The slot of the key, or the free slot where it would go.
  std::size_t FindNumber(std::int64_t v) const {
    const std::size_t mask = numbers_.size() - 1;
    for (std::size_t i = HashNumber(v) & mask;; i = (i + 1) & mask) {
      const NumberSlot& s = numbers_[i];
      if (s.entry == 0 || s.key == v) return i;
    }
  }
  // A new chart number, or the later one of a key already there.
  std::uint32_t Store(std::uint32_t entry, const std::string& chart) {
    if (entry != 0) {
      charts_[entry - 1] = chart;
      return entry;
    }
    charts_.push_back(chart);
    return static_cast<std::uint32_t>(charts_.size());
  }
  // Filled to three quarters at most: a small table stays in the cache.
  bool Full() const { return 4 * numberCount_ > 3 * numbers_.size(); }
  void PutNumber(std::int64_t v, const std::string& chart) {
    NumberSlot& slot = numbers_[FindNumber(v)];
    if (slot.entry == 0) ++numberCount_;
    slot = {v, Store(slot.entry, chart)};
    if (!Full()) return;
    std::vector<NumberSlot> old(2 * numbers_.size());
    old.swap(numbers_);
    for (const NumberSlot& s : old) {
      if (s.entry != 0) numbers_[FindNumber(s.key)] = s;
    }
  }
  void PutText(std::string_view key, const std::string& chart) {
    const std::uint32_t* entry = texts_.Find(key);
    if (entry) {
      Store(*entry, chart);
    } else {
      texts_.Insert(key, Store(0, chart));
    }
  }
  std::vector<NumberSlot> numbers_;
  std::size_t numberCount_ = 0;
  ByteMap<std::uint32_t> texts_;  // 1-based index into charts_
  std::vector<std::string> charts_;
  std::size_t longest_ = 0;
  DataIdMap wide_;
  bool present_ = false;
};

}  // namespace tavo::linkage
