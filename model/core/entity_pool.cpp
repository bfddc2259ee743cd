#include "model/core/entity_pool.h"

#include <algorithm>
#include <array>
#include <mutex>
#include <new>
#include <vector>

#include "platform/address_sanitizer.h"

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

struct PoolState {
  std::mutex lock;
  std::array<SizeClass, kClasses> classes;
  // Every chunk, so that they stay reachable for leak checkers.
  std::vector<void*> chunks;
};

// Never destroyed: entities of documents that live until the process ends may be destroyed after
// static destructors have run.
PoolState& State() {
  static PoolState* state = new PoolState;
  return *state;
}

// Gives a block of `size` bytes back to the global operator delete, with its size where the
// compiler has the sized form (clang has it only on request): the sanitizer then also reports a
// release with another size than the allocation's.
void DeleteBlock(void* memory, std::size_t size) noexcept {
#if defined(__cpp_sized_deallocation)
  ::operator delete(memory, size);
#else
  static_cast<void>(size);
  ::operator delete(memory);
#endif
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
      // Room for the chunk's entry first, so that a failure loses no chunk.
      if (state.chunks.size() == state.chunks.capacity()) state.chunks.reserve(std::max<std::size_t>(64, 2 * state.chunks.size()));
      auto* chunk = static_cast<char*>(::operator new(kChunkBytes));
      state.chunks.push_back(chunk);
      sizeClass.next = chunk;
      sizeClass.end = chunk + kChunkBytes / slotBytes * slotBytes;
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
    DeleteBlock(memory, size);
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
