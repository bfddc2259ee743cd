#pragma once
// Heap accounting for a benchmark executable: replaces the global operator new and delete so that
// g_peak follows the largest amount of heap memory allocated through them. Include it in exactly one
// source file of an executable (every benchmark is one source file). Reset g_peak to g_current
// before the measured work and read g_peak - that base after it. g_allocations counts every
// allocation: read it before and after a stage for the stage's count.

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<std::size_t> g_current{0};
std::atomic<std::size_t> g_peak{0};
std::atomic<std::size_t> g_allocations{0};

void* Track(void* p) {
  if (!p) throw std::bad_alloc();
  ++g_allocations;
  const std::size_t now = g_current += malloc_usable_size(p);
  std::size_t peak = g_peak.load();
  while (now > peak && !g_peak.compare_exchange_weak(peak, now)) {
  }
  return p;
}

void Untrack(void* p) {
  if (!p) return;
  g_current -= malloc_usable_size(p);
  std::free(p);
}

}  // namespace

void* operator new(std::size_t size) { return Track(std::malloc(size ? size : 1)); }
void* operator new[](std::size_t size) { return Track(std::malloc(size ? size : 1)); }
void* operator new(std::size_t size, std::align_val_t align) {
  const std::size_t alignment = static_cast<std::size_t>(align);
  return Track(std::aligned_alloc(alignment, (size + alignment - 1) & ~(alignment - 1)));
}
void* operator new[](std::size_t size, std::align_val_t align) { return operator new(size, align); }
void operator delete(void* p) noexcept { Untrack(p); }
void operator delete[](void* p) noexcept { Untrack(p); }
void operator delete(void* p, std::size_t) noexcept { Untrack(p); }
void operator delete[](void* p, std::size_t) noexcept { Untrack(p); }
void operator delete(void* p, std::align_val_t) noexcept { Untrack(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Untrack(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Untrack(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Untrack(p); }
