// The atomic file output: the target is replaced only by a whole new file, and a failure leaves the
// folder as it was.

#include "platform/atomic_file.h"

#include <fcntl.h>
#include <grp.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/case_name.h"
#include "tests/support/second_user.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform::Testing {
namespace {

namespace fs = std::filesystem;
using TempFolder = Tavrin::Testing::TemporaryFolder;
using Tavrin::Testing::InChildAs;
using Tavrin::Testing::kRoot;
using Tavrin::Testing::kSecondUser;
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

struct stat InfoOf(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::lstat(path.c_str(), &info), 0) << path;
  return info;
}

// Writes "new" to `path` through an output as the caller's user; "" when it was written, the reason
// when Open refused it, else the stage and the reason.
std::string WriteNew(const std::string& path) {
  AtomicFile file;
  if (!file.Open(path)) return file.Error();
  if (!file.Write("new", 3)) return "write: " + file.Error();
  if (!file.Commit()) return "commit: " + file.Error();
  return "";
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

TEST(AtomicFile, CommitOfAnOutputNeverOpenedAnswersFalse) {
  AtomicFile file;
  EXPECT_FALSE(file.Commit());
  EXPECT_EQ(file.Error(), "Bad file descriptor");
}

// A folder "shared" (of root, in the mode given) and a folder "elsewhere" beside it, written by
// root or by the second user. What stands at shared/out.obj:
enum class Entry {
  kMissing,
  kFile,            // a regular file
  kHardLinkedFile,  // a regular file with a second name, shared/copy.obj
  kLink,            // a link to elsewhere/out.obj
  kFolderLink,      // nothing; shared/sub is a link to elsewhere, and shared/sub/out.obj is written
};

struct SharedFolderCase {
  const char* name;
  mode_t folderMode;
  Entry entry;
  uid_t linkOwner;
  mode_t fileMode;  // of the file written to: shared/out.obj, or elsewhere/out.obj behind a link
  uid_t fileOwner;
  uid_t writer;
  const char* error;  // what Open answers; "" when the file is written
  bool inPlace;       // the earlier file holds the new content, rather than a new file
  mode_t modeAfter;
  uid_t ownerAfter;
};

constexpr uid_t kNobody = kSecondUser;

const SharedFolderCase kSharedFolderCases[] = {
    // The kernel's protected_symlinks rule, applied whatever the kernel's setting.
    {"PlantedLinkInAStickyFolderIsRefused", 01777, Entry::kLink, kNobody, 0600, kRoot, kRoot,
     "Permission denied", false, 0, kRoot},
    {"PlantedFolderLinkInAStickyFolderIsRefused", 01777, Entry::kFolderLink, kNobody, 0600, kRoot, kRoot,
     "Permission denied", false, 0, kRoot},
    {"LinkOfTheFolderOwnerIsFollowed", 01777, Entry::kLink, kRoot, 0644, kNobody, kNobody, "", true, 0644, kNobody},
    {"OwnLinkIsFollowed", 01777, Entry::kLink, kNobody, 0666, kRoot, kNobody, "", true, 0666, kRoot},
    {"LinkInAFolderThatIsNotStickyIsFollowed", 0777, Entry::kLink, kNobody, 0600, kRoot, kRoot, "", true, 0600, kRoot},
    // chmod a-w protects an output, as it does from a plain write.
    {"RootsReadOnlyFileIsRefusedToTheSecondUser", 0777, Entry::kFile, kRoot, 0444, kRoot, kNobody,
     "Permission denied", false, 0, kRoot},
    {"OwnReadOnlyFileIsRefused", 0777, Entry::kFile, kRoot, 0444, kNobody, kNobody,
     "Permission denied", false, 0, kRoot},
    {"AnotherUsersFileInAStickyFolderIsRefused", 01777, Entry::kFile, kRoot, 0644, kRoot, kNobody,
     "Permission denied", false, 0, kRoot},
    {"RootWritesAReadOnlyFileAsAPlainOpenWould", 0755, Entry::kFile, kRoot, 0444, kRoot, kRoot, "", false, 0444, kRoot},
    // A new file keeps the owner, and the mode without set-uid, set-gid and sticky bits.
    {"RootKeepsTheOwnerOfAnotherUsersFile", 01777, Entry::kFile, kRoot, 0640, kNobody, kRoot, "", false, 0640, kNobody},
    {"SetUidIsNotCarriedToTheNewFile", 0755, Entry::kFile, kRoot, 04755, kNobody, kRoot, "", false, 0755, kNobody},
    {"OwnSetUidAndSetGidAreNotCarried", 0777, Entry::kFile, kRoot, 06775, kNobody, kNobody, "", false, 0775, kNobody},
    // Where a rename would change more than the content, the file is written in place.
    {"AnotherUsersWritableFileIsWrittenInPlace", 01777, Entry::kFile, kRoot, 0666, kRoot, kNobody,
     "", true, 0666, kRoot},
    {"HardLinkedFileIsWrittenInPlace", 0755, Entry::kHardLinkedFile, kRoot, 0644, kRoot, kRoot, "", true, 0644, kRoot},
    {"FolderWithoutWritePermissionIsWrittenInPlace", 0555, Entry::kFile, kRoot, 0644, kNobody, kNobody, "", true, 0644,
     kNobody},
    {"NewFileInAFolderWithoutWritePermissionIsRefused", 0555, Entry::kMissing, kRoot, 0, kRoot, kNobody,
     "Permission denied", false, 0, kRoot},
    {"NewFileInAStickyFolder", 01777, Entry::kMissing, kRoot, 0, kRoot, kNobody, "", false, 0644, kNobody},
};

class AtomicFileInSharedFolders : public ::testing::TestWithParam<SharedFolderCase> {};

TEST_P(AtomicFileInSharedFolders, WriteAsAPlainOpenMayAndNoMore) {
  const SharedFolderCase& c = GetParam();
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const fs::path shared = folder.Path() / "shared";
  const fs::path elsewhere = folder.Path() / "elsewhere";
  fs::create_directory(shared);
  fs::create_directory(elsewhere);
  const bool behindLink = c.entry == Entry::kLink || c.entry == Entry::kFolderLink;
  const fs::path written = (behindLink ? elsewhere : shared) / "out.obj";
  if (c.entry != Entry::kMissing) {
    WriteFile(written, kEarlier);
    ASSERT_EQ(::chown(written.c_str(), c.fileOwner, c.fileOwner), 0);
    ASSERT_EQ(::chmod(written.c_str(), c.fileMode), 0);
  }
  if (c.entry == Entry::kHardLinkedFile) fs::create_hard_link(written, shared / "copy.obj");
  if (c.entry == Entry::kLink) fs::create_symlink("../elsewhere/out.obj", shared / "out.obj");
  if (c.entry == Entry::kFolderLink) fs::create_directory_symlink("../elsewhere", shared / "sub");
  if (behindLink) {
    const fs::path link = shared / (c.entry == Entry::kLink ? "out.obj" : "sub");
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
  }
  ASSERT_EQ(::chmod(shared.c_str(), c.folderMode), 0);
  const std::vector<std::string> before = Entries(shared);
  const struct stat earlier = c.entry == Entry::kMissing ? (struct stat){} : InfoOf(written);

  const std::string path = (shared / (c.entry == Entry::kFolderLink ? "sub/out.obj" : "out.obj")).string();
  EXPECT_EQ(InChildAs(c.writer, [&] {
              ::umask(022);
              return WriteNew(path);
            }),
            c.error);

  ::chmod(shared.c_str(), 0755);
  const std::vector<std::string> after = Entries(shared);
  if (*c.error != '\0') {
    EXPECT_EQ(after, before);
    if (c.entry != Entry::kMissing) { EXPECT_EQ(ReadBytes(written.string()), kEarlier); }
    return;
  }
  EXPECT_EQ(ReadBytes(written.string()), "new");
  const struct stat now = InfoOf(written);
  EXPECT_EQ(now.st_mode & 07777, c.modeAfter);
  EXPECT_EQ(now.st_uid, c.ownerAfter);
  EXPECT_EQ(now.st_gid, c.ownerAfter);
  if (c.entry != Entry::kMissing) { EXPECT_EQ(now.st_ino == earlier.st_ino, c.inPlace); }
  if (c.entry == Entry::kHardLinkedFile) { EXPECT_EQ(ReadBytes((shared / "copy.obj").string()), "new"); }
  std::vector<std::string> expected = before;
  if (c.entry == Entry::kMissing) expected.push_back("out.obj");
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(after, expected) << "nothing is left beside the output";
  EXPECT_THAT(Entries(elsewhere), ::testing::IsSubsetOf({"out.obj"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileInSharedFolders, ::testing::ValuesIn(kSharedFolderCases),
                         Tavrin::Testing::CaseName{});

// Names and paths that leave no room for the longer name of a new file beside them: the output is
// written in place, as a plain write writes it. The kernel's limits are 255 bytes for a name and
// 4095 for a path.
struct LongNameCase {
  const char* name;
  std::size_t nameLength;
  std::size_t pathLength;  // 0: as it comes
  bool exists;
};

const LongNameCase kLongNames[] = {
    {"NameOf242BytesReplacesTheFile", 242, 0, true},
    {"NameOf255BytesReplacesTheFile", 255, 0, true},
    {"NameOf255BytesMakesANewFile", 255, 0, false},
    {"PathOf4082BytesReplacesTheFile", 40, 4082, true},
    {"PathOf4095BytesMakesANewFile", 40, 4095, false},
};

class AtomicFileLongNames : public ::testing::TestWithParam<LongNameCase> {};

TEST_P(AtomicFileLongNames, AreWrittenAsAPlainWriteWritesThem) {
  const LongNameCase& c = GetParam();
  TempFolder folder;
  fs::path target = folder.Path();
  if (c.pathLength != 0) {
    // Folders of up to 200 bytes until the name fits in exactly.
    for (;;) {
      const std::size_t left = c.pathLength - target.string().size() - 1 - c.nameLength;
      if (left == 0) break;
      target /= std::string(std::min<std::size_t>(200, left - 1), 'd');
      ASSERT_TRUE(fs::create_directory(target));
    }
  }
  target /= std::string(c.nameLength, 'n');
  if (c.pathLength != 0) { ASSERT_EQ(target.string().size(), c.pathLength); }
  if (c.exists) WriteFile(target, kEarlier);

  EXPECT_EQ(WriteNew(target.string()), "");
  EXPECT_EQ(ReadBytes(target.string()), "new");
  EXPECT_THAT(Entries(target.parent_path()), ElementsAre(target.filename().string()));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileLongNames, ::testing::ValuesIn(kLongNames), Tavrin::Testing::CaseName{});

TEST(AtomicFile, AFifoWithoutAReaderIsRefusedAtOnce) {
  TempFolder folder;
  const fs::path fifo = folder.Path() / "out.fbx";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  AtomicFile file;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(file.Open(fifo.string()));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
  EXPECT_EQ(file.Error(), "No such device or address");

  // With a reader it is written, through a descriptor that waits as a plain one does.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  ASSERT_TRUE(file.Open(fifo.string()) && file.Write("through", 7) && file.Commit()) << file.Error();
  char received[16] = {};
  EXPECT_EQ(::read(reader, received, sizeof received), 7);
  EXPECT_STREQ(received, "through");
  ::close(reader);
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("out.fbx"));
}

// A file bound over the output (mount --bind) cannot be renamed over: the commit writes it in place.
TEST(AtomicFile, ABindMountedFileIsWrittenInPlace) {
  TempFolder folder;
  const fs::path source = folder.Path() / "source.obj";
  const fs::path target = folder.Path() / "out.obj";
  WriteFile(source, kEarlier);
  WriteFile(target, kEarlier);
  const std::string answer = InChildAs(kRoot, [&]() -> std::string {
    // A mount namespace of the child's own: the bind goes with it.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) != 0) {
      return "<no mount>";
    }
    return WriteNew(target.string());
  });
  if (answer == "<no mount>") GTEST_SKIP() << "this machine lets the tests mount nothing";
  EXPECT_EQ(answer, "");
  EXPECT_EQ(ReadBytes(source.string()), "new");
  EXPECT_EQ(ReadBytes(target.string()), kEarlier);
  EXPECT_THAT(Entries(folder.Path()), ElementsAre("out.obj", "source.obj"));
}

// An output written in place (the second user's own file in a folder they may not write), when the
// room where its earlier content is set aside is too small for it: nothing of the new content reaches
// the file, and the reason is told. A target the user cannot read was never set aside, and is written
// as a plain write writes it. The temporary folder is a small file system of the child's own.
struct NoRoomCase {
  const char* name;
  mode_t targetMode;
  const char* temporaryFolder;  // TMPDIR, below the test's folder
  const char* answer;           // of WriteNew
  bool written;
};

const NoRoomCase kNoRoomCases[] = {
    {"ReadableFileIsLeftAsItWas", 0644, "small", "commit: No space left on device", false},
    {"ReadableFileWithNowhereToCollectIsRefusedAtOnce", 0644, "missing", "No such file or directory", false},
    {"UnreadableFileIsWrittenAsAPlainWriteWould", 0222, "small", "", true},
};

class AtomicFileWithoutRoom : public ::testing::TestWithParam<NoRoomCase> {};

TEST_P(AtomicFileWithoutRoom, NeverTouchesAReadableTargetBeforeItsContentIsSafe) {
  const NoRoomCase& c = GetParam();
  TempFolder folder;
  ASSERT_EQ(::chmod(folder.Path().c_str(), 0755), 0);
  const fs::path locked = folder.Path() / "locked";
  const fs::path small = folder.Path() / "small";
  fs::create_directory(locked);
  fs::create_directory(small);
  const fs::path target = locked / "out.fbx";
  const std::string earlier(64 << 10, 'e');
  WriteFile(target, earlier);
  ASSERT_EQ(::chown(target.c_str(), kSecondUser, kSecondUser), 0);
  ASSERT_EQ(::chmod(target.c_str(), c.targetMode), 0);
  ASSERT_EQ(::chmod(locked.c_str(), 0555), 0);
  const std::string temporary = (folder.Path() / c.temporaryFolder).string();
  const std::string answer = InChildAs(kRoot, [&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=32k,mode=1777") != 0) {
      return "<no mount>";
    }
    ::setenv("TMPDIR", temporary.c_str(), 1);
    if (::setgroups(0, nullptr) != 0 || ::setgid(kSecondUser) != 0 || ::setuid(kSecondUser) != 0) return "<no user>";
    return WriteNew(target.string());
  });
  if (answer == "<no mount>") GTEST_SKIP() << "this machine lets the tests mount nothing";
  EXPECT_EQ(answer, c.answer);
  EXPECT_EQ(ReadBytes(target.string()), c.written ? "new" : earlier);
  EXPECT_THAT(Entries(locked), ElementsAre("out.fbx"));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileWithoutRoom, ::testing::ValuesIn(kNoRoomCases), Tavrin::Testing::CaseName{});

struct SignalCase {
  const char* name;
  int signal;
  std::size_t nameLength;  // of the output's name
  bool exists;
};

const SignalCase kSignalCases[] = {
    {"Terminate", SIGTERM, 9, true},
    {"Interrupt", SIGINT, 9, true},
    {"HangUp", SIGHUP, 9, true},
    // No room for a new name: the output itself is made, and goes again.
    {"TerminateWhileMakingAFileWithALongName", SIGTERM, 250, false},
};

class AtomicFileEndedBySignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(AtomicFileEndedBySignal, LeavesTheFolderAsItWas) {
  const SignalCase& c = GetParam();
  TempFolder folder;
  const fs::path target = folder.Path() / std::string(c.nameLength, 'm');
  if (c.exists) WriteFile(target, kEarlier);
  const std::vector<std::string> before = Entries(folder.Path());
  int written[2];
  int never[2];
  ASSERT_EQ(::pipe(written), 0);
  ASSERT_EQ(::pipe(never), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    AtomicFile file;
    const std::string text(1 << 20, 'v');
    if (file.Open(target.string()) && file.Write(text.data(), text.size())) {
      [[maybe_unused]] const ssize_t told = ::write(written[1], "w", 1);
    }
    char unused;
    [[maybe_unused]] const ssize_t got = ::read(never[0], &unused, 1);  // the signal comes first
    ::_exit(0);
  }
  ::close(written[1]);
  char told = 0;
  ASSERT_EQ(::read(written[0], &told, 1), 1) << "the child could not write";
  EXPECT_EQ(Entries(folder.Path()).size(), before.size() + 1) << "the new file is there while it is written";
  ::kill(child, c.signal);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ::close(written[0]);
  ::close(never[0]);
  ::close(never[1]);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signal) << "the program still ends by the signal";
  EXPECT_EQ(Entries(folder.Path()), before);
  if (c.exists) { EXPECT_EQ(ReadBytes(target.string()), kEarlier); }
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFileEndedBySignal, ::testing::ValuesIn(kSignalCases),
                         Tavrin::Testing::CaseName{});

