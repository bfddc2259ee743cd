// The converter's test build as a user's caller sees it when things go wrong after the model was
// picked: readers that leave, signals, outputs without room, folders other users prepared.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <limits>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/app/modal_descriptions.h"
#include "tests/support/case_name.h"
#include "tests/support/large_models.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/second_user.h"

namespace Tavrin::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

namespace fs = std::filesystem;

std::string Native(const QString& path) { return QFile::encodeName(path).toStdString(); }

QString Sample(const char* name) {
  return QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/") + QString::fromLatin1(name);
}

QByteArray Contents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Writes `description` as model.skp in the sandbox's root and answers its path.
QString WriteModel(const ProgramSandbox& sandbox, const std::string& description) {
  const QString path = sandbox.Root() + QStringLiteral("/model.skp");
  QFile file(path);
  EXPECT_TRUE(file.open(QIODevice::WriteOnly) &&
              file.write(description.data(), static_cast<qint64>(description.size())) ==
                  static_cast<qint64>(description.size()));
  return path;
}

// A textured square of `cells` x `cells` cells in two triangles each, as one face: its OBJ file is
// far larger than a pipe holds (about 300 KB for 40 cells). Answers the model's path.
QString WriteGridModel(const ProgramSandbox& sandbox, int cells) {
  std::string points;
  std::string uvs;
  for (int y = 0; y <= cells; ++y) {
    for (int x = 0; x <= cells; ++x) {
      points += (points.empty() ? "[" : ",[") + std::to_string(x) + "," + std::to_string(y) + ",0]";
      uvs += (uvs.empty() ? "[" : ",[") + std::to_string(x) + "," + std::to_string(y) + "]";
    }
  }
  std::string polygons;
  for (int y = 0; y < cells; ++y) {
    for (int x = 0; x < cells; ++x) {
      const int a = y * (cells + 1) + x + 1;
      const int b = a + 1;
      const int c = a + cells + 1;
      const int d = c + 1;
      polygons += (polygons.empty() ? "[" : ",[") + std::to_string(a) + "," + std::to_string(b) + "," +
                  std::to_string(d) + "],[" + std::to_string(a) + "," + std::to_string(d) + "," + std::to_string(c) + "]";
    }
  }
  const std::string description =
      R"({"materials": [{"name": "Brick", "texture": {"name": "brick.tga", "image": ")" +
      Native(Sample("textures/brick.png")) + R"("}}], "entities": {"faces": [{"front": "Brick", "points": [)" +
      points + "], \"front_uvq\": [" + uvs + "], \"polygons\": [" + polygons + "]}]}}";
  return WriteModel(sandbox, description);
}

// The entries of `folder` (files and folders, hidden ones too), sorted.
QStringList EntriesOf(const QString& folder) {
  return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// The process, other than this one, that has `fifo` open; 0 when none is found.
pid_t ProcessWithOpen(const std::string& fifo) {
  std::error_code error;
  for (const auto& process : fs::directory_iterator("/proc", error)) {
    const std::string name = process.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    const pid_t pid = static_cast<pid_t>(std::stol(name));
    if (pid == ::getpid()) continue;
    std::error_code inner;
    for (const auto& descriptor : fs::directory_iterator(process.path() / "fd", inner)) {
      std::error_code unreadable;
      if (fs::read_symlink(descriptor.path(), unreadable) == fifo) return pid;
    }
  }
  return 0;
}

// Reads a FIFO in the working folder as another program would: opens it (which waits for the
// converter to open it for writing), then does what the test asks. Whatever the converter did, the
// reader never stays blocked once Release is called.
class FifoReader {
 public:
  explicit FifoReader(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0666), 0);
  }
  ~FifoReader() { Release(); }

  template <typename Body>
  void Start(Body body) {
    thread_ = std::thread([this, body] {
      fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
      if (fd_ >= 0) body(fd_);
    });
  }
  // Lets an open that still waits for a writer go on, and waits for the reader to end.
  void Release() {
    if (!thread_.joinable()) return;
    const int writer = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    thread_.join();
    if (writer >= 0) ::close(writer);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  std::string path_;
  std::thread thread_;
  int fd_ = -1;
};

// An OBJ output that a reader leaves after 100 bytes (as `head -c 100` does): the write fails with
// "Broken pipe", told as any failed write is, rather than the program ending by SIGPIPE; the library
// written beside it goes again.
TEST(ConverterFailures, AnOutputWhoseReaderLeavesIsAFailedWrite) {
  ProgramSandbox sandbox;
  const QString model = WriteGridModel(sandbox, 40);
  FifoReader reader(Native(sandbox.InWorkFolder(QStringLiteral("out.obj"))));
  reader.Start([](int fd) {
    char buffer[100];
    for (std::size_t got = 0; got < sizeof buffer;) {
      const ssize_t now = ::read(fd, buffer + got, sizeof buffer - got);
      if (now <= 0) break;
      got += static_cast<std::size_t>(now);
    }
    ::close(fd);
  });
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + model, QStringLiteral("click OK")});
  reader.Release();
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  const QString warning = UnwrittenFileWarning(QStringLiteral("out.obj"), QStringLiteral("Broken pipe"));
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, warning}));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt", "out.obj"));
  EXPECT_EQ(QString::fromUtf8(Contents(sandbox.InWorkFolder(QStringLiteral("error_log.txt")))), warning.section(u'\t', 2));
}

