#include "platform/file_probe.h"

#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "tests/support/case_name.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform {
namespace {

namespace fs = std::filesystem;

// The kinds of thing a path can name; each is made in a fresh folder under the name "probed".
enum class Kind { kRegularFile, kLinkToRegularFile, kFolder, kFifo, kLinkToFifo, kCharacterDevice, kMissing, kDanglingLink };

struct ProbeCase {
  const char* name;
  Kind kind;
  bool expected;
};

// A fresh folder per test.
class ProbeFolder : public ::testing::Test {
 protected:
  // Makes what `kind` names at folder/<name>; links point at folder/<name>-target.
  fs::path Make(Kind kind, const std::string& name = "probed") {
    const fs::path probed = folder_ / name;
    const fs::path target = folder_ / (name + "-target");
    switch (kind) {
      case Kind::kRegularFile: std::ofstream(probed) << "v 0 0 0\n"; break;
      case Kind::kLinkToRegularFile:
        std::ofstream(target) << "v 0 0 0\n";
        fs::create_symlink(target, probed);
        break;
      case Kind::kFolder: fs::create_directory(probed); break;
      case Kind::kFifo: EXPECT_EQ(::mkfifo(probed.c_str(), 0600), 0); break;
      case Kind::kLinkToFifo:
        EXPECT_EQ(::mkfifo(target.c_str(), 0600), 0);
        fs::create_symlink(target, probed);
        break;
      case Kind::kCharacterDevice: fs::create_symlink("/dev/null", probed); break;
      case Kind::kMissing: break;
      case Kind::kDanglingLink: fs::create_symlink(folder_ / "nothing", probed); break;
    }
    return probed;
  }

  Testing::TemporaryFolder temporary_{"file-probe"};
  const fs::path folder_ = temporary_.Path();
};

class FileProbe : public ProbeFolder, public ::testing::WithParamInterface<ProbeCase> {};

TEST_P(FileProbe, AnswersTrueOnlyForRegularFiles) {
  const ProbeCase& c = GetParam();
  const fs::path probed = Make(c.kind);
  EXPECT_EQ(CanOpenRegularFileForReading(probed.string()), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileProbe,
    ::testing::Values(ProbeCase{"RegularFile", Kind::kRegularFile, true},
                      ProbeCase{"LinkToARegularFile", Kind::kLinkToRegularFile, true},
                      ProbeCase{"Folder", Kind::kFolder, false}, ProbeCase{"Fifo", Kind::kFifo, false},
                      ProbeCase{"LinkToAFifo", Kind::kLinkToFifo, false},
                      ProbeCase{"LinkToACharacterDevice", Kind::kCharacterDevice, false},
                      ProbeCase{"Missing", Kind::kMissing, false},
                      ProbeCase{"DanglingLink", Kind::kDanglingLink, false}),
    Testing::CaseName{});

TEST(FileProbeEmpty, EmptyPathIsNoFile) { EXPECT_FALSE(CanOpenRegularFileForReading("")); }

// What is not a regular file is never opened: a FIFO (reached directly or through a link) sees no open,
// which would otherwise wake a writer waiting on it.
TEST_F(ProbeFolder, NeverOpensAFifo) {
  for (const auto& [kind, name] : {std::pair{Kind::kFifo, "fifo"}, std::pair{Kind::kLinkToFifo, "link"}}) {
    const fs::path probed = Make(kind, name);
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, probed.c_str(), IN_OPEN), 0);  // follows the link

    EXPECT_FALSE(CanOpenRegularFileForReading(probed.string()));
    alignas(inotify_event) char events[4096];
    EXPECT_LT(::read(watch, events, sizeof events), 0) << "the probe opened the FIFO";
    ::close(watch);
  }
}

}  // namespace
}  // namespace Tavrin::Platform
