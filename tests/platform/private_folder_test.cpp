// PrivateFolder: one run's own folder in a folder every user shares, held through its descriptor,
// and removed with its files on request or by an ending signal until it is kept.

#include "platform/private_folder.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/second_user.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform::Testing {
namespace {

namespace fs = std::filesystem;
using Tavrin::Testing::kSecondUser;

// Writes `text` into `name` through the folder's descriptor, as the images of an import are written.
void WriteInto(const PrivateFolder& folder, const char* name, const std::string& text) {
  const int fd = ::openat(folder.Descriptor(), name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  ::close(fd);
}

class SharedFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    shared_ = folder_.Path() / "shared";
    fs::create_directory(shared_);
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
  }
  Tavrin::Testing::TemporaryFolder folder_;
  fs::path shared_;
};

// Two folders made with the same prefix in the same shared folder must each be a new directory,
// owned by the running user and open to that user alone.
TEST_F(SharedFolder, APrivateFolderIsNewAndOpenToItsUserAlone) {
  PrivateFolder first;
  PrivateFolder second;
  ASSERT_EQ(first.Make(shared_.string(), "skpconvert-"), 0);
  // A final slash on the parent must make no difference: both folders end up directly in shared_,
  // as the parent_path check below shows.
  ASSERT_EQ(second.Make(shared_.string() + "/", "skpconvert-"), 0);
  for (const PrivateFolder* folder : {&first, &second}) {
    const fs::path path = folder->Path();
    EXPECT_EQ(path.parent_path(), shared_);
    EXPECT_TRUE(path.filename().string().starts_with("skpconvert-"));
    // The name is the prefix plus exactly six added characters, so "skpconvert-" (11 characters)
    // gives a 17-character name.
    EXPECT_EQ(path.filename().string().size(), std::string("skpconvert-").size() + 6);
    struct stat info {};
    // lstat, not stat, so that a link standing at the path shows as a link and fails the S_ISDIR
    // check.
    ASSERT_EQ(::lstat(path.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    // Only the permission and special bits are compared. 0700 leaves other users of the sticky
    // folder unable to list, read or enter it.
    EXPECT_EQ(info.st_mode & 07777, 0700u);
    EXPECT_EQ(info.st_uid, ::geteuid());
  }
  EXPECT_NE(first.Path(), second.Path());
}

// Another user who owns the shared folder may move a run's folder aside and put a link to any folder
// of the user's in its place: what the run writes through its descriptor stays in its own folder, and
// Remove takes only that folder's files, never what the link names.
TEST_F(SharedFolder, ItsFilesStayInItWhenItsNameIsSwappedForALink) {
  // The victim folder lies outside shared_. It stands for a folder of the user's own that a link
  // will later name.
  const fs::path victim = folder_.Path() / "victim";
  fs::create_directory(victim);
  std::ofstream(victim / "brick.png") << "the user's own image";
  PrivateFolder folder;
  ASSERT_EQ(folder.Make(shared_.string(), "skpconvert-"), 0);
  const fs::path made = folder.Path();
  const fs::path moved = shared_ / "moved-aside";
  // The run's folder stays the same directory, now under "moved-aside". Its old name becomes a
  // link to victim, while the folder's descriptor still refers to the moved folder.
  fs::rename(made, moved);
  fs::create_directory_symlink(victim, made);

  WriteInto(folder, "brick.png", "the run's image");
  EXPECT_EQ(fs::file_size(moved / "brick.png"), std::string("the run's image").size());
  // Remove has to clear the moved folder's contents through the descriptor. The victim's file of
  // the same name must survive, and so must the link.
  folder.Remove();
  EXPECT_FALSE(fs::exists(moved / "brick.png"));
  EXPECT_TRUE(fs::is_symlink(made)) << "what stands at its name is not the folder, and stays";
  std::ifstream kept(victim / "brick.png");
  std::string text;
  std::getline(kept, text);
  EXPECT_EQ(text, "the user's own image");
}

// RemoveIfEmpty returns true and removes the folder only when nothing is in it. A folder holding a
// file returns false and keeps the file.
TEST_F(SharedFolder, OnlyAnEmptyFolderIsRemovedIfEmpty) {
  PrivateFolder empty;
  PrivateFolder full;
  ASSERT_EQ(empty.Make(shared_.string(), "skpconvert-"), 0);
  ASSERT_EQ(full.Make(shared_.string(), "skpconvert-"), 0);
  WriteInto(full, "brick.png", "image");
  EXPECT_TRUE(empty.RemoveIfEmpty());
  EXPECT_FALSE(full.RemoveIfEmpty());
  EXPECT_FALSE(fs::exists(empty.Path()));
  EXPECT_TRUE(fs::exists(fs::path(full.Path()) / "brick.png"));
}

TEST_F(SharedFolder, AnotherUsersLinkOnTheWayIsNotFollowed) {
  // lchown to another user's id needs root, so without it the test is skipped rather than failed.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  fs::create_directory(folder_.Path() / "elsewhere");
  const fs::path planted = shared_ / "tmp";
  fs::create_directory_symlink(folder_.Path() / "elsewhere", planted);
  ASSERT_EQ(::lchown(planted.c_str(), kSecondUser, kSecondUser), 0);
  PrivateFolder folder;
  // A path through another user's link in a sticky, world-writable folder makes Make return
  // EACCES. IsMade stays false and nothing appears where the link points.
  EXPECT_EQ(folder.Make(planted.string(), "skpconvert-"), EACCES);
  EXPECT_FALSE(folder.IsMade());
  EXPECT_TRUE(fs::is_empty(folder_.Path() / "elsewhere"));
}

struct SignalCase {
  const char* name;
  int signal;
  bool kept;
};

// SIGTERM, SIGINT and SIGHUP each end a process by default, and each must take the folder and its
// files with it. The last case calls Keep first, so the folder stays.
const SignalCase kSignalCases[] = {
    {"TerminateRemovesIt", SIGTERM, false},
    {"InterruptRemovesIt", SIGINT, false},
    {"HangUpRemovesIt", SIGHUP, false},
    {"AFolderKeptStays", SIGTERM, true},
};

class PrivateFolderEndedBySignal : public SharedFolder, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(PrivateFolderEndedBySignal, LeavesTheSharedFolderAsItWas) {
  const SignalCase& c = GetParam();
  // The signal is raised in a forked child, so only the child dies. The parent then looks at what
  // is left in shared_.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    PrivateFolder folder;
    // The child leaves through _exit, which runs no destructors. Only the handling of the signal
    // can remove the folder, and exit code 2 would mean the signal did not end the child.
    if (folder.Make(shared_.string(), "skpconvert-") != 0) ::_exit(1);
    for (const char* name : {"brick.png", "roof.png"}) {
      const int fd = ::openat(folder.Descriptor(), name, O_WRONLY | O_CREAT | O_EXCL, 0644);
      if (fd < 0) ::_exit(1);
      ::close(fd);
    }
    if (c.kept) folder.Keep();
    ::raise(c.signal);
    ::_exit(2);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // If the handling only returned, the child would go on to _exit(2) and exit normally, which this
  // check rejects.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "the program still ends by the signal";
  std::size_t folders = 0;
  // A kept folder must still hold its empty brick.png. file_size throws when the file is missing,
  // which fails the test.
  for (const auto& entry : fs::directory_iterator(shared_)) {
    ++folders;
    EXPECT_EQ(fs::file_size(entry.path() / "brick.png"), 0u);
  }
  EXPECT_EQ(folders, c.kept ? 1u : 0u);
}

// CaseName{} is the name generator of the instantiation, so each case is reported under its own
// name.
INSTANTIATE_TEST_SUITE_P(Cases, PrivateFolderEndedBySignal, ::testing::ValuesIn(kSignalCases),
                         Tavrin::Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Platform::Testing