// A conversion without TAVRIN_TEMP_DIR ended by a signal after the import, while its OBJ file waits
// for a reader that reads nothing more: the program still ends by the signal, and takes its new
// files and its private image folder with it.
struct SignalCase {
  const char* name;
  int signal;
};

const SignalCase kSignalCases[] = {
    {"Terminate", SIGTERM},
    {"Interrupt", SIGINT},
    {"HangUp", SIGHUP},
};

class ConverterEndedBySignal : public ::testing::TestWithParam<SignalCase> {};

TEST_P(ConverterEndedBySignal, LeavesNeitherNewFilesNorItsImageFolder) {
  const int signal = GetParam().signal;
  ProgramSandbox sandbox;
  const QString model = WriteGridModel(sandbox, 40);
  const QString temporary = sandbox.Root() + QStringLiteral("/system-temp");
  ASSERT_TRUE(QDir().mkdir(temporary));
  sandbox.UnsetVariable(QStringLiteral("TAVRIN_TEMP_DIR"));
  sandbox.SetVariable(QStringLiteral("TMPDIR"), temporary);
  const std::string fifo = Native(sandbox.InWorkFolder(QStringLiteral("out.obj")));
  FifoReader reader(fifo);
  bool signalled = false;
  QStringList imagesWhileBlocked;
  reader.Start([&](int fd) {
    // Once the pipe is full the converter is held in its write, after the import.
    const int capacity = ::fcntl(fd, F_GETPIPE_SZ);
    for (int waited = 0; waited < 30000; waited += 10) {
      int queued = 0;
      if (::ioctl(fd, FIONREAD, &queued) == 0 && queued >= capacity) {
        const pid_t converter = ProcessWithOpen(fifo);
        for (const QString& folder : EntriesOf(temporary)) imagesWhileBlocked += EntriesOf(temporary + u'/' + folder);
        signalled = converter > 0 && ::kill(converter, signal) == 0;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  });
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"), QStringLiteral("file ") + model);
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), sandbox.Root() + QStringLiteral("/dialog-report.txt"));
  // Through a shell, which tells how the program ended.
  const ProgramResult result = sandbox.Run(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; echo \"ended $?\""),
                                  ScriptedSkpconvertPath(), QStringLiteral("0"), QStringLiteral("out.fbx")});
  reader.Release();
  ASSERT_TRUE(signalled) << "the conversion never waited in its OBJ file\n" << result.Diagnostics();
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.standardOutput.trimmed().toStdString(), "ended " + std::to_string(128 + signal));
  EXPECT_THAT(imagesWhileBlocked, ElementsAre("brick.png")) << "the import had written its image";
  EXPECT_THAT(EntriesOf(temporary), IsEmpty());
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("out.obj"));
}