// Two outputs committed together when the second cannot be put in place (a folder came to stand at
// its path after both were written): the first is put back exactly.
enum class First { kOwnFile, kMissing, kLinkedFile };

struct PairCase {
  const char* name;
  First first;
};

const PairCase kPairCases[] = {
    {"RenamedFileComesBackWithItsInode", First::kOwnFile},
    {"NewFileGoesAgain", First::kMissing},
    {"FileWrittenInPlaceGetsItsContentBack", First::kLinkedFile},
};

class AtomicFilePairs : public ::testing::TestWithParam<PairCase> {};

TEST_P(AtomicFilePairs, PutTheFirstBackWhenTheSecondFails) {
  const First first = GetParam().first;
  TempFolder folder;
  for (const char* name : {"one", "two", "elsewhere"}) fs::create_directory(folder.Path() / name);
  const fs::path one = folder.Path() / "one" / "out.mtl";
  const fs::path behind = folder.Path() / "elsewhere" / "out.mtl";
  const fs::path two = folder.Path() / "two" / "out.obj";
  if (first == First::kOwnFile) WriteFile(one, kEarlier);
  if (first == First::kLinkedFile) {
    WriteFile(behind, kEarlier);
    fs::create_symlink("../elsewhere/out.mtl", one);
  }
  WriteFile(two, "the earlier second file");
  const fs::path& written = first == First::kLinkedFile ? behind : one;
  const struct stat earlier = first == First::kMissing ? (struct stat){} : InfoOf(written);

  AtomicFile a;
  AtomicFile b;
  ASSERT_TRUE(a.Open(one.string()) && b.Open(two.string()));
  ASSERT_TRUE(a.Write("new first", 9) && b.Write("new second", 10));
  fs::remove(two);
  fs::create_directories(two / "inside");
  EXPECT_FALSE(CommitBoth(a, b));
  EXPECT_EQ(a.Error(), "") << "the first is put back";
  EXPECT_EQ(b.Error(), "Is a directory");

  EXPECT_THAT(Entries(two.parent_path()), ElementsAre("out.obj"));
  if (first == First::kMissing) {
    EXPECT_THAT(Entries(one.parent_path()), ::testing::IsEmpty());
    return;
  }
  EXPECT_EQ(ReadBytes(written.string()), kEarlier);
  EXPECT_EQ(InfoOf(written).st_ino, earlier.st_ino);
  EXPECT_THAT(Entries(one.parent_path()), ElementsAre("out.mtl"));
  EXPECT_THAT(Entries(behind.parent_path()), ::testing::IsSubsetOf({"out.mtl"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, AtomicFilePairs, ::testing::ValuesIn(kPairCases), Tavrin::Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Platform::Testing
