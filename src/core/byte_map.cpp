#include "core/byte_map.h"

#include <algorithm>

namespace tavo {

std::string_view ByteArena::Keep(std::string_view bytes) {
  if (bytes.empty()) return {};
  if (bytes.size() > left_) {
    // Blocks of 64 KiB; a longer key gets one of its own size.
    constexpr std::size_t kBlock = 64 * 1024;
    const std::size_t size = std::max(kBlock, bytes.size());
    blocks_.push_back(std::unique_ptr<char[]>(new char[size]));
    free_ = blocks_.back().get();
    left_ = size;
  }
  char* const kept = free_;
  std::memcpy(kept, bytes.data(), bytes.size());
  free_ += bytes.size();
  left_ -= bytes.size();
  return {kept, bytes.size()};
}

void ByteArena::Clear() {
  blocks_.clear();
  free_ = nullptr;
  left_ = 0;
}

}  // namespace tavo