INSTANTIATE_TEST_SUITE_P(Converter, ConverterEndedBySignal, ::testing::ValuesIn(kSignalCases), CaseName{});

// A conversion without TAVRIN_TEMP_DIR that fails after the import: nothing will name its images, so
// its private folder goes with them.
struct FailedExportCase {
  const char* name;
  const char* output;
  const char* warnedFile;
  const char* reason;
};

const FailedExportCase kFailedExports[] = {
    {"ObjFileInAMissingFolder", "missing/out.fbx", "missing/out.obj", "No such file or directory"},
    {"FbxFileOnAFullDevice", "full.fbx", "full.fbx", "No space left on device"},
};

class ConverterFailingAfterTheImport : public ::testing::TestWithParam<FailedExportCase> {};

TEST_P(ConverterFailingAfterTheImport, RemovesItsImageFolder) {
  const FailedExportCase& c = GetParam();
  ProgramSandbox sandbox;
  const QString temporary = sandbox.Root() + QStringLiteral("/system-temp");
  ASSERT_TRUE(QDir().mkdir(temporary));
  sandbox.UnsetVariable(QStringLiteral("TAVRIN_TEMP_DIR"));
  sandbox.SetVariable(QStringLiteral("TMPDIR"), temporary);
  ASSERT_EQ(::symlink("/dev/full", Native(sandbox.InWorkFolder(QStringLiteral("full.fbx"))).c_str()), 0);
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QString::fromLatin1(c.output)},
                                               {QStringLiteral("file ") + Sample("house.skp"), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, UnwrittenFileWarning(QString::fromLatin1(c.warnedFile),
                                                                           QString::fromLatin1(c.reason))}));
  EXPECT_THAT(EntriesOf(temporary), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Converter, ConverterFailingAfterTheImport, ::testing::ValuesIn(kFailedExports), CaseName{});

// TAVRIN_TEMP_DIR prepared by another user to have the images written over a file of the user's:
// the import fails saying why, and the file stays as it was.
struct PreparedFolderCase {
  const char* name;
  enum { kLinkedFolder, kLinkedImage } kind;
  const char* log;  // what error_log.txt holds, with %1 for the sandbox's root
};

const PreparedFolderCase kPreparedFolders[] = {
    // A link in a sticky folder such as /tmp, named as the folder itself.
    {"FolderThatIsAnotherUsersLinkInASharedFolder", PreparedFolderCase::kLinkedFolder,
     "The folder for texture images %1/shared/tex cannot be made: Permission denied\n"},
    // A folder every user may write (not sticky), where the image's name is a link to the user's file.
    {"ImageNameThatIsALinkInAnotherUsersOpenFolder", PreparedFolderCase::kLinkedImage,
     "SketchUpTextureWriter::WriteAllTextures"},
};

class ConverterWithPreparedFolder : public ::testing::TestWithParam<PreparedFolderCase> {};

