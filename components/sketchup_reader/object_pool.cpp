#include "components/sketchup_reader/object_pool.h"

#include <array>
#include <mutex>
#include <new>

#include "platform/address_sanitizer.h"

namespace Tavrin::SketchUpReader::ObjectPool {

namespace {

constexpr std::size_t kGranularity = 16;
constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
constexpr std::size_t kClasses = kLargestPooled / kGranularity;
static_assert(kGranularity % __STDCPP_DEFAULT_NEW_ALIGNMENT__ == 0, "every slot must start on the default new alignment");

// A released slot: it holds the next released slot of its size.
struct FreeSlot {
  FreeSlot* next;
};

// A chunk starts with the previous chunk's address, so that every chunk stays reachable (for leak
// checkers) without a list of its own.
struct ChunkHeader {
  ChunkHeader* previous;
};
constexpr std::size_t kHeaderBytes = (sizeof(ChunkHeader) + kGranularity - 1) / kGranularity * kGranularity;

// The slots of one rounded size: those released, then the untouched rest of its newest chunk.
struct SizeClass {
  FreeSlot* released = nullptr;
  char* next = nullptr;
  char* end = nullptr;
};

struct PoolState {
  std::mutex lock;
  std::array<SizeClass, kClasses> classes;
  ChunkHeader* newestChunk = nullptr;
};

// Never destroyed: an object may be released while static destructors run. Made in static storage,
// not on the heap: the first allocation may come when memory has run out, and Allocate may not throw.
PoolState& State() {
  alignas(PoolState) static unsigned char storage[sizeof(PoolState)];
  static PoolState* state = new (storage) PoolState;
  return *state;
}

std::size_t ClassOf(std::size_t size) { return (size + kGranularity - 1) / kGranularity - 1; }

}  // namespace

void* Allocate(std::size_t size) noexcept {
  if (size == 0) size = 1;
  if (Platform::kAddressSanitizer || size > kLargestPooled) return ::operator new(size, std::nothrow);
  const std::size_t sizeClassIndex = ClassOf(size);
  const std::size_t slotBytes = (sizeClassIndex + 1) * kGranularity;
  PoolState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  SizeClass& sizeClass = state.classes[sizeClassIndex];
  void* slot = nullptr;
  if (sizeClass.released != nullptr) {
    FreeSlot* released = sizeClass.released;
    sizeClass.released = released->next;
    slot = released;
  } else {
    if (static_cast<std::size_t>(sizeClass.end - sizeClass.next) < slotBytes) {
      auto* chunk = static_cast<char*>(::operator new(kChunkBytes, std::nothrow));
      if (chunk == nullptr) return nullptr;
      state.newestChunk = new (chunk) ChunkHeader{state.newestChunk};
      sizeClass.next = chunk + kHeaderBytes;
      sizeClass.end = sizeClass.next + (kChunkBytes - kHeaderBytes) / slotBytes * slotBytes;
    }
    slot = sizeClass.next;
    sizeClass.next += slotBytes;
  }
  return slot;
}

void Release(void* memory, std::size_t size) noexcept {
  if (memory == nullptr) return;
  if (size == 0) size = 1;
  if (Platform::kAddressSanitizer || size > kLargestPooled) {
    Platform::DeleteBlock(memory, size);
    return;
  }
  const std::size_t sizeClassIndex = ClassOf(size);
  PoolState& state = State();
  const std::lock_guard<std::mutex> guard(state.lock);
  SizeClass& sizeClass = state.classes[sizeClassIndex];
  sizeClass.released = new (memory) FreeSlot{sizeClass.released};
}

}  // namespace Tavrin::SketchUpReader::ObjectPool
