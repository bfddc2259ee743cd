/*
 * Bump allocation for Arena. Allocate carves space from blocks_[current_] at offset used_. When
 * that block is full, it moves to the next block kept from an earlier rewind or to a new block
 * twice the size of the last, from 64 KiB up to 4 MiB. A request over 16 KiB gets its own block in
 * large_. Rewind destroys the objects Make created after the position, frees the large blocks
 * added since, and moves the cursor back while keeping the ordinary blocks for reuse. ReleaseAll
 * runs for the destructor and for move assignment: it destroys every remaining object, then gives
 * back every block.
 */
#include "components/sketchup_reader/arena.h"

#include <algorithm>

#include "components/sketchup_reader/flat_array.h"

namespace Tavrin::SketchUpReader {
namespace {
constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
constexpr std::size_t kLastBlock = std::size_t{4} << 20;
// A request above this gets a block of its own, so that a block's end is never wasted on a big one.
constexpr std::size_t kLargeRequest = kFirstBlock / 4;
}  // namespace

// The blocks themselves never move; only the vectors that list them are taken over. The source is
// cleared so that its destructor releases nothing.
Arena::Arena(Arena&& other) noexcept
    : blocks_(std::move(other.blocks_)),
      current_(std::exchange(other.current_, 0)),
      used_(std::exchange(other.used_, 0)),
      large_(std::move(other.large_)),
      cleanups_(std::exchange(other.cleanups_, nullptr)) {
  other.blocks_.clear();
  other.large_.clear();
}

Arena& Arena::operator=(Arena&& other) noexcept {
  if (this != &other) {
    // This arena's own objects and blocks go first, so nothing it held leaks when it takes over
    // the other's.
    ReleaseAll();
    blocks_ = std::move(other.blocks_);
    current_ = std::exchange(other.current_, 0);
    used_ = std::exchange(other.used_, 0);
    large_ = std::move(other.large_);
    cleanups_ = std::exchange(other.cleanups_, nullptr);
    other.blocks_.clear();
    other.large_.clear();
  }
  return *this;
}

Arena::~Arena() { ReleaseAll(); }

void Arena::ReleaseAll() {
  // Objects made by Make live inside the blocks, so they are destroyed before any block is
  // released.
  RunCleanupsDownTo(nullptr);
  for (const Block& block : large_) Detail::ReleaseBlock(block.data, block.size, block.mapped);
  for (const Block& block : blocks_) Detail::ReleaseBlock(block.data, block.size, block.mapped);
  large_.clear();
  blocks_.clear();
  current_ = used_ = 0;
}

void Arena::RunCleanupsDownTo(const void* last) {
  while (cleanups_ != last) {
    Cleanup* cleanup = cleanups_;
    cleanups_ = cleanup->next;
    cleanup->Destroy();
  }
}

void* Arena::Allocate(std::size_t bytes, std::size_t alignment) {
  if (!blocks_.empty()) {
    const Block& block = blocks_[current_];
    // Rounds used_ up to the alignment, which is a power of two: used_ 13 with alignment 8 gives
    // (13 + 7) & ~7 = 16.
    const std::size_t at = (used_ + alignment - 1) & ~(alignment - 1);
    // at is compared with block.size first, so block.size - at cannot wrap around.
    if (at <= block.size && bytes <= block.size - at) {
      used_ = at + bytes;
      return block.data + at;
    }
  }
  // A block's start suits every alignment a request may ask for.
  return bytes > kLargeRequest ? AllocateLarge(bytes) : AllocateInNextBlock(bytes);
}

void* Arena::AllocateInNextBlock(std::size_t bytes) {
  const std::size_t next = blocks_.empty() ? 0 : current_ + 1;
  if (next == blocks_.size()) {
    // A block left by a rewind is used again; otherwise a new one, twice the last.
    blocks_.reserve(blocks_.size() + 1);
    Block block;
    // Sizes run 64 KiB, 128 KiB, 256 KiB and so on, then stay at 4 MiB.
    const std::size_t wanted = blocks_.empty() ? kFirstBlock : std::min(blocks_.back().size * 2, kLastBlock);
    block.data = static_cast<char*>(Detail::GrowBlock(nullptr, 0, block.size, block.mapped, wanted));
    blocks_.push_back(block);
  }
  // Every block holds a request of up to kLargeRequest.
  current_ = next;
  // The request takes the start of the block, at offset 0, so the block's fill is exactly `bytes`.
  used_ = bytes;
  return blocks_[current_].data;
}

void* Arena::AllocateLarge(std::size_t bytes) {
  large_.reserve(large_.size() + 1);
  Block block;
  block.data = static_cast<char*>(Detail::GrowBlock(nullptr, 0, block.size, block.mapped, bytes));
  large_.push_back(block);
  return block.data;
}

void Arena::Rewind(const Position& position) {
  // Objects made since the position are destroyed before any memory under them is released.
  RunCleanupsDownTo(position.cleanups);
  while (large_.size() > position.largeCount) {
    const Block& block = large_.back();
    Detail::ReleaseBlock(block.data, block.size, block.mapped);
    large_.pop_back();
  }
  // With no blocks yet, current_ and used_ already stand at 0 and must stay there; Allocate looks
  // at blocks_[current_] only when blocks_ is not empty.
  if (!blocks_.empty()) {
    current_ = position.block;
    used_ = position.used;
  }
}

}  // namespace Tavrin::SketchUpReader
