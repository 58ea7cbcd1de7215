/*
 * Maps data identification numbers to chart numbers from the CSV list recelist.csv. The list's
 * first field is the chart number and its fifth is the data identification number. CarteLookup
 * reads each line as bytes. It sends non-ASCII ids to wide_ and ASCII ids to PutNumber or PutText,
 * and lists with a byte-order mark are decoded first. LoadDataIdMap and ConvCarte do the same
 * lookup on decoded text, in a single map.
 */
#include "linkage/carte_lookup.h"

#include "core/stored_coding.h"

#include "core/bytes.h"
#include "core/carte.h"
#include "core/cp932.h"
#include "core/files.h"

namespace tavo::linkage {

namespace {

bool AsciiBytes(std::string_view v) {
  for (char c : v) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// GetCarte of a trimmed ASCII text, into `out`.
void GetCarteBytes(std::string_view t, std::string& out) {
  // Trimmed: no leading space is left for GetCarte to skip.
  std::int64_t v = 0;
  // A nonzero value that ParseInt64 accepts is written back with to_chars, so it takes the
  // integer's own decimal form. Zero and non-numbers are kept as they were.
  if (ParseInt64(t, v) && v != 0) {
    char digits[24];
    const auto r = std::to_chars(digits, digits + sizeof digits, v);
    out.assign(digits, r.ptr);
  } else {
    out.assign(t);
  }
}

}  // namespace

CarteLookup::CarteLookup(const fs::path& recelist) {
  numbers_.assign(16, NumberSlot{});
  // Without the file, present_ stays false and the lookup stays empty.
  if (!FileExists(recelist)) return;
  present_ = true;
  std::array<std::string_view, 5> fields;
  std::string chart;
  const auto take = [&](std::string_view line) {
    if (IsBlankBytes(line)) return;
    std::size_t n = 0;
    std::size_t start = 0;
    // At most five fields are cut, and the fifth ends at its own comma. A line with fewer than
    // five fields is skipped.
    while (n < fields.size()) {
      const std::size_t comma = line.find(',', start);
      fields[n++] = line.substr(start, comma == std::string_view::npos ? comma : comma - start);
      if (comma == std::string_view::npos) break;
      start = comma + 1;
    }
    if (n < 5) return;
    const std::string_view dataId = TrimBytes(fields[4]);
    if (dataId.empty()) return;
    const std::string_view chartBytes = TrimBytes(fields[0]);
    // A non-ASCII id is keyed by GetCarte of its decoded text. A later line with the same key
    // replaces the earlier one.
    if (!AsciiBytes(dataId)) {
      wide_[GetCarte(Cp932Decode(dataId))] = Cp932Decode(chartBytes);
      return;
    }
    if (AsciiBytes(chartBytes)) {
      GetCarteBytes(chartBytes, chart);
    } else {
      chart = Cp932Encode(GetCarte(Cp932Decode(chartBytes)));
    }
    // longest_ tracks the longest chart number in bytes among the ASCII ids.
    longest_ = std::max(longest_, chart.size());
    std::int64_t v = 0;
    if (ParseInt64(dataId, v) && v != 0) {
      PutNumber(v, chart);
    } else {
      PutText(dataId, chart);
    }
  };
  std::string_view line;
  const StoredCoding coding = StoredCodingOf(recelist);
  // Both mark kinds are decoded to text and encoded again as code page 932, so take always sees
  // the same byte form as the plain path.
  if (coding == StoredCoding::kUtf8Mark || coding == StoredCoding::kUtf16Mark) {
    // A list saved with a byte-order mark: its lines decoded, so that the
    // mark is never taken for text.
    AnyEndLineReader reader(recelist);
    Text text;
    std::string bytes;
    while (reader.Next(text)) {
      bytes = Cp932Encode(text);
      take(bytes);
    }
    return;
  }
  LineReader reader(recelist);
  while (reader.NextBytes(line)) take(line);
}

DataIdMap LoadDataIdMap(const fs::path& recelist) {
  DataIdMap map;
  if (!FileExists(recelist)) return map;
  // Each line is split on every comma, and a later line with the same data id replaces the earlier
  // one.
  for (const Text& line : ReadLinesCp932(recelist)) {
    if (IsBlank(line)) continue;
    FieldList fields;
    std::size_t start = 0;
    while (true) {
      const std::size_t comma = line.find(u',', start);
      fields.push_back(line.substr(start, comma == Text::npos ? Text::npos : comma - start));
      if (comma == Text::npos) break;
      start = comma + 1;
    }
    if (fields.size() < 5) continue;
    const Text dataId = Trim(fields[4]);
    if (dataId.empty()) continue;
    map[GetCarte(dataId)] = Trim(fields[0]);
  }
  return map;
}

Text ConvCarte(TextView dataId, const DataIdMap& map) {
  // The key is GetCarte of the trimmed id. A match returns GetCarte of its chart number; a miss
  // returns the key itself.
  const Text k = GetCarte(Trim(dataId));
  const auto it = map.find(k);
  if (it != map.end()) return GetCarte(it->second);
  return k;
}

bool CarteLookup::ListsWide(TextView dataId) const {
  // Only wide_ is searched, which holds just the ids that had non-ASCII bytes.
  return wide_.find(GetCarte(Trim(dataId))) != wide_.end();
}

}  // namespace tavo::linkage
