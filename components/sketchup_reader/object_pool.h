#pragma once
// The memory of the component's COM objects. A walk over a model makes and releases several
// short-lived objects per entity (the collection, each item, its entities, its mesh and UV helper,
// its transform); the pool hands them out from chunks and keeps every released slot for the next
// object of its size, so that a walk costs no heap block per object.
//
// Behavior and limitations:
// - Sizes are rounded up to a multiple of 16 bytes; above kLargestPooled the global operator new
//   and delete serve.
// - Chunks are never given back: the component is loaded once per process, and released slots serve
//   the objects made later.
// - Slots are aligned to 16 bytes and no more: MakeObject refuses a type that needs a larger one.
// - Thread-safe.
// - Under AddressSanitizer (platform/address_sanitizer.h) every object goes to the global operator
//   new and delete instead, so that a released object used again is reported rather than hidden by
//   the next object in its slot.

#include <cstddef>

namespace Tavrin::SketchUpReader::ObjectPool {

inline constexpr std::size_t kLargestPooled = 1024;

// Memory for one object of `size` bytes, aligned for any object of at most the default new
// alignment; null when no memory is left.
void* Allocate(std::size_t size) noexcept;
// Gives back memory that Allocate answered for the same `size`. Null does nothing.
void Release(void* memory, std::size_t size) noexcept;

}  // namespace Tavrin::SketchUpReader::ObjectPool
