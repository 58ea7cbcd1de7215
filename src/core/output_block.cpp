#include "core/output_block.h"

#include <algorithm>

namespace tavo {

void OutputBlock::Reserve(std::size_t atLeast) {
  if (atLeast <= capacity_) return;
  const std::size_t capacity = std::max({atLeast, capacity_ * 2, std::size_t{4096}});
  std::unique_ptr<char[]> data(new char[capacity]);  // left unfilled
  // Also the bytes past the end: a line being written into its room moves
  // with the block when it needs more.
  if (capacity_ != 0) std::memcpy(data.get(), data_.get(), capacity_);
  data_ = std::move(data);
  capacity_ = capacity;
}

}  // namespace tavo
