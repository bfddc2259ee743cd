// The leak check that the programs the tests start run under (the ProgramSandbox's sanitizer options
// and lsan-programs.supp): Qt's own blocks may be let off, a leak of ours reached from Qt's event
// loop may not. A test-only program stands in for our code: a timer slot of its own loses a block.

#include <gtest/gtest.h>

#include <QStringList>

#include "platform/address_sanitizer.h"
#include "tests/support/case_name.h"
#include "tests/support/program_sandbox.h"

namespace Tavrin::Testing {
namespace {

struct LeakCheckCase {
  const char* name;
  QStringList arguments;
  bool reported;
};

const LeakCheckCase kLeakChecks[] = {
    {"BlockLostInATimerSlotIsReported", {QStringLiteral("leak")}, true},
    {"SameProgramLosingNothingEndsCleanly", {}, false},
};

class StartedProgramLeakCheck : public ::testing::TestWithParam<LeakCheckCase> {};

TEST_P(StartedProgramLeakCheck, ReportsOnlyWhatOurCodeLost) {
  if constexpr (!Platform::kAddressSanitizer) {
    GTEST_SKIP() << "the leak check comes with AddressSanitizer, which this build has not";
  }
  const LeakCheckCase& c = GetParam();
  ProgramSandbox sandbox;
  const ProgramResult result = sandbox.Run(EventLoopLeakPath(), c.arguments);
  ASSERT_TRUE(result.finished);
  if (c.reported) {
    EXPECT_NE(result.exitCode, 0) << result.Diagnostics();
    EXPECT_TRUE(result.standardError.contains("LeakSanitizer: detected memory leaks")) << result.Diagnostics();
    // The report is of the block the slot lost, with our frames.
    EXPECT_TRUE(result.standardError.contains("4096 byte(s)")) << result.Diagnostics();
    EXPECT_TRUE(result.standardError.contains("LoseABlockInATimerSlot")) << result.Diagnostics();
  } else {
    EXPECT_EQ(result.exitCode, 0) << result.Diagnostics();
    EXPECT_FALSE(result.standardError.contains("LeakSanitizer")) << result.Diagnostics();
  }
}

INSTANTIATE_TEST_SUITE_P(ProgramSandbox, StartedProgramLeakCheck, ::testing::ValuesIn(kLeakChecks), Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
