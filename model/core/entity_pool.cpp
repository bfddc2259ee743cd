#include "model/core/entity_pool.h"

#include <sys/mman.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/address_sanitizer.h"
#include "platform/huge_pages.h"

namespace Tavrin {

namespace {

static_assert(CTavrinEntityPool::kChunkBytes >= CTavrinEntityPool::kLargestPooled);

constexpr std::size_t kClasses = CTavrinEntityPool::kLargestPooled / CTavrinEntityPool::kGranularity;

// The slots of one rounded size: those given back, then the untouched rest of the newest chunk.
struct SizeClass {
  std::vector<void*> free;
  char* next = nullptr;
  char* end = nullptr;
};

// The first chunks come from the heap, like any small allocation, so that a small model keeps the
// footprint it would have without the pool. Past them, a model of many objects faults in tens of
// thousands of fresh 4 KiB pages for its entities and small tables, a large part of an import's
// time: later chunks are cut from 2 MiB regions advised for huge pages (platform/huge_pages.h), where
// one fault maps a whole region. A huge page is resident whole, so the unused end of the newest region
// and of every size's newest chunk cost memory: those chunks are smaller, a quarter of a heap chunk.
constexpr std::size_t kChunksFromHeap = 64;
constexpr std::size_t kRegionChunkBytes = CTavrinEntityPool::kChunkBytes / 4;
static_assert(kRegionChunkBytes >= 4 * CTavrinEntityPool::kLargestPooled);
static_assert(Platform::kHugePageBytes % kRegionChunkBytes == 0);

// A 2 MiB region on a 2 MiB boundary, advised for huge pages; null when no memory is left. Mapped
// with room for the alignment, whose ends are given back at once.
char* MapRegion() {
  constexpr std::size_t kBytes = Platform::kHugePageBytes;
  void* mapped = ::mmap(nullptr, 2 * kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return nullptr;
  const auto start = reinterpret_cast<std::uintptr_t>(mapped);
  const std::uintptr_t aligned = (start + kBytes - 1) / kBytes * kBytes;
  if (aligned > start) ::munmap(mapped, aligned - start);
  if (aligned + kBytes < start + 2 * kBytes) ::munmap(reinterpret_cast<void*>(aligned + kBytes), start + kBytes - aligned);
  auto* region = reinterpret_cast<char*>(aligned);
  ::madvise(region, kBytes, MADV_HUGEPAGE);
  return region;
}

struct PoolState {
  std::mutex lock;
  std::array<SizeClass, kClasses> classes;
  // Every chunk taken from the heap, so that they stay reachable for leak checkers. Regions are
  // mapped, never given back, and hold nothing a leak checker looks for.
  std::vector<void*> chunks;
  // The untouched rest of the newest region.
  char* regionNext = nullptr;
  char* regionEnd = nullptr;
  bool regions = Platform::HugePagesOnRequest();
};

// Never destroyed: entities of documents that live until the process ends may be destroyed after
// static destructors have run.
PoolState& State() {
  static PoolState* state = new PoolState;
  return *state;
}

// A new chunk: kChunkBytes from the heap at first, then kRegionChunkBytes from a region. When the
// heap itself lies on huge pages (Platform::PutHeapOnHugePages), every chunk comes from the heap at
// the region size: the heap's huge pages hold them with everything else, and no region's unused end
// is resident besides the heap's own. Answers the chunk's end. Throws std::bad_alloc.
char* NewChunk(PoolState& state, char*& end) {
  const bool heapOnHugePages = Platform::HeapIsOnHugePages();
  if (heapOnHugePages || !state.regions || state.chunks.size() < kChunksFromHeap) {
    const std::size_t bytes = heapOnHugePages ? kRegionChunkBytes : CTavrinEntityPool::kChunkBytes;
    // Room for the chunk's entry first, so that a failure loses no chunk.
    if (state.chunks.size() == state.chunks.capacity()) state.chunks.reserve(std::max<std::size_t>(64, 2 * state.chunks.size()));
    auto* chunk = static_cast<char*>(::operator new(bytes));
    state.chunks.push_back(chunk);
    Platform::AdviseHeapGrowth();
    end = chunk + bytes;
    return chunk;
  }
  if (state.regionNext == state.regionEnd) {
    char* region = MapRegion();
    if (region == nullptr) throw std::bad_alloc();
    state.regionNext = region;
    state.regionEnd = region + Platform::kHugePageBytes;
  }
  char* chunk = state.regionNext;
  state.regionNext += kRegionChunkBytes;
  end = state.regionNext;
  return chunk;
}

std::size_t ClassOf(std::size_t size) {
  return (size + CTavrinEntityPool::kGranularity - 1) / CTavrinEntityPool::kGranularity - 1;
}

}  // namespace

void* CTavrinEntityPool::Allocate(std::size_t size) {
  if (size == 0) size = 1;
  if (Platform::kAddressSanitizer || size > kLargestPooled) return ::operator new(size);
  const std::size_t sizeClassIndex = ClassOf(size);
  const std::size_t slotBytes = (sizeClassIndex + 1) * kGranularity;
  PoolState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  SizeClass& sizeClass = state.classes[sizeClassIndex];
  void* slot = nullptr;
  if (!sizeClass.free.empty()) {
    slot = sizeClass.free.back();
    sizeClass.free.pop_back();
  } else {
    if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < slotBytes) {
      char* end = nullptr;
      char* chunk = NewChunk(state, end);
      sizeClass.next = chunk;
      sizeClass.end = chunk + static_cast<std::size_t>(end - chunk) / slotBytes * slotBytes;
    }
    slot = sizeClass.next;
    sizeClass.next += slotBytes;
  }
  return slot;
}

void CTavrinEntityPool::Release(void* memory, std::size_t size) noexcept {
  if (!memory) return;
  if (size == 0) size = 1;
  if (Platform::kAddressSanitizer || size > kLargestPooled) {
    Platform::DeleteBlock(memory, size);
    return;
  }
  const std::size_t sizeClassIndex = ClassOf(size);
  PoolState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  SizeClass& sizeClass = state.classes[sizeClassIndex];
  try {
    sizeClass.free.push_back(memory);
  } catch (const std::bad_alloc&) {
    // The slot is lost to reuse but stays in its chunk; nothing else is harmed.
  }
}

}  // namespace Tavrin
