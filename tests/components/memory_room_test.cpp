// The memory a conversion may take: the limits of the machine, the process and its cgroups, read
// from folders the tests make in place of /proc/self and /sys/fs/cgroup, and the figures messages give.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "components/sketchup_reader/memory_room.h"
#include "tests/components/component_fixture.h"
#include "tests/support/case_name.h"

namespace Tavrin::Testing {
namespace {

using SketchUpReader::ExpandedCounts;
using SketchUpReader::MemoryRoom;
using SketchUpReader::MemorySources;
using SketchUpReader::MemoryText;

constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A process of 100 MiB resident, 300 MiB of address space and 200 MiB of data, on a machine of
// 16 GiB, in the cgroup `/user.slice/run-7.scope` (v2) or, where `v1` is given, in that v1 memory cgroup too.
struct FakeSystem {
  ScratchFolder folder;
  MemorySources Sources(const std::string& cgroupLines) const {
    folder.Write("self/status",
                 "Name:\tskpconvert\nVmPeak:\t  999999 kB\nVmSize:\t  307200 kB\nVmData:\t  204800 kB\n"
                 "VmRSS:\t  102400 kB\nThreads:\t1\n");
    folder.Write("self/cgroup", cgroupLines);
    folder.Write("fs/.keep", "");
    return MemorySources{folder.Path() + "self", folder.Path() + "fs", 16 * kGiB, 0};
  }
  void Limit(const std::string& file, const std::string& value) const { folder.Write("fs/" + file, value + "\n"); }
};

TEST(MemoryRoom, IsWhatThePhysicalMemoryLeavesWhenNoLimitIsSet) {
  FakeSystem system;
  EXPECT_EQ(MemoryRoom(system.Sources("0::/user.slice/run-7.scope\n")), 16 * kGiB - 100 * kMiB);
  // Nothing to read at all: only the machine's memory counts.
  EXPECT_EQ(MemoryRoom(MemorySources{"/nonexistent-proc", "/nonexistent-cgroup", 4 * kGiB, 0}), 4 * kGiB);
}

struct CgroupCase {
  const char* name;
  std::string cgroupLines;
  std::vector<std::pair<std::string, std::string>> files;
  std::uint64_t room;
};

class CgroupLimit : public ::testing::TestWithParam<CgroupCase> {};

// The least limit of the process's cgroup and those above it, less what the process holds resident.
TEST_P(CgroupLimit, LeavesTheLeastLimitLessWhatIsResident) {
  FakeSystem system;
  const MemorySources sources = system.Sources(GetParam().cgroupLines);
  for (const auto& [file, value] : GetParam().files) system.Limit(file, value);
  EXPECT_EQ(MemoryRoom(sources), GetParam().room);
}

INSTANTIATE_TEST_SUITE_P(
    MemoryRoom, CgroupLimit,
    ::testing::Values(
        CgroupCase{"V2LimitOfItsOwnCgroup", "0::/user.slice/run-7.scope\n",
                   {{"user.slice/run-7.scope/memory.max", "2147483648"}, {"user.slice/memory.max", "max"}},
                   2 * kGiB - 100 * kMiB},
        CgroupCase{"V2LimitOfACgroupAbove", "0::/user.slice/run-7.scope\n",
                   {{"user.slice/run-7.scope/memory.max", "max"}, {"user.slice/memory.max", "1073741824"}},
                   kGiB - 100 * kMiB},
        CgroupCase{"V2LimitOfTheNamespaceRoot", "0::/\n", {{"memory.max", "536870912"}}, 412 * kMiB},
        CgroupCase{"V1MemoryController", "12:cpu,cpuacct:/x\n7:memory:/docker/abc\n1:name=systemd:/x\n",
                   {{"memory/docker/abc/memory.limit_in_bytes", "3221225472"},
                    {"memory/memory.limit_in_bytes", "9223372036854771712"}},
                   3 * kGiB - 100 * kMiB},
        CgroupCase{"V1ControllerAmongOthers", "4:blkio,memory:/job\n",
                   {{"memory/job/memory.limit_in_bytes", "1073741824"}}, kGiB - 100 * kMiB},
        CgroupCase{"HybridTakesTheLeastOfBoth", "7:memory:/a\n0::/a\n",
                   {{"memory/a/memory.limit_in_bytes", "4294967296"}, {"a/memory.max", "3221225472"}},
                   3 * kGiB - 100 * kMiB},
        CgroupCase{"LimitBelowWhatIsResident", "0::/tight\n", {{"tight/memory.max", "1048576"}}, 0},
        CgroupCase{"UnreadableLimitLimitsNothing", "0::/odd\n", {{"odd/memory.max", "lots"}}, 16 * kGiB - 100 * kMiB}),
    Testing::CaseName{});

// RLIMIT_AS counts the address space the process has already, RLIMIT_DATA its data segment, but for
// what malloc holds free in them. Set in a child, which then reports through its exit status whether
// the room is what the limit leaves.
TEST(MemoryRoom, ResourceLimitsLeaveTheirRoom) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer's shadow memory leaves no room under any such limit";
#endif
  FakeSystem system;
  MemorySources sources = system.Sources("");
  sources.freeHeapBytes = 50 * kMiB;
  for (const int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    const std::uint64_t used = (resource == RLIMIT_AS ? 300 * kMiB : 200 * kMiB) - 50 * kMiB;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // A limit above the fake figures but far below what the machine has; the hard limit stays.
      rlimit limit{};
      ::getrlimit(resource, &limit);
      limit.rlim_cur = 1536 * kMiB;
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur) ::_exit(2);
      if (::setrlimit(resource, &limit) != 0) ::_exit(3);
      ::_exit(MemoryRoom(sources) == 1536 * kMiB - used ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << (resource == RLIMIT_AS ? "RLIMIT_AS" : "RLIMIT_DATA");
  }
}

TEST(MemoryRoom, OfThisProcessIsBelowTheMachinesMemory) {
  const std::uint64_t room = MemoryRoom();
  EXPECT_GT(room, 0u);
  const auto pages = static_cast<std::uint64_t>(::sysconf(_SC_PHYS_PAGES));
  EXPECT_LT(room, pages * static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE)));
}

