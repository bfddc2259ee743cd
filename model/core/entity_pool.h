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
// - The first 64 chunks come from the heap; later ones, a quarter of the size, are cut from 2 MiB
//   regions on huge pages where the kernel offers them for the asking (transparent huge pages in
//   "always" or "madvise" mode), so that a model of many objects faults in a few hundred huge pages
//   instead of tens of thousands of small ones.
// - Safe to use from several threads at once (one lock).
// - Slots are aligned to kGranularity and no more: a type that needs a larger alignment cannot be
//   given a slot (the allocator below and the entities' and tables' operator new refuse to compile).
// - Under AddressSanitizer (platform/address_sanitizer.h) every allocation goes to the global
//   operator new and delete instead: a slot reused at once, right beside the next live one, would
//   hide a write through a stale pointer, an overflow into the next object and a double release.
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

// Every slot starts on the default new alignment, and no type of more than that reaches a slot: the
// classes that live here delete their aligned operator new, which a type of more than the default
// new alignment would pick.
static_assert(CTavrinEntityPool::kGranularity == __STDCPP_DEFAULT_NEW_ALIGNMENT__);

// A standard allocator on CTavrinEntityPool, for the node-based containers that entities keep (the
// nodes of a set or list of handles are allocated one by one).
template <class T>
class CTavrinPoolAllocator {
 public:
  using value_type = T;
  static_assert(alignof(T) <= CTavrinEntityPool::kGranularity, "a slot of the entity pool is aligned to 16 bytes only");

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
