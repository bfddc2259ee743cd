// The test program's operator new and delete: malloc and free, with the one failure a test arms.

#include "tests/app/allocation_failure.h"

#include <cstdlib>
#include <new>

namespace Tavrin::Testing {
namespace {

// The allocations on this thread since the failure was armed, and the one to fail (-1: none).
thread_local long t_counted = 0;
thread_local long t_failAt = -1;
thread_local bool t_failed = false;

bool FailsNow() {
  // Counts only while armed; once the failing call has passed, t_counted runs beyond t_failAt, so
  // there is one failure at most. With FailAllocationAfter(2): calls 0 and 1 are served, call 2
  // fails, and calls 3 on are served.
  if (t_failAt < 0 || t_counted++ != t_failAt) return false;
  t_failed = true;
  return true;
}

void* Allocate(std::size_t size) {
  if (FailsNow()) return nullptr;
  // A zero-byte request asks for one byte, since malloc(0) may answer null, which would read as a
  // failure here.
  return std::malloc(size != 0 ? size : 1);
}

void* AllocateOrThrow(std::size_t size) {
  void* block = Allocate(size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

}  // namespace

void FailAllocationAfter(long count) {
  t_counted = 0;
  t_failAt = count;
  t_failed = false;
}

bool DisarmAllocationFailure() {
  t_failAt = -1;
  return t_failed;
}

long AllocationsSinceArmed() { return t_counted; }

// Clearing t_failAt also stops the counting, as FailsNow counts only while armed; the destructor
// puts the countdown back where it stood.
AllocationFailurePause::AllocationFailurePause() : failAt_(t_failAt) { t_failAt = -1; }

AllocationFailurePause::~AllocationFailurePause() { t_failAt = failAt_; }

}  // namespace Tavrin::Testing

void* operator new(std::size_t size) { return Tavrin::Testing::AllocateOrThrow(size); }
void* operator new[](std::size_t size) { return Tavrin::Testing::AllocateOrThrow(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Tavrin::Testing::Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Tavrin::Testing::Allocate(size); }
// Every block comes from malloc, so each form of delete, sized or not, frees it.
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
