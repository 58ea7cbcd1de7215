// The bytes of an output being built: lines are written straight into it.
#pragma once

#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

namespace tavo {

// Bytes appended at the end of a buffer that only grows; its bytes past the
// end are left unfilled. A run's lines are built straight into it.
class OutputBlock {
 public:
  // Room for up to n bytes at the end; Grow() then keeps those filled.
  // Bytes written into an earlier room are kept when it grows.
  char* Room(std::size_t n) {
    if (capacity_ - size_ < n) Reserve(size_ + n);
    return data_.get() + size_;
  }
  void Grow(std::size_t n) { size_ += n; }
  // The n bytes added at the end, to be filled.
  char* Extend(std::size_t n) {
    char* at = Room(n);
    size_ += n;
    return at;
  }
  void Append(std::string_view bytes) {
    if (!bytes.empty()) std::memcpy(Extend(bytes.size()), bytes.data(), bytes.size());
  }
  void Put(char c) { *Extend(1) = c; }
  std::string_view view() const { return {data_.get(), size_}; }
  const char* data() const { return data_.get(); }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  void clear() { size_ = 0; }
  void swap(OutputBlock& other) noexcept {
    data_.swap(other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }
  // Room for `atLeast` bytes in all, the ones there kept.
  void Reserve(std::size_t atLeast);

 private:
  std::unique_ptr<char[]> data_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace tavo
