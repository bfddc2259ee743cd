#pragma once
// Huge pages for the large arrays of a conversion. A fresh 4 KiB page costs a fault and a zeroing of
// its own; a million-triangle model's arrays take tens of thousands of them, a large part of the
// conversion's time. Over a 2 MiB-aligned range that the kernel allows (THP in "madvise" mode), one
// fault maps 2 MiB instead.

#include <sys/mman.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <new>
#include <vector>

namespace Tavrin::Platform {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

namespace Detail {
// Gives `advice` for the whole `page`-sized pages inside [data, data + bytes), when there are any.
inline void AdviseWholePages(const void* data, std::size_t bytes, std::uintptr_t page, int advice) {
  const auto first = reinterpret_cast<std::uintptr_t>(data);
  const auto from = (first + page - 1) / page * page;
  const auto to = (first + bytes) / page * page;
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, advice);
}
}  // namespace Detail

// Asks for huge pages over the 2 MiB-aligned part of [data, data + bytes), when there is one. The
// huge pages lie inside the range, so the advice takes no memory that the range does not. Only
// advice: a kernel that declines keeps small pages, and nothing is reported. It pays only for memory
// that has not been touched yet, so call it before filling.
inline void AdviseHugePages(const void* data, std::size_t bytes) {
  if (data == nullptr || bytes < kHugePageBytes) return;
  Detail::AdviseWholePages(data, bytes, kHugePageBytes, MADV_HUGEPAGE);
}

// Maps the whole pages inside [data, data + bytes) at once, for memory about to be written in full:
// one call instead of a page fault per 4 KiB page, which on a virtual machine costs several times the
// zeroing of the page. Only for memory that will be written anyway (the pages become resident now
// rather than a moment later); the pages at the ends, which the range shares with its neighbours, are
// left to fault as usual. Best effort: a kernel without MADV_POPULATE_WRITE (before 5.14) declines
// and the pages fault as they are written.
inline void PrefaultForWriting(const void* data, std::size_t bytes) {
  constexpr std::uintptr_t kPage = 4096;
  constexpr std::size_t kSmallest = 4 * kPage;  // below that the faults cost about what the call does
  if (data == nullptr || bytes < kSmallest) return;
  Detail::AdviseWholePages(data, bytes, kPage, MADV_POPULATE_WRITE);
}

// Whether the kernel gives huge pages to memory that asks for them: transparent huge pages in
// "always" or "madvise" mode. Without them (mode "never", or no such kernel feature) advice for huge
// pages changes nothing.
bool HugePagesOnRequest();

// Puts the heap that malloc grows (the brk heap) on huge pages where the kernel gives them on request
// (transparent huge pages in "madvise" or "always" mode), for the rest of the process: the heap then
// grows in steps sized to the work, each advised for huge pages as it is added, and blocks below 1 MiB
// stay in it rather than being mapped and unmapped on their own. A conversion's many small
// allocations (entities, names, the component's description) otherwise touch fresh 4 KiB pages one
// fault at a time, which on a virtual machine costs more than the work done on them. `expectedBytes`
// is what the work is expected to take of the heap at its peak: the heap grows by that much address
// space at once (commit charge, not memory, until it is touched), at least 64 MiB, so that a small
// work holds little and a large one finds room for all its blocks, large ones included, on advised
// memory; each later growth adds up to as much again, at most 1 GiB. Where the system refuses the
// step, half as much, down to 64 MiB; under a limit on address space or data (RLIMIT_AS,
// RLIMIT_DATA), a step takes at most a quarter of the room the limit leaves. Call it before the work
// whose memory it is for (the converter: before the import); a later call does nothing. Free memory
// up to a step stays with the process. Answers whether it did; it does nothing under
// AddressSanitizer (whose allocator is not malloc's heap), without huge pages on request, or where
// the heap cannot grow by the smallest step.
bool PutHeapOnHugePages(std::size_t expectedBytes);

// Advises the part the heap has grown by since PutHeapOnHugePages or the last call. The heap grows
// inside malloc, where nothing of ours runs: the allocators that take the heap's memory a chunk at a
// time call this before filling a chunk, so that a step's memory is advised before most of it is
// touched. Cheap (no system call) while the heap has not grown; does nothing if the heap is not on
// huge pages.
void AdviseHeapGrowth();

// Whether PutHeapOnHugePages put the heap on huge pages.
bool HeapIsOnHugePages();

// A std allocator whose large blocks (kHugePageBytes and more) start on a 2 MiB boundary and
// are advised to use huge pages from their first byte; smaller ones come from the plain heap. The
// alignment costs address space only: the skipped head of a block is never touched.
template <class T>
struct HugePageAllocator {
  using value_type = T;

  HugePageAllocator() = default;
  template <class U>
  HugePageAllocator(const HugePageAllocator<U>&) noexcept {}

  static bool IsLarge(std::size_t count) { return count >= (kHugePageBytes + sizeof(T) - 1) / sizeof(T); }

  T* allocate(std::size_t count) {
    if (!IsLarge(count)) {
      T* block = std::allocator<T>().allocate(count);
      AdviseHeapGrowth();
      return block;
    }
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_array_new_length();
    void* block = ::operator new(count * sizeof(T), std::align_val_t{kHugePageBytes});
    AdviseHugePages(block, count * sizeof(T));
    return static_cast<T*>(block);
  }
  void deallocate(T* block, std::size_t count) noexcept {
    if (!IsLarge(count)) return std::allocator<T>().deallocate(block, count);
    ::operator delete(block, std::align_val_t{kHugePageBytes});
  }

  template <class U>
  bool operator==(const HugePageAllocator<U>&) const noexcept {
    return true;
  }
};

// A vector whose large storage lies on huge pages (HugePageAllocator).
template <class T>
using HugePageVector = std::vector<T, HugePageAllocator<T>>;

namespace Detail {
// Moves `values` into new storage for `count` elements, advised before the elements move in, so
// that the move itself fills huge pages.
template <class T, class Allocator>
void MoveOntoHugePages(std::vector<T, Allocator>& values, std::size_t count) {
  std::vector<T, Allocator> grown(values.get_allocator());
  grown.reserve(count);
  AdviseHeapGrowth();
  AdviseHugePages(grown.data(), count * sizeof(T));
  grown.insert(grown.end(), std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
  values.swap(grown);
}
}  // namespace Detail

// Makes room for `count` elements in all, like std::vector::reserve, for elements about to be
// appended up to that count: the new storage is advised before the elements move in, and the room
// past them is mapped at once (PrefaultForWriting).
template <class T, class Allocator>
void ReserveOnHugePages(std::vector<T, Allocator>& values, std::size_t count) {
  if (count <= values.capacity()) return;
  Detail::MoveOntoHugePages(values, count);
  PrefaultForWriting(values.data() + values.size(), (count - values.size()) * sizeof(T));
}

// For appending one element at a time: when `values` is full, doubles its capacity on huge pages,
// so that a growing array of unknown final size keeps the growth of push_back without its small
// pages. The new room is not mapped ahead: the array may stop growing anywhere in it.
template <class T, class Allocator>
void GrowOnHugePages(std::vector<T, Allocator>& values) {
  if (values.size() < values.capacity()) return;
  Detail::MoveOntoHugePages(values, std::max<std::size_t>(16, 2 * values.capacity()));
}

}  // namespace Tavrin::Platform
