#pragma once
// Running out of memory on demand: the test program's operator new fails once, where a test asks.

namespace Tavrin::Testing {

// Makes the `count`-th use of operator new on this thread from now on (0: the next one) throw
// std::bad_alloc, or answer null where it may not throw, once, as when no memory is left; every
// other allocation is served. Other threads are never failed.
void FailAllocationAfter(long count);
// Ends the countdown; answers whether the allocation was failed.
bool DisarmAllocationFailure();
// The uses of operator new on this thread between the last FailAllocationAfter and its disarming.
long AllocationsSinceArmed();

// While one lives, operator new on this thread neither fails nor counts: for code that is not under
// test, such as Qt's own dialogs.
class AllocationFailurePause {
 public:
  AllocationFailurePause();
  ~AllocationFailurePause();
  AllocationFailurePause(const AllocationFailurePause&) = delete;
  AllocationFailurePause& operator=(const AllocationFailurePause&) = delete;

 private:
  long failAt_;
};

}  // namespace Tavrin::Testing
