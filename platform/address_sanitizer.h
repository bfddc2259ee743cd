#pragma once
// Whether this translation unit is built with AddressSanitizer, from the compiler's own signal (g++
// defines __SANITIZE_ADDRESS__, clang answers __has_feature(address_sanitizer)), so that every such
// build sees it whatever flags its build system passes.
//
// The memory pools (the model's entity pool, the reader component's object pool) read it: under the
// sanitizer they hand every allocation to the global operator new and delete, whose red zones and
// quarantine report a stale pointer, an overflow into the next object and a double release that a
// pool's reused, adjacent slots would hide. Header-only: the component includes it as it includes
// the COM header, without linking anything of ours.

#if defined(__SANITIZE_ADDRESS__)
#define TAVRIN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TAVRIN_ADDRESS_SANITIZER 1
#endif
#endif
#if !defined(TAVRIN_ADDRESS_SANITIZER)
#define TAVRIN_ADDRESS_SANITIZER 0
#endif

#include <cstddef>
#include <new>

namespace Tavrin::Platform {

inline constexpr bool kAddressSanitizer = TAVRIN_ADDRESS_SANITIZER != 0;

// Gives a block of `size` bytes that a pool took from the global operator new back to the global
// operator delete, with its size where the compiler has the sized form (clang has it only on
// request): the sanitizer then also reports a release with another size than the allocation's.
inline void DeleteBlock(void* memory, std::size_t size) noexcept {
#if defined(__cpp_sized_deallocation)
  ::operator delete(memory, size);
#else
  static_cast<void>(size);
  ::operator delete(memory);
#endif
}

}  // namespace Tavrin::Platform
