#pragma once
// Arena: memory for the many small values of one description's tree, which all go at once.
// Allocating bumps a pointer through large blocks (64 KiB, doubling up to 4 MiB); nothing is freed
// one by one. A request too large for a block's share gets a block of its own. The arena can be
// rewound to a position taken earlier: what was allocated since is given back for reuse (a face's
// values, which the reader takes as soon as the face is read), and the blocks stay for the next
// values.
//
// Behaviour and limitations:
// - Values placed by Copy must be trivially copyable; nothing runs when they go.
// - An object made by Make is destroyed when the arena is rewound past it or goes, last made first.
// - Moving an arena keeps every pointer into it valid.

#include <cstddef>
#include <cstring>
#include <new>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tavrin::SketchUpReader {

class Arena {
 public:
  Arena() = default;
  Arena(Arena&& other) noexcept;
  Arena& operator=(Arena&& other) noexcept;
  Arena(const Arena&) = delete;
  Arena& operator=(const Arena&) = delete;
  ~Arena();

  // `bytes` of memory aligned to `alignment` (a power of two, at most alignof(std::max_align_t)).
  // Throws std::bad_alloc.
  void* Allocate(std::size_t bytes, std::size_t alignment);

  // A copy of `count` values; null for none.
  template <class T>
  T* Copy(const T* values, std::size_t count) {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
    if (count == 0) return nullptr;
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    void* copy = Allocate(count * sizeof(T), alignof(T));
    std::memcpy(copy, values, count * sizeof(T));
    return static_cast<T*>(copy);
  }
  std::string_view CopyText(std::string_view text) { return {Copy(text.data(), text.size()), text.size()}; }

  // A T made from `arguments`, destroyed with the arena (or by a rewind past it).
  template <class T, class... Arguments>
  T* Make(Arguments&&... arguments) {
    void* at = Allocate(sizeof(Owned<T>), alignof(Owned<T>));
    auto* owned = new (at) Owned<T>(cleanups_, std::forward<Arguments>(arguments)...);
    cleanups_ = owned;
    return &owned->object;
  }

  // Where the next allocation lands; Rewind(position) gives back everything allocated after it.
  struct Position {
    std::size_t block = 0;
    std::size_t used = 0;
    std::size_t largeCount = 0;
    const void* cleanups = nullptr;
  };
  Position Here() const { return {current_, used_, large_.size(), cleanups_}; }
  void Rewind(const Position& position);

 private:
  struct Block {
    char* data = nullptr;
    std::size_t size = 0;
    bool mapped = false;
  };
  // Objects made by Make, newest first.
  struct Cleanup {
    explicit Cleanup(Cleanup* older) : next(older) {}
    virtual void Destroy() = 0;
    Cleanup* next;

   protected:
    ~Cleanup() = default;
  };
  template <class T>
  struct Owned final : Cleanup {
    template <class... Arguments>
    explicit Owned(Cleanup* older, Arguments&&... arguments) : Cleanup(older), object(std::forward<Arguments>(arguments)...) {}
    void Destroy() override { object.~T(); }
    T object;
  };

  void* AllocateInNextBlock(std::size_t bytes);
  void* AllocateLarge(std::size_t bytes);
  void RunCleanupsDownTo(const void* last);
  void ReleaseAll();

  std::vector<Block> blocks_;  // the blocks the bump pointer runs through, smallest first
  std::size_t current_ = 0;    // the block in use (none while blocks_ is empty)
  std::size_t used_ = 0;       // bytes used in it
  std::vector<Block> large_;   // the blocks of single large requests, oldest first
  Cleanup* cleanups_ = nullptr;
};

}  // namespace Tavrin::SketchUpReader