TEST_P(ConverterWithPreparedFolder, RefusesItAndLeavesTheUsersFile) {
  const PreparedFolderCase& c = GetParam();
  if (::geteuid() != 0) GTEST_SKIP() << "giving files to another user needs root";
  ProgramSandbox sandbox;
  const std::string root = Native(sandbox.Root());
  const std::string victim = root + "/victim";
  ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
  const std::string secret = victim + "/secret.txt";
  {
    QFile file(QString::fromStdString(secret));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("the user's own secret") == 21);
  }
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  std::string folder;
  if (c.kind == PreparedFolderCase::kLinkedFolder) {
    ASSERT_EQ(::mkdir((root + "/shared").c_str(), 0755), 0);
    folder = root + "/shared/tex";
    ASSERT_EQ(::symlink(victim.c_str(), folder.c_str()), 0);
    ASSERT_EQ(::lchown(folder.c_str(), kSecondUser, kSecondGroup), 0);
    ASSERT_EQ(::chmod((root + "/shared").c_str(), 01777), 0);
  } else {
    folder = root + "/open";
    ASSERT_EQ(::mkdir(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0777), 0);
    ASSERT_EQ(::chown(folder.c_str(), kSecondUser, kSecondGroup), 0);
    ASSERT_EQ(::symlink(secret.c_str(), (folder + "/brick.png").c_str()), 0);
    ASSERT_EQ(::lchown((folder + "/brick.png").c_str(), kSecondUser, kSecondGroup), 0);
  }
  sandbox.SetVariable(QStringLiteral("TAVRIN_TEMP_DIR"), QString::fromStdString(folder));
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + Sample("house.skp"), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kImportWarning}));
  const QString log = QString::fromUtf8(Contents(sandbox.InWorkFolder(QStringLiteral("error_log.txt"))));
  if (c.kind == PreparedFolderCase::kLinkedFolder) {
    EXPECT_EQ(log, QString::fromLatin1(c.log).arg(sandbox.Root()));
  } else {
    EXPECT_THAT(log.toStdString(), HasSubstr("cannot write " + folder +
                                             "/brick.png: it is a symbolic link, which an image is never written through"));
  }
  EXPECT_EQ(Contents(QString::fromStdString(secret)), QByteArray("the user's own secret"));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt"));
}

INSTANTIATE_TEST_SUITE_P(Converter, ConverterWithPreparedFolder, ::testing::ValuesIn(kPreparedFolders), CaseName{});

// A second user converts into a folder they may not write, over outputs of their own, so that each is
// written in place; the temporary folder, where the earlier content of a file written in place is set
// aside, has no room for it. The conversion fails with the reason before a byte of any output is
// written: every output keeps its earlier content. The temporary folder is a small file system of the
// run's own.
TEST(ConverterFailures, AnInPlaceSaveWithoutRoomForTheEarlierContentLeavesTheOutputs) {
  ProgramSandbox sandbox;
  const QString small = sandbox.Root() + QStringLiteral("/small");
  ASSERT_TRUE(QDir().mkdir(small));
  sandbox.SetVariable(QStringLiteral("TMPDIR"), small);
  const QByteArray earlier(200 << 10, 'e');
  for (const char* name : {"out.fbx", "out.obj", "out.mtl"}) {
    QFile file(sandbox.InWorkFolder(QString::fromLatin1(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(earlier) == earlier.size());
  }
  ASSERT_TRUE(sandbox.RunAs(kSecondUser));
  ASSERT_EQ(::chmod(Native(sandbox.WorkFolder()).c_str(), 0555), 0);
  if (!UserReachesScriptedConverter(sandbox, Sample("house.skp"))) {
    GTEST_SKIP() << "the second user cannot reach the build or the samples";
  }

  const std::string mountPoint = Native(small);
  const QString reportPath = sandbox.Root() + QStringLiteral("/dialog-report.txt");
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"),
                      QStringLiteral("file ") + Sample("house.skp") + QStringLiteral("\nclick OK"));
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), reportPath);
  const ProgramResult result =
      sandbox.Run(ScriptedSkpconvertPath(), {QStringLiteral("0"), QStringLiteral("out.fbx")}, [mountPoint] {
        // A mount namespace of the child's own: the small file system goes with it.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", mountPoint.c_str(), "tmpfs", 0, "size=128k,mode=1777") != 0) {
          ::_exit(125);
        }
      });
  ASSERT_TRUE(result.finished);
  if (result.exitCode == 125) GTEST_SKIP() << "this machine lets the tests mount nothing";
  EXPECT_EQ(result.exitCode, 255) << result.Diagnostics();
  EXPECT_EQ(QString::fromUtf8(Contents(reportPath)).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{kOpenFileDialog,
                         UnwrittenFileWarning(QStringLiteral("out.mtl"), QStringLiteral("No space left on device"))}));
  for (const char* name : {"out.fbx", "out.obj", "out.mtl"}) {
    EXPECT_EQ(Contents(sandbox.InWorkFolder(QString::fromLatin1(name))), earlier) << name;
  }
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("out.fbx", "out.mtl", "out.obj"));
  ::chmod(Native(sandbox.WorkFolder()).c_str(), 0755);
}

