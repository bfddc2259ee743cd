#pragma once
// CTavrinBlockPool<T>: the element storage of the model's tables, a list of T whose elements never
// move, allocated a block at a time instead of one element at a time.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#include "platform/huge_pages.h"

namespace Tavrin {

// Behavior and limitations:
// - An element keeps its address until it is removed or the pool is cleared or destroyed: the tables
//   hand out pointers and references to their elements.
// - Every new block doubles the capacity, so n appends cost about log2(n) allocations and the unused
//   tail is below half of the capacity. The first block holds at least kSmallestFirstBlock elements;
//   a Reserve on an empty pool sizes it to the next power of two of the count reserved, so a table
//   filled to a known size takes one block.
// - RemoveLast keeps the blocks; Clear frees them.
// - A block of kLargeBlockBytes or more starts on a 2 MiB boundary and asks for huge pages: filling
//   a million-triangle table then takes a few hundred page faults instead of tens of thousands.
template <class T>
class CTavrinBlockPool {
 public:
  CTavrinBlockPool() = default;
  CTavrinBlockPool(const CTavrinBlockPool&) = delete;
  CTavrinBlockPool& operator=(const CTavrinBlockPool&) = delete;
  ~CTavrinBlockPool() { Clear(); }

  std::size_t Size() const { return size_; }
  bool Empty() const { return size_ == 0; }
  std::size_t Capacity() const { return capacity_; }

  T& operator[](std::size_t index) {
    assert(index < size_);
    return *Slot(index);
  }
  const T& operator[](std::size_t index) const {
    assert(index < size_);
    return *Slot(index);
  }

  // Constructs the element in place; answers it. A constructor that throws leaves the pool as it was.
  template <class... Args>
  T& Emplace(Args&&... args) {
    if (size_ == capacity_) Grow(size_ + 1);
    T* slot = Slot(size_);
    ::new (static_cast<void*>(slot)) T(std::forward<Args>(args)...);
    ++size_;
    return *slot;
  }

  void RemoveLast() {
    if (size_ == 0) return;
    --size_;
    Slot(size_)->~T();
  }

  // Makes room for `count` elements in all.
  void Reserve(std::size_t count) {
    if (count > capacity_) Grow(count);
  }

  // Destroys the elements in order and frees every block.
  void Clear() {
    for (std::size_t i = 0; i < size_; ++i) Slot(i)->~T();
    size_ = 0;
    if (first_) Allocator().deallocate(first_, std::size_t{1} << shift_);
    for (std::size_t k = 0; k < more_.size(); ++k) Allocator().deallocate(more_[k], std::size_t{1} << (shift_ + k));
    first_ = nullptr;
    std::vector<T*>().swap(more_);
    capacity_ = 0;
    shift_ = 0;
  }

  static constexpr std::size_t kSmallestFirstBlock = 4;
  static constexpr std::size_t kLargeBlockBytes = Platform::kHugePageAdviceBytes;

 private:
  // Large blocks lie on huge pages (Platform::HugePageAllocator).
  using Allocator = Platform::HugePageAllocator<T>;

  static T* AllocateBlock(std::size_t count) { return Allocator().allocate(count); }

  // The first block holds 2^shift_ elements, block k >= 1 (more_[k - 1]) holds 2^(shift_ + k - 1),
  // so block k starts at 2^(shift_ + k - 1) and an element's block is the bit width of its index
  // shifted right by shift_.
  T* Slot(std::size_t index) const {
    const std::size_t high = index >> shift_;
    if (high == 0) return first_ + index;
    const auto k = static_cast<std::size_t>(std::bit_width(high));
    return more_[k - 1] + (index - (std::size_t{1} << (shift_ + k - 1)));
  }

  void Grow(std::size_t count) {
    if (!first_) {
      shift_ = static_cast<unsigned>(std::bit_width(std::max(count, kSmallestFirstBlock) - 1));
      first_ = AllocateBlock(std::size_t{1} << shift_);
      capacity_ = std::size_t{1} << shift_;
    }
    while (capacity_ < count) {
      // Room for the pointer first, so that a failure loses no block.
      if (more_.size() == more_.capacity()) more_.reserve(std::max<std::size_t>(8, 2 * more_.size()));
      more_.push_back(AllocateBlock(capacity_));
      capacity_ *= 2;
    }
  }

  T* first_ = nullptr;
  std::vector<T*> more_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  unsigned shift_ = 0;
};

}  // namespace Tavrin
