// WritePath's walk to a folder: made where missing, links followed only as the rule for shared
// folders allows, the folder held once found.

#include "platform/write_path.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/errno_text.h"
#include "tests/support/case_name.h"
#include "tests/support/second_user.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform::Testing {
namespace {

namespace fs = std::filesystem;
using Tavrin::Testing::kSecondUser;

// In a folder holding "folder", the file "file", "own-link" (a link to "folder" of whoever runs the
// test) and "shared" (sticky, writable by everyone) with "planted", another user's link to "folder".
struct FolderCase {
  const char* name;
  const char* path;
  bool create;
  const char* error;  // "" when the folder is found
  const char* found;  // the folder found, below the test's folder
};

const FolderCase kFolderCases[] = {
    {"ExistingFolder", "folder", false, "", "folder"},
    {"FinalSlashAndDots", "./folder/../folder/", false, "", "folder"},
    {"MissingFoldersAreMade", "folder/new/deeper", true, "", "folder/new/deeper"},
    {"MoreMissingFoldersThanLinksMayBeFollowedAreMade",
     "folder/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/21/22/23/24/25/26/27/28/29/30/31/32/33/34/35/36/37/"
     "38/39/40/41/42/43/44/45",
     true, "", "folder/1/2/3/4/5/6/7/8/9/10/11/12/13/14/15/16/17/18/19/20/21/22/23/24/25/26/27/28/29/30/31/32/33/34/"
     "35/36/37/38/39/40/41/42/43/44/45"},
    {"MissingFolderWithoutMaking", "folder/new", false, "No such file or directory", nullptr},
    {"OwnLinkIsFollowed", "own-link", false, "", "folder"},
    {"FolderMadeBehindAnOwnLink", "own-link/made", true, "", "folder/made"},
    {"PlantedLinkInASharedFolderIsRefused", "shared/planted", false, "Permission denied", nullptr},
    {"NothingIsMadeBehindAPlantedLink", "shared/planted/made", true, "Permission denied", nullptr},
    {"File", "file", true, "Not a directory", nullptr},
    {"BelowAFile", "file/below", true, "Not a directory", nullptr},
};

class WritePathFolders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(WritePathFolders, AreFoundOrMadeAsTheRuleForSharedFoldersAllows) {
  const FolderCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  Tavrin::Testing::TemporaryFolder folder;
  const fs::path& root = folder.Path();
  fs::create_directory(root / "folder");
  std::ofstream(root / "file") << "not a folder";
  fs::create_directory_symlink("folder", root / "own-link");
  fs::create_directory(root / "shared");
  fs::create_directory_symlink("../folder", root / "shared" / "planted");
  ASSERT_EQ(::lchown((root / "shared" / "planted").c_str(), kSecondUser, kSecondUser), 0);
  ASSERT_EQ(::chmod((root / "shared").c_str(), 01777), 0);

  WritePath found;
  const int error = found.ResolveFolder((root / c.path).c_str(), c.create);
  EXPECT_EQ(error == 0 ? std::string() : ErrnoText(error), c.error);
  if (c.found == nullptr) {
    EXPECT_EQ(found.Folder(), -1);
    EXPECT_FALSE(fs::exists(root / "folder" / "made"));
    return;
  }
  ASSERT_GE(found.Folder(), 0);
  EXPECT_STREQ(found.Name(), "");
  struct stat expected {};
  ASSERT_EQ(::stat((root / c.found).c_str(), &expected), 0);
  EXPECT_TRUE(S_ISDIR(found.Info().st_mode));
  EXPECT_EQ(found.Info().st_ino, expected.st_ino);
}

INSTANTIATE_TEST_SUITE_P(Cases, WritePathFolders, ::testing::ValuesIn(kFolderCases), Tavrin::Testing::CaseName{});

// The folder found is held: what its path names afterwards changes nothing written through it.
TEST(WritePath, AFolderFoundIsHeldWhateverItsPathNamesLater) {
  Tavrin::Testing::TemporaryFolder folder;
  const fs::path& root = folder.Path();
  fs::create_directory(root / "elsewhere");
  WritePath found;
  ASSERT_EQ(found.ResolveFolder((root / "made").c_str(), true), 0);
  fs::rename(root / "made", root / "moved");
  fs::create_directory_symlink("elsewhere", root / "made");
  const int fd = ::openat(found.Folder(), "image.png", O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ::close(fd);
  EXPECT_TRUE(fs::exists(root / "moved" / "image.png"));
  EXPECT_TRUE(fs::is_empty(root / "elsewhere"));
}

}  // namespace
}  // namespace Tavrin::Platform::Testing
