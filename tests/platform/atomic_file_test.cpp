// The atomic file output: the target is replaced only by a whole new file, and a failure leaves the
// folder as it was.

#include "platform/atomic_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform::Testing {
namespace {

namespace fs = std::filesystem;
using TempFolder = Tavrin::Testing::TemporaryFolder;
using ::testing::ElementsAre;

constexpr char kEarlier[] = "the earlier output\n";

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Entries(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

mode_t ModeOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// Runs `body` in a child process and answers whether it returned true there: limits and
// identities set for one case stay out of the test binary.
bool TrueInChild(const std::function<bool()>& body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  if (::waitpid(child, &status, 0) != child) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(AtomicFile, ReplacesTheTargetOnlyOnCommit) {
  TempFolder folder;
  const fs::path target = folder.Path() / "model.obj";
  WriteFile(target, kEarlier);
  AtomicFile file;
  ASSERT_TRUE(file.Open(target.string())) << file.Error();
  ASSERT_TRUE(file.Write("new text", 8));
  EXPECT_EQ(ReadBytes(target.string()), kEarlier) << "the target stays until the commit";
  ASSERT_TRUE(file.Commit()) << file.Error();
  EXPECT_EQ(ReadBytes(target.string()), "new text");
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("model.obj"));
  EXPECT_EQ(file.Error(), "");
}

TEST(AtomicFile, AnOutputNotCommittedLeavesTheTarget) {
  TempFolder folder;
  const fs::path target = folder.Path() / "model.fbx";
  WriteFile(target, kEarlier);
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(target.string()));
    std::FILE* stream = file.Stream();
    ASSERT_NE(stream, nullptr);
    std::fputs("half a file", stream);
    ASSERT_TRUE(file.Close());
  }
  {
    AtomicFile file;
    ASSERT_TRUE(file.Open(target.string()));
    file.Write("dropped", 7);
    file.Discard();
  }
  EXPECT_EQ(ReadBytes(target.string()), kEarlier);
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("model.fbx"));
}

TEST(AtomicFile, ANewFileGetsThePlainCreateModeAndAnExistingOneKeepsItsMode) {
  TempFolder folder;
  const fs::path existing = folder.Path() / "existing.obj";
  WriteFile(existing, kEarlier);
  ASSERT_EQ(::chmod(existing.c_str(), 0604), 0);
  const mode_t previousMask = ::umask(027);
  AtomicFile file;
  const bool madeNew = file.Open((folder.Path() / "new.obj").string()) && file.Commit();
  const bool replaced = file.Open(existing.string()) && file.Write("x", 1) && file.Commit();
  ::umask(previousMask);
  ASSERT_TRUE(madeNew && replaced) << file.Error();
  EXPECT_EQ(ModeOf(folder.Path() / "new.obj"), 0640u);
  EXPECT_EQ(ModeOf(existing), 0604u);
  EXPECT_EQ(ReadBytes(existing.string()), "x");
}

TEST(AtomicFile, ALinkKeepsItsLinkAndTheFileItPointsToIsReplaced) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "real");
  WriteFile(folder.Path() / "real" / "model.fbx", kEarlier);
  fs::create_symlink("real/model.fbx", folder.Path() / "model.fbx");
  fs::create_symlink("model.fbx", folder.Path() / "twice.fbx");
  fs::create_symlink("real/made.fbx", folder.Path() / "dangling.fbx");

  AtomicFile file;
  ASSERT_TRUE(file.Open((folder.Path() / "twice.fbx").string()) && file.Write("new", 3) && file.Commit())
      << file.Error();
  EXPECT_EQ(file.TargetPath(), (folder.Path() / "real" / "model.fbx").string());
  ASSERT_TRUE(file.Open((folder.Path() / "dangling.fbx").string()) && file.Write("made", 4) && file.Commit())
      << file.Error();

  EXPECT_EQ(fs::read_symlink(folder.Path() / "model.fbx"), "real/model.fbx");
  EXPECT_EQ(fs::read_symlink(folder.Path() / "twice.fbx"), "model.fbx");
  EXPECT_EQ(fs::read_symlink(folder.Path() / "dangling.fbx"), "real/made.fbx");
  EXPECT_EQ(ReadBytes((folder.Path() / "real" / "model.fbx").string()), "new");
  EXPECT_EQ(ReadBytes((folder.Path() / "real" / "made.fbx").string()), "made");
  EXPECT_THAT(Entries(folder.Path() / "real"), ElementsAre("made.fbx", "model.fbx"));
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("dangling.fbx", "model.fbx", "real", "twice.fbx"));
}

