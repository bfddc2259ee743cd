/*
 * Grows and frees the storage behind FlatArray: a block under 2 MiB comes from realloc, a larger
 * one from an anonymous mapping rounded up to whole 2 MiB units. The `mapped` flag records which
 * allocator owns the block, so ReleaseBlock must get the flag and capacity that GrowBlock last
 * left.
 */
#include "components/sketchup_reader/flat_array.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

namespace Tavrin::SketchUpReader::Detail {
namespace {
constexpr std::size_t kHugePage = std::size_t{1} << 21;
constexpr std::size_t kSmallest = 64;
}  // namespace

void* GrowBlock(void* data, std::size_t usedBytes, std::size_t& capacityBytes, bool& mapped, std::size_t neededBytes) {
  // Capacity doubles from a floor of 64 bytes (0 gives 64, 100 gives 200), unless `neededBytes` is
  // larger.
  std::size_t bytes = capacityBytes < kSmallest ? kSmallest : capacityBytes * 2;
  if (bytes < neededBytes) bytes = neededBytes;
  // Keeps the round-up below from overflowing.
  if (bytes > SIZE_MAX - kHugePage) throw std::bad_alloc();
  if (bytes < kHugePage) {
    void* grown = std::realloc(data, bytes);
    if (grown == nullptr) throw std::bad_alloc();
    capacityBytes = bytes;
    return grown;
  }
  // For example, 3 MiB rounds up to 4 MiB.
  bytes = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* grown = mapped ? ::mremap(data, capacityBytes, bytes, MREMAP_MAYMOVE)
                       : ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (grown == MAP_FAILED) throw std::bad_alloc();
  ::madvise(grown, bytes, MADV_HUGEPAGE);  // only advice: fewer page faults where the system agrees
  if (!mapped) {
    // Leaving a malloc block copies only the used bytes, once; later growth goes through mremap.
    if (usedBytes > 0) std::memcpy(grown, data, usedBytes);
    std::free(data);
  }
  capacityBytes = bytes;
  mapped = true;
  return grown;
}

void ReleaseBlock(void* data, std::size_t capacityBytes, bool mapped) {
  if (mapped) {
    ::munmap(data, capacityBytes);
  } else {
    std::free(data);
  }
}

}  // namespace Tavrin::SketchUpReader::Detail
