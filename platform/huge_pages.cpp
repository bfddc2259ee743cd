#include "platform/huge_pages.h"

#include <malloc.h>
#include <sys/resource.h>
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

// The heap's first growth is a whole step: address space (and commit charge) only until it is used,
// advised as a whole. The step is what the work expects to take of the heap, at least the smallest
// step, so that a small conversion holds little and a large one, whatever its size, keeps all its
// blocks, the large ones included, on the advised step as a model of a million triangles does.
// malloc adds at most kLargestTopPadBytes beyond a request each time it grows the heap later (its pad
// is an int). Free memory at the heap's top goes back to the system only beyond two steps, down to
// one (never, for steps beyond what an int holds twice).
constexpr std::size_t kSmallestHeapStepBytes = std::size_t{64} << 20;
constexpr std::size_t kLargestTopPadBytes = std::size_t{1} << 30;
// Blocks from this size on are mapped on their own and unmapped when freed, as malloc does for
// large blocks, once the heap's top has no room for them; smaller ones, including the medium blocks
// malloc would first map, lie in the heap.
constexpr std::size_t kOwnMappingBytes = std::size_t{1} << 20;
// malloc's own pad, for a heap that is not on huge pages.
constexpr std::size_t kPlainTopPadBytes = std::size_t{128} << 10;
// malloc's own limit on the blocks it maps (M_MMAP_MAX), put back after the heap's first step.
constexpr int kMallocMappingsMax = 65536;
// Under a limit on address space or data (RLIMIT_AS, RLIMIT_DATA), a step takes at most this part
// of the room left: the rest stays for memory that does not come from the heap, and for the request
// that malloc grows the heap by beyond its pad.
constexpr std::size_t kLimitRoomShare = 4;

// The end of the heap as advised so far; null while the heap is not on huge pages.
std::atomic<char*> g_advisedEnd{nullptr};
// The step the work asked for; the pad of each later growth is that, or less under a limit.
std::atomic<std::size_t> g_step{0};

char* HeapEnd() { return static_cast<char*>(::sbrk(0)); }

void SetHeapStep(std::size_t step) {
  ::mallopt(M_TOP_PAD, static_cast<int>(std::min(step, kLargestTopPadBytes)));
  ::mallopt(M_TRIM_THRESHOLD, step <= INT_MAX / 2 ? static_cast<int>(2 * step) : -1);
}

// The room left under the limits on address space and data, from what the process holds now;
// SIZE_MAX without such limits.
std::size_t RoomUnderLimits() {
  rlimit addressSpace{RLIM_INFINITY, RLIM_INFINITY}, data{RLIM_INFINITY, RLIM_INFINITY};
  ::getrlimit(RLIMIT_AS, &addressSpace);
  ::getrlimit(RLIMIT_DATA, &data);
  if (addressSpace.rlim_cur == RLIM_INFINITY && data.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
  // /proc/self/statm: total size, resident, shared, text, libraries, data and stack, in pages.
  std::ifstream statm("/proc/self/statm");
  std::size_t sizePages = 0, unused = 0, dataPages = 0;
  if (!(statm >> sizePages >> unused >> unused >> unused >> unused >> dataPages)) return 0;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  const auto roomUnder = [](const rlimit& limit, std::size_t used) -> std::size_t {
    if (limit.rlim_cur == RLIM_INFINITY) return SIZE_MAX;
    const auto most = static_cast<std::size_t>(limit.rlim_cur);
    return most > used ? most - used : 0;
  };
  return std::min(roomUnder(addressSpace, sizePages * page), roomUnder(data, dataPages * page));
}

// The largest step the limits leave room for, in whole huge pages (0 when they leave none).
std::size_t StepRoom() {
  const std::size_t room = RoomUnderLimits();
  return room == SIZE_MAX ? SIZE_MAX : room / kLimitRoomShare / kHugePageBytes * kHugePageBytes;
}

// Grows the heap by `step` beyond `probe` bytes now: a block of `probe` bytes, more than all the free
// memory malloc holds, can only come from a grown heap. For the moment malloc maps no block of its
// own, so the block comes from the heap whatever its size, and the part of the step beyond malloc's
// pad comes with it; volatile keeps the compiler from taking the pair away. Answers whether the heap
// grew past `before`.
bool GrowHeap(std::size_t step, std::size_t probe, const char* before) {
  SetHeapStep(step);
  const std::size_t pad = std::min(step, kLargestTopPadBytes);
  ::mallopt(M_MMAP_MAX, 0);
  void* volatile grown = std::malloc(probe + (step - pad));
  std::free(grown);
  ::mallopt(M_MMAP_MAX, kMallocMappingsMax);
  return grown != nullptr && HeapEnd() > before;
}

// The step for a work that expects to take `expectedBytes` of the heap: that much, at least the
// smallest step, in whole huge pages.
std::size_t HeapStepFor(std::size_t expectedBytes) {
  const std::size_t step = std::max(std::min(expectedBytes, SIZE_MAX / 2), kSmallestHeapStepBytes);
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
  // The free blocks malloc holds are used first, and the growth after them is advised by
  // AdviseHeapGrowth. Where the system refuses the step (no room for it, or a limit on the data
  // segment), half as much, down to the smallest step.
  const std::size_t probe = ::mallinfo2().fordblks + kOwnMappingBytes;
  std::size_t step = std::min(HeapStepFor(expectedBytes), StepRoom());
  bool grown = false;
  for (; step >= kSmallestHeapStepBytes && !grown; step = step / 2 / kHugePageBytes * kHugePageBytes) {
    grown = GrowHeap(step, probe, before);
    if (grown) g_step.store(step);
  }
  if (!grown) {
    // The heap could not grow (no brk heap here, or no room for it): small steps again.
    SetHeapStep(kPlainTopPadBytes);
    return false;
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
  if (end > advised) {
    Detail::AdviseWholePages(advised, static_cast<std::size_t>(end - advised), kHugePageBytes, MADV_HUGEPAGE);
    // Under a limit, the heap's growth has taken room: the next growth's pad leaves its share.
    const std::size_t room = StepRoom();
    if (room < g_step.load()) SetHeapStep(std::max(room, kPlainTopPadBytes));
  }
}

bool HeapIsOnHugePages() { return g_advisedEnd.load(std::memory_order_relaxed) != nullptr; }

}  // namespace Tavrin::Platform
