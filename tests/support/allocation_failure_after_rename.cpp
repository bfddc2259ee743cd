// Running out of memory in the converter's test build, once a file is in place: the build is the
// converter itself plus this file (and the dialog driver), and serves every allocation as the program
// as shipped does until the environment asks for a failure.
//
// TAVRIN_FAIL_ALLOCATION_AFTER_RENAME names a file (its last part, "out.fbx"); TAVRIN_FAIL_ALLOCATION
// holds a count k. Once a new file is renamed over that name, the k-th use of operator new on the
// renaming thread from then on (0: the next one) throws std::bad_alloc, or answers null where it may
// not throw, once, as when no memory is left, and "failed allocation <k> after the rename of <name>"
// goes to stderr as it fails. Other threads are never failed. A program that ends by exit says how
// many allocations the thread made from the rename to its exit handlers ("allocations after the
// rename of <name>: <count>"): a sweep's length. Every other allocation is served by the
// operator new the program would have used without this file (the sanitizers' own in their build),
// and operator delete stays theirs, so the sanitizers still pair every allocation with its release.

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

// The allocations on this thread since the rename armed the failure, and the one to fail (-1: none).
thread_local long t_counted = 0;
thread_local long t_failAt = -1;

// Written at once, without operator new.
void Say(const char* format, long number) {
  char line[200];
  const int length = std::snprintf(line, sizeof line, format, number, std::getenv("TAVRIN_FAIL_ALLOCATION_AFTER_RENAME"));
  if (length > 0) {
    [[maybe_unused]] const ssize_t written =
        ::write(STDERR_FILENO, line, std::min(static_cast<std::size_t>(length), sizeof line - 1));
  }
}

bool FailsNow() {
  if (t_failAt < 0 || t_counted++ != t_failAt) return false;
  Say("failed allocation %ld after the rename of %s\n", t_failAt);
  return true;
}

void SayCount() { Say("allocations after the rename of %2$s: %1$ld\n", t_counted); }

// Arms the failure when `to` (a path or a name) ends in the name the environment gives.
void ArmAfterRenameTo(const char* to) {
  const char* name = std::getenv("TAVRIN_FAIL_ALLOCATION_AFTER_RENAME");
  const char* count = std::getenv("TAVRIN_FAIL_ALLOCATION");
  if (name == nullptr || count == nullptr || to == nullptr) return;
  const char* slash = std::strrchr(to, '/');
  if (std::strcmp(slash != nullptr ? slash + 1 : to, name) != 0) return;
  t_counted = 0;
  t_failAt = std::strtol(count, nullptr, 10);
  static const bool kCounted = std::atexit(SayCount) == 0;
  static_cast<void>(kCounted);
}

template <class Function>
Function Next(const char* symbol) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, symbol));
}

using Allocate = void* (*)(std::size_t);
using AllocateNoThrow = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
using RenameAt = int (*)(int, const char*, int, const char*);
using RenameAt2 = int (*)(int, const char*, int, const char*, unsigned);

}  // namespace

extern "C" int renameat(int fromFolder, const char* from, int toFolder, const char* to) noexcept {
  static const auto next = Next<RenameAt>("renameat");
  const int result = next(fromFolder, from, toFolder, to);
  if (result == 0) ArmAfterRenameTo(to);
  return result;
}

extern "C" int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags) noexcept {
  static const auto next = Next<RenameAt2>("renameat2");
  const int result = next(fromFolder, from, toFolder, to, flags);
  if (result == 0) ArmAfterRenameTo(to);
  return result;
}

void* operator new(std::size_t size) {
  static const auto next = Next<Allocate>("_Znwm");
  if (FailsNow()) throw std::bad_alloc();
  return next(size);
}

void* operator new[](std::size_t size) {
  static const auto next = Next<Allocate>("_Znam");
  if (FailsNow()) throw std::bad_alloc();
  return next(size);
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  static const auto next = Next<AllocateNoThrow>("_ZnwmRKSt9nothrow_t");
  return FailsNow() ? nullptr : next(size, tag);
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  static const auto next = Next<AllocateNoThrow>("_ZnamRKSt9nothrow_t");
  return FailsNow() ? nullptr : next(size, tag);
}