// An output named ".Obj" as typed: one OBJ file under that name and the one library it names.
TEST(ConverterFailures, AMixedCaseObjOutputGivesOneObjAndItsLibrary) {
  ProgramSandbox sandbox;
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("J.Obj")},
                                               {QStringLiteral("file ") + Sample("house.skp"), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("J.Obj", "J.mtl"));
  EXPECT_TRUE(Contents(sandbox.InWorkFolder(QStringLiteral("J.Obj"))).contains("mtllib J.mtl\n"));
}

// Definitions L0 to L<levels>: L0 a triangle, each other two instances of the one below, side by side,
// and the top level one instance of the last: 2^levels triangles in a description of a few KB.
std::string DoublingModel(int levels) {
  std::string text = R"({"materials": [{"name": "Red", "color": [200, 30, 30]}], "definitions": [)"
                     R"({"name": "L0", "entities": {"faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]],)"
                     R"( "polygons": [[1,2,3]]}]}})";
  for (int level = 1; level <= levels; ++level) {
    const std::string below = std::string("L").append(std::to_string(level - 1));
    text += R"(, {"name": "L)";
    text += std::to_string(level);
    text += R"(", "entities": {"instances": [{"definition": ")";
    text += below;
    text += R"("}, {"definition": ")";
    text += below;
    text += R"(", "transform": {"translation": [)";
    text += std::to_string(1 << level);
    text += ", 0, 0]}}]}}";
  }
  return text + R"(], "entities": {"instances": [{"definition": "L)" + std::to_string(levels) + R"("}]}})";
}

// A model whose conversion would need more memory than an address-space limit leaves the converter
// is refused as soon as its description is read, with both figures in error_log.txt, instead of being
// walked until memory runs out. 2^18 triangles, each in an instance of its own, need about 2 GB
// (far less than the machine has); the limit leaves well under one.
TEST(ConverterUnderAMemoryLimit, RefusesAModelThatNeedsMoreAtOnce) {
#if defined(__SANITIZE_ADDRESS__)
  constexpr bool kUnderAddressSanitizer = true;
#else
  constexpr bool kUnderAddressSanitizer = false;
#endif
  if (kUnderAddressSanitizer) GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
  ProgramSandbox sandbox;
  const QString model = WriteModel(sandbox, DoublingModel(18));
  constexpr rlim_t kLimit = rlim_t{1536} << 20;
  const ScriptedRun run = RunScriptedConverter(
      sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
      {QStringLiteral("file ") + model, QStringLiteral("click OK")}, [] {
        rlimit limit{};
        ::getrlimit(RLIMIT_AS, &limit);
        limit.rlim_cur = kLimit;
        if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
      });
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kImportWarning}));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt"));
  const std::string log = Contents(sandbox.InWorkFolder(QStringLiteral("error_log.txt"))).toStdString();
  const std::string expected = "SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: " + Native(model) +
                               ": with every instance expanded the model needs about ";
  ASSERT_EQ(log.substr(0, expected.size()), expected) << log;
  EXPECT_THAT(log.substr(expected.size()),
              ::testing::MatchesRegex("[0-9]+\\.[0-9] GB; the converter may use [0-9.]+ [GM]B here\n"));
  // What it may use is what the limit leaves once the converter has started.
  const std::size_t use = log.find("may use ") + 8;
  const double room = std::stod(log.substr(use)) * (log.compare(log.find(' ', use) + 1, 2, "GB") == 0 ? 1e9 : 1e6);
  EXPECT_GT(room, 0.0);
  EXPECT_LT(room, static_cast<double>(kLimit));
}