TEST(ExpandedCounts, StayAtTheirCeilingInsteadOfWrapping) {
  ExpandedCounts counts{1, 2, 3, 4, 5, 6};
  for (int i = 0; i < 70; ++i) counts.Add(counts);
  EXPECT_TRUE(counts.Saturated());
  EXPECT_EQ(counts.faces, SketchUpReader::kSaturatedCount);
  EXPECT_EQ(counts.nameUnits, SketchUpReader::kSaturatedCount);
  EXPECT_FALSE((ExpandedCounts{1, 2, 3, 4, 5, 6}.Saturated()));
}

TEST(ConversionPeakBytes, GrowsWithEveryKindAndStaysFiniteAtTheCeiling) {
  const double empty = SketchUpReader::ConversionPeakBytes({});
  for (std::uint64_t ExpandedCounts::*kind : {&ExpandedCounts::faces, &ExpandedCounts::nodes, &ExpandedCounts::points,
                                              &ExpandedCounts::triangles, &ExpandedCounts::objects,
                                              &ExpandedCounts::nameUnits}) {
    ExpandedCounts one;
    one.*kind = 1;
    EXPECT_GT(SketchUpReader::ConversionPeakBytes(one), empty);
  }
  const std::uint64_t top = SketchUpReader::kSaturatedCount;
  const double most = SketchUpReader::ConversionPeakBytes({top, top, top, top, top, top});
  EXPECT_TRUE(std::isfinite(most));
  EXPECT_GT(most, 1e21);
}

// Beyond the room the model is refused with both figures; a saturated count says how much at least. A
// model that fits but numbers more than 32-bit indices can is refused for that.
TEST(ExpansionProblem, NamesWhatTheModelNeedsAndWhatTheConverterMayUse) {
  using SketchUpReader::ExpansionProblem;
  const ExpandedCounts small{1000, 100, 3000, 1000, 100, 500};
  EXPECT_EQ(ExpansionProblem(small, 8 * kGiB), "");
  const double needed = SketchUpReader::ConversionPeakBytes(small);
  EXPECT_EQ(ExpansionProblem(small, static_cast<std::uint64_t>(needed)), "");
  EXPECT_EQ(ExpansionProblem(small, static_cast<std::uint64_t>(needed) - 1),
            "with every instance expanded the model needs about " + MemoryText(needed) + "; the converter may use " +
                MemoryText(needed - 1) + " here");

  const std::uint64_t top = SketchUpReader::kSaturatedCount;
  const std::string saturated = ExpansionProblem({1, top, top, top, 1, 0}, 8 * kGiB);
  EXPECT_THAT(saturated, ::testing::StartsWith("with every instance expanded the model needs more than "));
  EXPECT_THAT(saturated, ::testing::EndsWith("; the converter may use 8.6 GB here"));

  const std::string tooMany = "with every instance expanded the model holds more than 2147483647 points or triangle "
                              "corners, more than the 32-bit indices of its OBJ and FBX files number";
  const std::uint64_t everything = ~std::uint64_t{0};
  EXPECT_EQ(ExpansionProblem({1, 0, 2147483648u, 1, 1, 0}, everything), tooMany);
  EXPECT_EQ(ExpansionProblem({1, 0, 3, 715827883u, 1, 0}, everything), tooMany);  // 3 x that is past 2^31 - 1
  EXPECT_EQ(ExpansionProblem({1, 0, 2147483647u, 715827882u, 1, 0}, everything), "");
}

TEST(MemoryText, GivesMegabytesGigabytesAndTerabytes) {
  EXPECT_EQ(MemoryText(0), "0 MB");
  EXPECT_EQ(MemoryText(349.6e6), "350 MB");
  EXPECT_EQ(MemoryText(999.4e6), "999 MB");
  EXPECT_EQ(MemoryText(1e9), "1.0 GB");
  EXPECT_EQ(MemoryText(14.74e9), "14.7 GB");
  EXPECT_EQ(MemoryText(8.0 * 1024 * 1024 * 1024), "8.6 GB");
  EXPECT_EQ(MemoryText(2.16e12), "2.2 TB");
  EXPECT_EQ(MemoryText(1.8e22), "18000000000.0 TB");
}

}  // namespace
}  // namespace Tavrin::Testing
