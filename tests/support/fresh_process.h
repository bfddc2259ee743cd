#pragma once
// InFreshProcess: runs checks in a new run of the test binary, so that nothing made or loaded earlier
// in this process (the document registry, a loaded component) is there.

#include <gtest/gtest.h>

#include <cstdlib>

namespace Tavrin::Testing {

// Fails the calling test when any check in `checks` fails in the child.
template <class Checks>
void InFreshProcess(Checks checks) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        checks();
        std::exit(::testing::Test::HasFailure() ? 1 : 0);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace Tavrin::Testing