// A model of more triangles but far fewer instances converts whole: a count of faces, instances,
// points and corners beyond four million is no reason to refuse. 600 instances of a strip of 2,000
// triangles hold 4.8 million of them.
TEST(ConverterUnderAMemoryLimit, ConvertsALargeModelThatFits) {
  ProgramSandbox sandbox;
  const QString model = WriteModel(sandbox, InstancedStripModel(600));
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + model, QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  // Every triangle reaches the OBJ file.
  QFile obj(sandbox.InWorkFolder(QStringLiteral("out.obj")));
  ASSERT_TRUE(obj.open(QIODevice::ReadOnly));
  int faces = 0;
  while (!obj.atEnd()) faces += obj.readLine().startsWith("f ") ? 1 : 0;
  EXPECT_EQ(faces, 1200000);
}

// A conversion of the house sample without TAVRIN_TEMP_DIR, so that its images go into a private
// folder of its own, whose operator new fails the `failAt`-th allocation after the rename of out.fbx.
struct OutOfMemoryRun {
  QString ending;     // "ended <exit code>", as a shell tells it
  QStringList report; // the modals shown
  QByteArray standardError;
  bool failed = false;                  // the allocation was failed
  std::map<QString, QByteArray> files;  // the working folder's files, the run's own folders named alike
  QStringList imageFolders;             // the temporary folder's entries
  QStringList images;                   // the entries of its first folder
  std::string diagnostics;
};

OutOfMemoryRun ConvertRunningOutOfMemory(long failAt) {
  OutOfMemoryRun run;
  ProgramSandbox sandbox;
  const QString temporary = sandbox.Root() + QStringLiteral("/system-temp");
  EXPECT_TRUE(QDir().mkdir(temporary));
  sandbox.UnsetVariable(QStringLiteral("TAVRIN_TEMP_DIR"));
  sandbox.SetVariable(QStringLiteral("TMPDIR"), temporary);
  sandbox.SetVariable(QStringLiteral("TAVRIN_FAIL_ALLOCATION_AFTER_RENAME"), QStringLiteral("out.fbx"));
  sandbox.SetVariable(QStringLiteral("TAVRIN_FAIL_ALLOCATION"), QString::number(failAt));
  const QString reportPath = sandbox.Root() + QStringLiteral("/dialog-report.txt");
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"),
                      QStringLiteral("file ") + Sample("house.skp") + QStringLiteral("\nclick OK"));
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), reportPath);
  // Through a shell, which tells how the program ended.
  const ProgramResult result = sandbox.Run(
      QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("\"$0\" \"$@\"; echo \"ended $?\""),
                                  ScriptedSkpconvertPath(), QStringLiteral("0"), QStringLiteral("out.fbx")});
  run.ending = QString::fromUtf8(result.standardOutput.trimmed());
  run.report = QString::fromUtf8(Contents(reportPath)).split(u'\n', Qt::SkipEmptyParts);
  run.standardError = result.standardError;
  run.failed = result.standardError.contains("failed allocation " + QByteArray::number(failAt) + " after the rename");
  run.diagnostics = result.Diagnostics();
  run.imageFolders = EntriesOf(temporary);
  if (!run.imageFolders.isEmpty()) run.images = EntriesOf(temporary + u'/' + run.imageFolders[0]);
  // The files name the images by their path, which holds the sandbox's and the image folder's names.
  for (const QString& name : sandbox.WorkFolderEntries()) {
    QByteArray content = Contents(sandbox.InWorkFolder(name)).replace(sandbox.Root().toUtf8(), "<sandbox>");
    if (!run.imageFolders.isEmpty()) content.replace(run.imageFolders[0].toUtf8(), "<images>");
    run.files[name] = content;
  }
  return run;
}

