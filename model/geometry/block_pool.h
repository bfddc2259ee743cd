#pragma once
// CTavrinBlockPool<T>: the element storage of the model's tables, a list of T whose elements never
// move, allocated a block at a time instead of one element at a time.

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstddef>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/core/entity_pool.h"
#include "platform/huge_pages.h"

namespace Tavrin {

// Behavior and limitations:
// - An element keeps its address until it is removed or the pool is cleared or destroyed: the tables
//   hand out pointers and references to their elements.
// - The first block holds at least kSmallestFirstBlock elements; a Reserve on an empty pool sizes it
//   to exactly the count reserved, so a table filled to a known size takes one block and no slack.
//   Every later block about doubles the capacity, so n appends cost about log2(n) allocations and
//   the unused tail is below half of the capacity.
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

  // Calls f(element) for every element in order, a block at a time: cheaper than indexing each one.
  // f must not add or remove elements.
  template <class F>
  void ForEach(F&& f) {
    ForEachIn(*this, f);
  }
  template <class F>
  void ForEach(F&& f) const {
    ForEachIn(*this, f);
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
  // Reserve, for elements about to be appended up to `count`: their slots are mapped at once
  // (Platform::PrefaultForWriting) rather than a page fault at a time as they are written.
  void ReserveForAppending(std::size_t count) {
    Reserve(count);
    PrefaultSlots(size_, count);
  }

  // Destroys the elements in order and frees every block.
  void Clear() {
    for (std::size_t i = 0; i < size_; ++i) Slot(i)->~T();
    size_ = 0;
    if (first_) ReleaseBlock(first_, firstCapacity_);
    for (std::size_t j = 0; j < BlockCount(); ++j) ReleaseBlock(Block(j), std::size_t{1} << (shift_ + j));
    first_ = nullptr;
    second_ = nullptr;
    std::vector<T*>().swap(more_);
    capacity_ = 0;
    firstCapacity_ = 0;
    shift_ = 0;
  }

  static constexpr std::size_t kSmallestFirstBlock = 4;
  static constexpr std::size_t kLargeBlockBytes = Platform::kHugePageBytes;

 private:
  // Large blocks lie on huge pages (Platform::HugePageAllocator).
  using Allocator = Platform::HugePageAllocator<T>;

  // Small blocks, the whole storage of most tables of a model of many small objects, come from
  // CTavrinEntityPool: they cost no heap block of their own.
  using SmallAllocator = CTavrinPoolAllocator<T>;
  static bool Pooled(std::size_t count) { return count <= CTavrinEntityPool::kLargestPooled / sizeof(T); }

  static T* AllocateBlock(std::size_t count) {
    return Pooled(count) ? SmallAllocator().allocate(count) : Allocator().allocate(count);
  }
  static void ReleaseBlock(T* block, std::size_t count) noexcept {
    if (Pooled(count)) {
      SmallAllocator().deallocate(block, count);
    } else {
      Allocator().deallocate(block, count);
    }
  }

  // The first block holds firstCapacity_ (F) elements. Later block j (second_, then more_) holds
  // 2^(shift_ + j), where 2^shift_ is the largest power of two not above F, so it starts at
  // F + 2^shift_ * (2^j - 1): past the first block, an element's block is one less than the bit width
  // of (rest >> shift_) + 1.
  T* Slot(std::size_t index) const {
    if (index < firstCapacity_) return first_ + index;
    const std::size_t rest = index - firstCapacity_;
    const auto j = static_cast<std::size_t>(std::bit_width((rest >> shift_) + 1)) - 1;
    return Block(j) + (rest - (((std::size_t{1} << j) - 1) << shift_));
  }
  // Most tables that outgrow their first block do so once (the split quadrilaterals of a table filled
  // to its known size), so the second block's address is kept inline and costs no list of blocks.
  T* Block(std::size_t j) const { return j == 0 ? second_ : more_[j - 1]; }
  // The blocks after the first.
  std::size_t BlockCount() const { return second_ ? 1 + more_.size() : 0; }

  template <class Pool, class F>
  static void ForEachIn(Pool& pool, F& f) {
    using Element = std::conditional_t<std::is_const_v<Pool>, const T, T>;
    std::size_t left = pool.size_;
    Element* block = pool.first_;
    std::size_t blockSize = pool.firstCapacity_;
    for (std::size_t j = 0;; ++j) {
      const std::size_t count = std::min(left, blockSize);
      for (std::size_t i = 0; i < count; ++i) f(block[i]);
      left -= count;
      if (left == 0) return;
      block = pool.Block(j);
      blockSize = std::size_t{1} << (pool.shift_ + j);
    }
  }

  // Maps the slots [from, to), block by block.
  void PrefaultSlots(std::size_t from, std::size_t to) const {
    assert(from >= to || to <= capacity_);
    std::size_t blockStart = 0;
    std::size_t blockSize = firstCapacity_;
    for (std::size_t j = 0; from < to && blockSize > 0; ++j) {
      const std::size_t blockEnd = blockStart + blockSize;
      if (from < blockEnd) {
        const std::size_t end = std::min(to, blockEnd);
        Platform::PrefaultForWriting(Slot(from), (end - from) * sizeof(T));
        from = end;
      }
      blockStart = blockEnd;
      blockSize = j < BlockCount() ? std::size_t{1} << (shift_ + j) : 0;
    }
  }

  void Grow(std::size_t count) {
    if (!first_) {
      const std::size_t first = std::max(count, kSmallestFirstBlock);
      first_ = AllocateBlock(first);
      firstCapacity_ = first;
      capacity_ = first;
      shift_ = static_cast<unsigned>(std::bit_width(first)) - 1;
    }
    while (capacity_ < count) {
      const std::size_t block = std::size_t{1} << (shift_ + BlockCount());
      if (!second_) {
        second_ = AllocateBlock(block);
      } else {
        // Room for the pointer first, so that a failure loses no block.
        if (more_.size() == more_.capacity()) more_.reserve(std::max<std::size_t>(8, 2 * more_.size()));
        more_.push_back(AllocateBlock(block));
      }
      capacity_ += block;
    }
  }

  T* first_ = nullptr;
  T* second_ = nullptr;
  // The blocks after the second.
  std::vector<T*> more_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t firstCapacity_ = 0;
  unsigned shift_ = 0;
};

}  // namespace Tavrin
