// The byte-keyed map against a standard map, on random keys of every length
// (none, short, past sixteen bytes, with NUL and high bytes), given once or
// again with a new value, and on keys never given.
#include "core/byte_map.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <unordered_map>

namespace tavo {
namespace {

TEST(ByteMap, AssignAndFindSameAsAStandardMap) {
  std::mt19937 rng(4242);
  auto randomBytes = [&](std::size_t length) {
    // Few distinct bytes, so that keys often share their first or last bytes.
    const char alphabet[] = {'D', '0', '1', '\0', ',', '\x81', '\xFC'};
    std::string s;
    for (std::size_t i = 0; i < length; ++i) s += alphabet[rng() % std::size(alphabet)];
    return s;
  };
  auto randomKey = [&] {
    const std::size_t lengths[] = {0, 1, 2, 3, 4, 5, 7, 8, 9, 10, 15, 16, 17, 24, 40};
    return randomBytes(lengths[rng() % std::size(lengths)]);
  };
  ByteMap<std::string_view> map;
  std::unordered_map<std::string, std::string> expected;
  for (int round = 0; round < 30000; ++round) {
    const std::string key = randomKey();
    if (rng() % 3 != 0) {
      // The map keeps its own copy of a string_view value: the source goes away.
      std::string value = randomBytes(rng() % 12);
      map.Assign(key, value);
      expected[key] = value;
      value.assign(value.size(), '#');
    }
    const std::string probe = rng() % 2 ? key : randomKey();
    const auto* hit = map.Find(probe);
    const auto it = expected.find(probe);
    ASSERT_EQ(hit != nullptr, it != expected.end()) << round;
    if (hit) {
      ASSERT_EQ(*hit, it->second) << round;
      ASSERT_EQ(map.Find(probe, ByteMap<std::string_view>::HashOf(probe)), hit) << round;
    }
    ASSERT_EQ(map.size(), expected.size()) << round;
  }
  // Everything given is still there after the table grew many times, in a
  // copy too, and in a map moved from the copy.
  const ByteMap<std::string_view> copy = map;
  map.Clear();
  EXPECT_EQ(map.Find(expected.begin()->first), nullptr);
  map.Assign("after", "clear");
  ByteMap<std::string_view> moved = copy;
  const ByteMap<std::string_view> target = std::move(moved);
  for (const auto* m : {&copy, &target}) {
    ASSERT_EQ(m->size(), expected.size());
    for (const auto& [key, value] : expected) {
      const auto* hit = m->Find(key);
      ASSERT_NE(hit, nullptr);
      EXPECT_EQ(*hit, value);
    }
  }
  EXPECT_EQ(*map.Find("after"), "clear");
}

// Insert keeps the first value, Assign the last, on keys of 0 to 24 bytes
// whose bytes include 00 and FF, so that a key differs from another only in
// a zero byte at its end or in the top bits of a byte.
TEST(ByteMap, InsertKeepsTheFirstValueAssignTheLast) {
  std::mt19937 rng(16);
  static constexpr char kBytes[] = {'0', '1', '\0', '\xFF'};
  auto key = [&] {
    std::string k;
    for (unsigned n = rng() % 25; n > 0; --n) k.push_back(kBytes[rng() % 4]);
    return k;
  };
  ByteMap<std::uint32_t> index;
  std::unordered_map<std::string, std::uint32_t> plain;
  for (std::uint32_t i = 0; i < 20000; ++i) {
    const std::string k = key();
    if (i % 3 == 0) {
      index.Assign(k, i);
      plain[k] = i;
    } else {
      EXPECT_EQ(index.Insert(k, i), plain.emplace(k, i).second);
    }
  }
  EXPECT_EQ(index.size(), plain.size());
  for (int i = 0; i < 20000; ++i) {
    const std::string k = key();
    const auto it = plain.find(k);
    const auto* found = index.Find(k);
    ASSERT_EQ(found != nullptr, it != plain.end()) << k;
    if (found) {
      ASSERT_EQ(*found, it->second) << k;
    }
  }
  index.Clear();
  EXPECT_EQ(index.Find(""), nullptr);
  EXPECT_EQ(index.size(), 0u);
}

TEST(ByteMap, EmptyMapFindsNothing) {
  const ByteMap<std::uint32_t> map;
  EXPECT_EQ(map.Find(""), nullptr);
  EXPECT_EQ(map.Find("D001"), nullptr);
  EXPECT_EQ(map.size(), 0u);
  EXPECT_TRUE(map.empty());
}

// Keys that differ in one byte, in their length or only by a trailing zero
// byte, at every length where the hash reads the key differently, hash apart;
// and the low bits, which pick the slot, differ among a run of chart numbers.
TEST(ByteHash, NearKeysHashApart) {
  const ByteHash hash;
  const std::string cases[] = {"",
                               std::string(1, '\0'),
                               std::string(2, '\0'),
                               "0",
                               "00",
                               "01",
                               "10",
                               "0001",
                               "00001",
                               "1000",
                               "1234567",
                               "12345678",
                               "123456789",
                               "1234567890123456",
                               "1234567890123457",
                               "2234567890123456",
                               "12345678901234567",
                               "12345678901234568",
                               "02345678901234567",
                               "12345678901234567890",
                               "12345678901234567891",
                               std::string("0001\0", 5),
                               "\x82\xA0",
                               "\x82\xA1",
                               "\x93\xFA\x96\x7B"};
  std::set<std::size_t> seen;
  for (const std::string& key : cases) {
    EXPECT_TRUE(seen.insert(hash(key)).second) << key;
  }
  std::set<std::size_t> low;
  for (int n = 0; n < 1024; ++n) low.insert(hash(std::to_string(100000 + n)) & 1023);
  EXPECT_GT(low.size(), 600u);  // about 1 - 1/e of 1024 for a random hash
}

TEST(ByteArena, KeptBytesStayWhereTheyAre) {
  ByteArena arena;
  std::vector<std::pair<std::string_view, std::string>> kept;
  for (std::size_t n = 0; n < 3000; ++n) {
    const std::string bytes(n % 200 == 199 ? 70000 : n % 40, static_cast<char>('A' + n % 26));
    kept.emplace_back(arena.Keep(bytes), bytes);
  }
  ByteArena moved = std::move(arena);
  for (const auto& [view, bytes] : kept) EXPECT_EQ(view, bytes);
  moved.Clear();
  EXPECT_EQ(moved.Keep("x"), "x");
}

}  // namespace
}  // namespace tavo