// Memory that runs out once every file is in place, anywhere from the rename of the FBX file to the
// program's end (the completion box, what the conversion and main do after it, the tear-down): the
// conversion is never reported as failed and never crashes. The program ends with 0 where it can go
// on, else as an uncaught std::bad_alloc ends it (134, after the C++ library's line), and never shows
// a box after one that threw. Every file is whole and the private image folder stays. Each run fails
// one allocation, the k-th after the rename, at points over the allocations that a run failing none
// makes from the rename to its end, then on past them until runs never reach theirs. Four runs at a
// time keep it quick.
TEST(ConverterFailures, RunningOutOfMemoryOnceEveryFileIsInPlaceFailsNothing) {
  const OutOfMemoryRun whole = ConvertRunningOutOfMemory(std::numeric_limits<long>::max());
  ASSERT_EQ(whole.ending, QStringLiteral("ended 0")) << whole.diagnostics;
  ASSERT_EQ(whole.report, (QStringList{kOpenFileDialog, kCompletionBox})) << whole.diagnostics;
  std::vector<QString> names;
  for (const auto& [name, content] : whole.files) names.push_back(name);
  ASSERT_THAT(names, ElementsAre("out.fbx", "out.mtl", "out.obj"));
  ASSERT_THAT(whole.images, ElementsAre("brick.png", "roof_tiles.png", "wood.png"));
  const QByteArray counted = "allocations after the rename of out.fbx: ";
  const qsizetype at = whole.standardError.indexOf(counted);
  ASSERT_GE(at, 0) << whole.diagnostics;
  const long tail = std::atol(whole.standardError.constData() + at + counted.size());
  ASSERT_GT(tail, 100) << "the completion box alone makes more";

  // The box is being made over most of the count; it is shown, closed and the program ends in its
  // last allocations, which are swept most densely.
  std::vector<long> failures{0, 1, 2, 3, tail / 4, tail / 2};
  for (const long back : {64, 32, 16, 12, 8, 6, 4, 3, 2, 1, 0}) failures.push_back(tail - back);
  const QByteArray terminated = "terminate called after throwing an instance of 'std::bad_alloc'";
  std::set<QString> endings;
  bool reached = true;
  for (std::size_t next = 0; reached; next += 4) {
    std::vector<std::pair<long, std::future<OutOfMemoryRun>>> batch;
    for (std::size_t i = next; i < next + 4; ++i) {
      // Past the end of the planned runs, on beyond the count, which can vary with the dialogs' timing.
      if (i >= failures.size()) failures.push_back(failures.back() + tail / 8);
      batch.emplace_back(failures[i], std::async(std::launch::async, ConvertRunningOutOfMemory, failures[i]));
    }
    for (auto& [failAt, pending] : batch) {
      SCOPED_TRACE(failAt);
      const OutOfMemoryRun run = pending.get();
      reached = reached && run.failed;
      endings.insert(run.ending);
      if (run.ending == u"ended 0") {
        EXPECT_EQ(run.report, whole.report) << run.diagnostics;
      } else {
        EXPECT_EQ(run.ending, QStringLiteral("ended 134")) << run.diagnostics;
        EXPECT_TRUE(run.failed) << "only a failed allocation ends a run early\n" << run.diagnostics;
        EXPECT_TRUE(run.standardError.contains(terminated)) << run.diagnostics;
        // The completion box, when it came, was the last modal.
        EXPECT_THAT(run.report,
                    ::testing::AnyOf(ElementsAre(kOpenFileDialog), ElementsAre(kOpenFileDialog, kCompletionBox)))
            << run.diagnostics;
      }
      // No failure claimed, and every file whole: no log, no new file left beside them.
      EXPECT_TRUE(run.files == whole.files) << "the files differ from those of a run that fails nothing\n"
                                            << run.diagnostics;
      EXPECT_EQ(run.imageFolders.size(), 1) << run.diagnostics;
      EXPECT_EQ(run.images, whole.images) << run.diagnostics;
    }
  }
  EXPECT_EQ(endings, (std::set<QString>{QStringLiteral("ended 0"), QStringLiteral("ended 134")}))
      << "across " << failures.size() << " runs over " << tail << " allocations";
}

}  // namespace
}  // namespace Tavrin::Testing
