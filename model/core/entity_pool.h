#pragma once
// CTavrinEntityPool: the memory every entity object lives in, with the backing tables and the small
// element blocks of the entities' tables.

#include <cstddef>
#include <cstdint>
#include <new>

namespace Tavrin {

// A model of a few thousand objects holds tens of thousands of entities (each 3D object brings its
// geometry, four tables and usually a transform node and transform), made one after the other and
// destroyed together when their document is cleared. The pool hands them out from large chunks
// instead of one heap block each: sizes are rounded up to a multiple of kGranularity and every size
// keeps its own free slots, which later entities of that size reuse. The tables of those entities
// (their backing tables, and element blocks of up to kLargestPooled bytes, all the storage of a
// small object) come from here too.
//
// Behavior and limitations:
// - Sizes above kLargestPooled go to the global operator new and delete.
// - Chunks are never given back: the memory of cleared documents serves the entities made later.
// - Safe to use from several threads at once (one lock).
// - Under AddressSanitizer a free slot and the untouched rest of a chunk are poisoned, so that a
//   destroyed entity read or written through a stale pointer is still reported.
class CTavrinEntityPool {
 public:
  static constexpr std::size_t kGranularity = 16;
  static constexpr std::size_t kLargestPooled = 2048;
  static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;

  // Memory for one object of `size` bytes, aligned for any object of at most the default new
  // alignment. Throws std::bad_alloc when no memory is left.
  static void* Allocate(std::size_t size);
  // Gives back memory that Allocate answered for the same `size`. Null does nothing.
  static void Release(void* memory, std::size_t size) noexcept;
};

// A standard allocator on CTavrinEntityPool, for the node-based containers that entities keep (the
// nodes of a set or list of handles are allocated one by one).
template <class T>
class CTavrinPoolAllocator {
 public:
  using value_type = T;
  static_assert(alignof(T) <= CTavrinEntityPool::kGranularity);

  CTavrinPoolAllocator() = default;
  template <class U>
  CTavrinPoolAllocator(const CTavrinPoolAllocator<U>&) noexcept {}

  T* allocate(std::size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(CTavrinEntityPool::Allocate(count * sizeof(T)));
  }
  void deallocate(T* memory, std::size_t count) noexcept { CTavrinEntityPool::Release(memory, count * sizeof(T)); }

  template <class U>
  bool operator==(const CTavrinPoolAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace Tavrin
