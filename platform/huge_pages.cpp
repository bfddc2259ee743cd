#include "platform/huge_pages.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "platform/address_sanitizer.h"

namespace Tavrin::Platform {

namespace {

// Each time the heap grows, it grows by a step beyond what the allocation asks: address space (and
// commit charge) only until it is used, advised as a whole. The step is what the work expects to take of the
// heap, between these bounds: a small conversion holds little, and one of millions of triangles seldom
// meets a step that is not advised yet. Free memory at the heap's top goes back to the system only
// beyond two steps, down to one.
constexpr std::size_t kSmallestHeapStepBytes = std::size_t{64} << 20;
constexpr std::size_t kLargestHeapStepBytes = std::size_t{1} << 30;
// Blocks from this size on are mapped on their own and unmapped when freed, as malloc does for
// large blocks; smaller ones, including the medium blocks malloc would first map, lie in the heap.
constexpr std::size_t kOwnMappingBytes = std::size_t{1} << 20;
// The largest block malloc can be told to take from the heap.
constexpr std::size_t kLargestHeapProbeBytes = std::size_t{32} << 20;

// The end of the heap as advised so far; null while the heap is not on huge pages.
std::atomic<char*> g_advisedEnd{nullptr};

char* HeapEnd() { return static_cast<char*>(::sbrk(0)); }

void SetHeapStep(std::size_t step) {
  ::mallopt(M_TOP_PAD, static_cast<int>(step));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(std::min<std::size_t>(2 * step, INT_MAX)));
}

// Grows the heap by `step` beyond `probe` bytes now: a block of `probe` bytes, more than all the free
// memory malloc holds, can only come from a grown heap. For the moment malloc takes it from the heap
// whatever its size; volatile keeps the compiler from taking the pair away. Answers whether the heap
// grew past `before`.
bool GrowHeap(std::size_t step, std::size_t probe, const char* before) {
  SetHeapStep(step);
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kLargestHeapProbeBytes));
  void* volatile grown = std::malloc(probe);
  std::free(grown);
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
  return HeapEnd() > before;
}

// The step for a work that expects to take `expectedBytes` of the heap: that much, between the
// smallest and the largest step, in whole huge pages.
std::size_t HeapStepFor(std::size_t expectedBytes) {
  const std::size_t step = std::clamp(expectedBytes, kSmallestHeapStepBytes, kLargestHeapStepBytes);
  return (step + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
}

}  // namespace

bool HugePagesOnRequest() {
  std::ifstream mode("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text;
  std::getline(mode, text);
  return text.find("[always]") != std::string::npos || text.find("[madvise]") != std::string::npos;
}

bool PutHeapOnHugePages(std::size_t expectedBytes) {
#if defined(__GLIBC__)
  if (kAddressSanitizer || g_advisedEnd.load() != nullptr || !HugePagesOnRequest()) return false;
  char* const before = HeapEnd();
  if (before == reinterpret_cast<char*>(-1)) return false;
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(kOwnMappingBytes));
  // The heap grows by its first step now, so that the step is advised before anything lands in it.
  // With more free memory than a block malloc can be told to take from the heap, those free blocks
  // are used first, and the growth after them is advised by AdviseHeapGrowth.
  const std::size_t step = HeapStepFor(expectedBytes);
  const std::size_t free = ::mallinfo2().fordblks;
  if (free < kLargestHeapProbeBytes - kOwnMappingBytes) {
    const std::size_t probe = free + kOwnMappingBytes;
    // Where the system refuses the step (no room for it, or a limit on the data segment), the smallest.
    const bool grown = GrowHeap(step, probe, before) ||
                       (step > kSmallestHeapStepBytes && GrowHeap(kSmallestHeapStepBytes, probe, before));
    if (!grown) {
      // The heap could not grow (no brk heap here, or no room for it): small steps again.
      SetHeapStep(128 << 10);
      return false;
    }
  } else {
    SetHeapStep(step);
  }
  // The free room at the heap's top, which new blocks are cut from once the free blocks are used.
  const std::size_t top = ::mallinfo2().keepcost;
  // The room at the top ends where the heap does; what lies below it is in use or given back.
  char* const after = HeapEnd();
  Detail::AdviseWholePages(after - top, top, kHugePageBytes, MADV_HUGEPAGE);
  g_advisedEnd.store(after);
  return true;
#else
  return false;
#endif
}

void AdviseHeapGrowth() {
  char* advised = g_advisedEnd.load(std::memory_order_relaxed);
  if (advised == nullptr) return;
  char* const end = HeapEnd();
  // After a trim the advised end follows the heap down, and the growth after it is advised from
  // there.
  if (end == advised || end == reinterpret_cast<char*>(-1)) return;
  if (!g_advisedEnd.compare_exchange_strong(advised, end)) return;  // another thread does it
  if (end > advised) Detail::AdviseWholePages(advised, static_cast<std::size_t>(end - advised), kHugePageBytes, MADV_HUGEPAGE);
}

bool HeapIsOnHugePages() { return g_advisedEnd.load(std::memory_order_relaxed) != nullptr; }

}  // namespace Tavrin::Platform
