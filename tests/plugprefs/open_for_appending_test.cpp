// plugprefs's open of its MEL file, stepped into: a stranger's swap at each step of the walk, and the
// link limit.

#include "tools/plugprefs/open_for_appending.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Testing {
namespace {

using Tavrin::Plugprefs::AppendTarget;
using Tavrin::Plugprefs::OpenForAppending;

constexpr uid_t kStranger = 65533;
constexpr char kSecret[] = "the user's secret\n";

std::string ReadFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct SwapCase {
  const char* name;
  const char* path;     // in the sticky folder "st"
  const char* swapped;  // the name in "st" that the stranger swaps with `link`
  const char* link;     // the stranger's link in "st" to the user's private folder or file in it
  const char* target;   // what `link` names, in the test's folder
};

const SwapCase kSwaps[] = {
    {"FolderOfThePathSwappedForALinkToAPrivateFolder", "d/secret.txt", "d", "dl", "private"},
    {"FileSwappedForALinkToAPrivateFile", "f", "f", "fl", "private/secret.txt"},
};

// The fault this walk closes: in a sticky folder that everyone may write ("st"), a stranger swaps a
// name of the path (their own folder "d", or the file "f") for their link to the user's private
// folder. The walk runs as root here, which the stranger's link does not belong to either.
class NameSwappedDuringTheWalk : public ::testing::TestWithParam<SwapCase> {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making links of another user needs root";
    namespace fs = std::filesystem;
    // Links in the temporary folder's own path would show in the refused link's name.
    base_ = fs::canonical(folder_.Path()).string() + '/';
    fs::create_directories(base_ + "st/d");
    fs::create_directories(base_ + "private");
    ASSERT_EQ(::chmod((base_ + "st").c_str(), 01777), 0);
    ASSERT_EQ(::chown((base_ + "st/d").c_str(), kStranger, kStranger), 0);
    ASSERT_EQ(::chmod((base_ + "private").c_str(), 0700), 0);
    std::ofstream(base_ + "private/secret.txt") << kSecret;
    std::ofstream(base_ + "st/f") << "";
    const SwapCase& c = GetParam();
    const std::string link = base_ + "st/" + c.link;
    ASSERT_EQ(::symlink((base_ + c.target).c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), kStranger, kStranger), 0);
    if (!Swap() || !Swap()) GTEST_SKIP() << "this file system cannot exchange names: " << std::strerror(errno);
  }

  // Exchanges the swapped name and the stranger's link, as the stranger does in a loop.
  bool Swap() const {
    const SwapCase& c = GetParam();
    return ::renameat2(AT_FDCWD, (base_ + "st/" + c.swapped).c_str(), AT_FDCWD, (base_ + "st/" + c.link).c_str(),
                       RENAME_EXCHANGE) == 0;
  }

  TemporaryFolder folder_{"plugprefs"};
  std::string base_;
};

// Swapped at each step in turn: up to the walk's last look at the name, the link is what the walk
// finds there and refuses; after it, the walk holds the stranger's own folder and appends there.
TEST_P(NameSwappedDuringTheWalk, NeverAppendsToTheFileBehindTheLink) {
  const SwapCase& c = GetParam();
  const std::string path = base_ + "st/" + c.path;
  std::vector<std::string> steps;
  const AppendTarget unswapped = OpenForAppending(path, [&](std::string_view name) { steps.emplace_back(name); });
  ASSERT_GE(unswapped.fd, 0) << std::strerror(unswapped.error);
  ::close(unswapped.fd);
  const auto lastLook = std::find(steps.rbegin(), steps.rend(), c.swapped);
  ASSERT_NE(lastLook, steps.rend());
  const std::size_t lastLookStep = static_cast<std::size_t>(steps.rend() - lastLook) - 1;

  for (std::size_t swapStep = 0; swapStep < steps.size(); ++swapStep) {
    SCOPED_TRACE("swapped before step " + std::to_string(swapStep) + ", the open of " + steps[swapStep]);
    std::size_t step = 0;
    bool swapped = false;
    const AppendTarget target = OpenForAppending(path, [&](std::string_view) {
      if (step++ == swapStep) swapped = Swap();
    });
    ASSERT_TRUE(swapped);
    if (swapStep <= lastLookStep) {
      EXPECT_EQ(target.refusedLink, base_ + "st/" + c.swapped) << std::strerror(target.error);
      EXPECT_LT(target.fd, 0);
    } else {
      ASSERT_GE(target.fd, 0) << std::strerror(target.error);
      EXPECT_EQ(::write(target.fd, "appended\n", 9), 9);
      ::close(target.fd);
      // The stranger's folder, which the swap put at the link's name.
      const std::string strangersFile = base_ + "st/" + c.link + "/secret.txt";
      EXPECT_EQ(ReadFile(strangersFile), "appended\n");
      ::unlink(strangersFile.c_str());
    }
    ASSERT_EQ(ReadFile(base_ + "private/secret.txt"), kSecret);
    ASSERT_TRUE(Swap());
  }
}

INSTANTIATE_TEST_SUITE_P(OpenForAppending, NameSwappedDuringTheWalk, ::testing::ValuesIn(kSwaps), CaseName{});

// The kernel's limit: a path through 40 links opens (and makes the file the last one names), one
// through 41 answers ELOOP.
TEST(OpenForAppending, FollowsFortyLinksAndNoMore) {
  const TemporaryFolder folder("plugprefs");
  const auto in = [&](const std::string& name) { return (folder.Path() / name).string(); };
  // link0 -> link1 -> ... -> link40 -> userPrefs.mel
  for (int link = 0; link <= 40; ++link) {
    const std::string target = link == 40 ? "userPrefs.mel" : "link" + std::to_string(link + 1);
    ASSERT_EQ(::symlink(target.c_str(), in("link" + std::to_string(link)).c_str()), 0);
  }

  const AppendTarget forty = OpenForAppending(in("link1"));
  ASSERT_GE(forty.fd, 0) << std::strerror(forty.error);
  ::close(forty.fd);
  EXPECT_TRUE(std::filesystem::is_regular_file(in("userPrefs.mel")));

  const AppendTarget fortyOne = OpenForAppending(in("link0"));
  EXPECT_LT(fortyOne.fd, 0);
  EXPECT_EQ(fortyOne.error, ELOOP);
}

}  // namespace
}  // namespace Tavrin::Testing
