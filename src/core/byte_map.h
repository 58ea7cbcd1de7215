// Maps keyed by byte strings (patient and chart numbers, Shift_JIS bytes),
// looked up once per line of a long file in no particular order. The table is
// tsl::robin_map keyed by views: the key bytes live elsewhere (in a ByteMap's
// own arena, or in a store of the caller), so a slot is small and a table of
// some ten thousand keys stays in the processor's cache. 32 bits of each
// key's hash sit in its slot, so a miss rarely reads a key's bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <tsl/robin_map.h>

namespace tavo {

// The hash of byte keys: a few multiplications for keys of up to 16 bytes,
// every input bit reaching the low bits that pick a slot.
struct ByteHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view key) const noexcept {
    const char* p = key.data();
    const std::size_t n = key.size();
    std::uint64_t a = 0;
    std::uint64_t b = n;
    if (n > 16) {
      // Every whole eight bytes, then the last eight (overlapping the ones before).
      for (std::size_t i = 0; i + 8 < n; i += 8) a = Mix(a ^ Load64(p + i), 0x9E3779B97F4A7C15ull);
      a ^= Load64(p + n - 8);
    } else if (n >= 8) {
      a = Load64(p) + n;
      b = Load64(p + n - 8);
    } else if (n >= 4) {
      a = Load32(p);
      b |= std::uint64_t{Load32(p + n - 4)} << 32;
    } else if (n > 0) {
      const auto byte = [&](std::size_t i) {
        return std::uint64_t{static_cast<unsigned char>(p[i])};
      };
      a = byte(0) << 16 | byte(n / 2) << 8 | byte(n - 1);
    }
    return static_cast<std::size_t>(Mix(a ^ 0xA0761D6478BD642Full, b ^ 0xE7037ED1A0B428DBull));
  }

  // Two words to one, every input bit reaching every output bit.
  static std::uint64_t Mix(std::uint64_t a, std::uint64_t b) {
    std::uint64_t h = (a ^ (b << 32 | b >> 32)) * 0xBF58476D1CE4E5B9ull;
    h ^= h >> 29;
    h = (h ^ b) * 0x94D049BB133111EBull;
    return h ^ h >> 32;
  }
  static std::uint64_t Load64(const char* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  }
  static std::uint32_t Load32(const char* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
  }
};

// Equality of byte keys: keys of 4 to 16 bytes (most of ours) compare as two
// overlapping words each, without a call to memcmp.
struct ByteEqual {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept {
    const std::size_t n = a.size();
    if (n != b.size()) return false;
    const char* p = a.data();
    const char* q = b.data();
    if (n >= 8 && n <= 16) {
      return ByteHash::Load64(p) == ByteHash::Load64(q) &&
             ByteHash::Load64(p + n - 8) == ByteHash::Load64(q + n - 8);
    }
    if (n >= 4 && n < 8) {
      return ByteHash::Load32(p) == ByteHash::Load32(q) &&
             ByteHash::Load32(p + n - 4) == ByteHash::Load32(q + n - 4);
    }
    return n == 0 || std::memcmp(p, q, n) == 0;
  }
};

// The table over keys held elsewhere: the owner keeps the viewed bytes in place
// for as long as the table holds them. Hash and Equal may see keys their own
// way (letter case folded, say), consistently.
template <class Value, class Hash = ByteHash, class Equal = ByteEqual>
using ByteViewTable = tsl::robin_map<std::string_view, Value, Hash, Equal,
                                     std::allocator<std::pair<std::string_view, Value>>, true>;

// Bytes kept at fixed addresses until Clear(): blocks that never move.
class ByteArena {
 public:
  ByteArena() = default;
  ByteArena(const ByteArena&) = delete;
  ByteArena& operator=(const ByteArena&) = delete;
  ByteArena(ByteArena&& other) noexcept { *this = std::move(other); }
  ByteArena& operator=(ByteArena&& other) noexcept {
    blocks_ = std::move(other.blocks_);
    free_ = std::exchange(other.free_, nullptr);
    left_ = std::exchange(other.left_, 0);
    other.blocks_.clear();
    return *this;
  }
  // A copy of the bytes that stays where it is.
  std::string_view Keep(std::string_view bytes);
  void Clear();

 private:
  std::vector<std::unique_ptr<char[]>> blocks_;
  char* free_ = nullptr;  // the unused end of the last block
  std::size_t left_ = 0;
};

// A map from byte strings to values that keeps its own copy of every key (and
// of every value, when the values are string_views). Find takes a
// string_view, so a field of a line is looked up as it stands.
template <class Value>
class ByteMap {
 public:
  ByteMap() = default;
  ByteMap(const ByteMap& other) { *this = other; }
  ByteMap& operator=(const ByteMap& other) {
    if (this == &other) return *this;
    Clear();
    table_.reserve(other.size());
    for (const auto& [key, value] : other.table_) table_.emplace(arena_.Keep(key), Own(value));
    return *this;
  }
  ByteMap(ByteMap&&) noexcept = default;
  ByteMap& operator=(ByteMap&&) noexcept = default;

  // Adds the key with its value unless the key is there; true when added.
  bool Insert(std::string_view key, const Value& value) {
    const std::size_t hash = HashOf(key);
    if (table_.find(key, hash) != table_.end()) return false;
    table_.emplace(arena_.Keep(key), Own(value));
    return true;
  }
  // Sets the key's value, adding the key when needed.
  void Assign(std::string_view key, const Value& value) {
    const auto it = table_.find(key, HashOf(key));
    if (it != table_.end()) {
      it.value() = Own(value);
    } else {
      table_.emplace(arena_.Keep(key), Own(value));
    }
  }
  // The key's value, or null; valid until the map next changes.
  const Value* Find(std::string_view key) const { return Find(key, HashOf(key)); }
  // The same with the key's hash (HashOf) worked out before.
  const Value* Find(std::string_view key, std::size_t hash) const {
    const auto it = table_.find(key, hash);
    return it == table_.end() ? nullptr : &it->second;
  }
  static std::size_t HashOf(std::string_view key) { return ByteHash{}(key); }

  std::size_t size() const { return table_.size(); }
  bool empty() const { return table_.empty(); }
  void Reserve(std::size_t keys) { table_.reserve(keys); }
  void Clear() {
    table_.clear();
    arena_.Clear();
  }

 private:
  Value Own(const Value& value) {
    if constexpr (std::is_same_v<Value, std::string_view>) {
      return arena_.Keep(value);
    } else {
      return value;
    }
  }
  ByteArena arena_;
  ByteViewTable<Value> table_;
};

}  // namespace tavo