TEST(AtomicFile, ADeviceIsWrittenInPlace) {
  TempFolder folder;
  const fs::path full = folder.Path() / "full.obj";
  fs::create_symlink("/dev/full", full);
  AtomicFile file;
  ASSERT_TRUE(file.Open(full.string())) << file.Error();
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.Error(), "No space left on device");
  EXPECT_TRUE(fs::is_symlink(full));
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("full.obj"));

  ASSERT_TRUE(file.Open("/dev/null") && file.Write("x", 1) && file.Commit()) << file.Error();
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
}

struct OpenFailureCase {
  const char* name;
  const char* path;  // in a folder holding the folder "folder" and the file "file"
  const char* error;
};

const OpenFailureCase kOpenFailures[] = {
    {"MissingFolder", "missing/model.obj", "No such file or directory"},
    {"PathIsAFolder", "folder", "Is a directory"},
    {"LinkToAFolder", "folder-link", "Is a directory"},
    {"UnderARegularFile", "file/model.obj", "Not a directory"},
    {"LinkLoop", "loop", "Too many levels of symbolic links"},
};

class AtomicFileOpenFailures : public ::testing::TestWithParam<OpenFailureCase> {};

TEST_P(AtomicFileOpenFailures, SayWhyAndMakeNothing) {
  TempFolder folder;
  fs::create_directory(folder.Path() / "folder");
  WriteFile(folder.Path() / "file", kEarlier);
  fs::create_directory_symlink("folder", folder.Path() / "folder-link");
  fs::create_symlink("loop", folder.Path() / "loop");
  const std::vector<std::string> before = Entries(folder.Path());

  AtomicFile file;
  EXPECT_FALSE(file.Open((folder.Path() / GetParam().path).string()));
  EXPECT_EQ(file.Error(), GetParam().error);
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(Entries(folder.Path()), before);
  EXPECT_TRUE(Entries(folder.Path() / "folder").empty());
  EXPECT_EQ(ReadBytes((folder.Path() / "file").string()), kEarlier);
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileOpenFailures, ::testing::ValuesIn(kOpenFailures),
                         Tavrin::Testing::CaseName{});

TEST(AtomicFile, AFileSizeLimitLeavesTheEarlierFile) {
  TempFolder folder;
  const fs::path target = folder.Path() / "model.obj";
  WriteFile(target, kEarlier);
  EXPECT_TRUE(TrueInChild([&] {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{4096, 4096};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    AtomicFile file;
    const std::string text(1 << 16, 'v');
    if (!file.Open(target.string()) || file.Write(text.data(), text.size()) || file.Commit()) return false;
    return file.Error() == "File too large";
  }));
  EXPECT_EQ(ReadBytes(target.string()), kEarlier);
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("model.obj"));
}

// Root writes into any folder: the child gives up root first, as a user's conversion would run.
TEST(AtomicFile, AnUnwritableFolderLeavesTheEarlierFile) {
  TempFolder folder;
  const fs::path locked = folder.Path() / "locked";
  fs::create_directory(locked);
  const fs::path target = locked / "model.obj";
  WriteFile(target, kEarlier);
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  EXPECT_TRUE(TrueInChild([&] {
    constexpr uid_t kNobody = 65534;
    if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)) return false;
    AtomicFile file;
    return !file.Open(target.string()) && file.Error() == "Permission denied";
  }));
  ::chmod(locked.c_str(), 0755);
  EXPECT_EQ(ReadBytes(target.string()), kEarlier);
  EXPECT_THAT(Entries(locked), ElementsAre("model.obj"));
}

}  // namespace
}  // namespace Tavrin::Platform::Testing
