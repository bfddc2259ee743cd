// The converter as a user's caller sees it: the real program and its test build, run as subprocesses.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/app/modal_descriptions.h"
#include "tests/platform/fbx/fbx_test_support.h"
#include "tests/support/case_name.h"
#include "tests/support/program_sandbox.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/second_user.h"

namespace Tavrin::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

QStringList ToQStringList(const std::vector<std::string>& texts) {
  QStringList list;
  for (const std::string& text : texts) list.append(QString::fromStdString(text));
  return list;
}

struct QuietRunCase {
  const char* name;
  std::vector<std::string> arguments;
  int exitCode;
  const char* folder = nullptr;  // made (empty) in the working folder before the runs
};

const QuietRunCase kQuietRuns[] = {
    {"NoArgumentEndsWithZero", {}, 0},
    {"ConversionWithoutOutputPathFails", {"0"}, 255},
    {"ConversionWithTwoOutputPathsFails", {"0", "a", "b"}, 255},
    {"EmptyOutputPathFailsBeforeAnyDialog", {"0", ""}, 255},
    {"EmptyOutputPathFailsBeforeAnyDialogInModeOne", {"1", ""}, 255},
    // The OBJ and MTL files would be written beside the folder before the output failed.
    {"OutputNamingAnExistingFolderFailsBeforeAnyDialog", {"0", "dirout"}, 255, "dirout"},
    {"OutputNamingAnExistingFolderFailsBeforeAnyDialogInModeOne", {"1", "dirout"}, 255, "dirout"},
    {"ModeCountsOnlyAsTheWholeArgument", {"00", "x"}, 0},
    {"ModeThreeDoesNothing", {"3", "x"}, 0},
    {"UnknownModeDoesNothing", {"5"}, 0},
    {"QtOptionBeforeTheModeIsTakenOut", {"-reverse", "3", "x"}, 0},
    {"ModeAfterAQtOptionIsStillTheMode", {"-reverse", "0"}, 255},
};

class QuietRun : public ::testing::TestWithParam<QuietRunCase> {};

TEST_P(QuietRun, EndsWithItsExitCodeShowingAndWritingNothing) {
  const QuietRunCase& c = GetParam();
  const QStringList arguments = ToQStringList(c.arguments);
  ProgramSandbox sandbox;
  QStringList entries;
  if (c.folder != nullptr) {
    ASSERT_TRUE(QDir(sandbox.WorkFolder()).mkdir(QString::fromLatin1(c.folder)));
    entries.append(QString::fromLatin1(c.folder));
  }

  // The test build reports (and closes) any modal that a person would have had to answer.
  const ScriptedRun scripted = RunScriptedConverter(sandbox, arguments, {});
  ASSERT_TRUE(scripted.result.finished);
  EXPECT_EQ(scripted.result.exitCode, c.exitCode) << scripted.result.Diagnostics();
  ASSERT_THAT(scripted.report, IsEmpty());
  EXPECT_EQ(sandbox.WorkFolderEntries(), entries);

  // The real program, now known to show nothing.
  const ProgramResult real = sandbox.Run(SkpconvertPath(), arguments);
  ASSERT_TRUE(real.finished);
  EXPECT_EQ(real.exitCode, c.exitCode) << real.Diagnostics();
  EXPECT_EQ(sandbox.WorkFolderEntries(), entries);
  if (c.folder != nullptr) {
    EXPECT_TRUE(QDir(sandbox.InWorkFolder(QString::fromLatin1(c.folder))).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Converter, QuietRun, ::testing::ValuesIn(kQuietRuns),
                         Testing::CaseName{});

struct DialogRunCase {
  const char* name;
  std::vector<std::string> arguments;
  std::vector<std::string> steps;  // the test build's script (see scripted_dialogs.cpp)
  QStringList shown;
  int exitCode;
  // The text of the picked model.skp (empty: not a model description).
  const char* model = "";
  // Why the import failed, as the one line of error_log.txt gives it after the failed call and the
  // model's path; none: no log.
  const char* importFailure = nullptr;
};

const DialogRunCase kDialogRuns[] = {
    {"CancelledOpenFileDialogFails", {"0", "out.fbx"}, {"click Cancel"}, {kOpenFileDialog}, 255},
    {"FailedImportIsReportedAndFails", {"0", "out.fbx"}, {"file model.skp", "click OK"},
     {kOpenFileDialog, kImportWarning}, 255, "",
     "not a model description: line 1, column 1: syntax error while parsing value - unexpected end of input; "
     "expected '[', '{', or a literal"},
    {"UndefinedMaterialIsReportedAndFails", {"0", "out.fbx"}, {"file model.skp", "click OK"},
     {kOpenFileDialog, kImportWarning}, 255,
     R"({"materials": [{"name": "Red", "color": [220, 30, 30]}],
         "entities": {"faces": [{"front": "Blue", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     R"(entities.faces[0].front: unknown material "Blue")"},
    {"ModeOneAsksForTheFileToo", {"1", "out.fbx"}, {"click Cancel"}, {kOpenFileDialog}, 255},
    {"AboutBoxEndsWithOk", {"4"}, {"click OK_pushButton"}, {kAboutBox}, 0},
    {"AboutBoxEndsWithEscape", {"4"}, {"key Escape"}, {kAboutBox}, 0},
    {"AboutBoxEndsWhenItsWindowIsClosed", {"4"}, {"close"}, {kAboutBox}, 0},
    {"AboutBoxAfterAQtOption", {"-reverse", "4"}, {"click OK_pushButton"}, {kAboutBox}, 0},
};

class DialogRun : public ::testing::TestWithParam<DialogRunCase> {};

TEST_P(DialogRun, ShowsItsModalsAndEndsWithItsExitCode) {
  const DialogRunCase& c = GetParam();
  ProgramSandbox sandbox;
  QFile model(sandbox.InWorkFolder(QStringLiteral("model.skp")));
  ASSERT_TRUE(model.open(QIODevice::WriteOnly));
  ASSERT_EQ(model.write(c.model), static_cast<qint64>(std::strlen(c.model)));
  model.close();

  const ScriptedRun run = RunScriptedConverter(sandbox, ToQStringList(c.arguments), ToQStringList(c.steps));
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, c.exitCode) << run.result.Diagnostics();
  EXPECT_EQ(run.report, c.shown);
  if (c.importFailure != nullptr) {
    EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt", "model.skp"));
    QFile log(sandbox.InWorkFolder(QStringLiteral("error_log.txt")));
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_EQ(log.readAll().toStdString(), "SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: " +
                                               sandbox.InWorkFolder(QStringLiteral("model.skp")).toStdString() +
                                               ": " + c.importFailure + "\n");
  } else {
    EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("model.skp"));
  }
}

INSTANTIATE_TEST_SUITE_P(Converter, DialogRun, ::testing::ValuesIn(kDialogRuns),
                         Testing::CaseName{});

// A sample model picked in the dialog is imported and converted: no warning, its texture images in
// the temporary folder, no error log, the completion box.
TEST(Converter, ImportsTheSampleModelPickedInTheDialog) {
  const QString sample = QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/house.skp");
  ASSERT_TRUE(QFile::exists(sample)) << sample.toStdString();
  ProgramSandbox sandbox;
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + sample, QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  EXPECT_FALSE(QFile::exists(sandbox.InWorkFolder(QStringLiteral("error_log.txt"))));
  EXPECT_FALSE(QDir(sandbox.TempFolder()).entryList(QDir::Files).isEmpty());
}

// A file-size limit (the shell's "ulimit -f 16": 16,384 bytes) that the house's OBJ file keeps to and
// its FBX file passes: the program is not ended by the signal, it says why, and the FBX file of an
// earlier run stays whole.
TEST(Converter, AFileSizeLimitFailsWithItsReasonAndKeepsTheEarlierOutput) {
  const QString sample = QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/house.skp");
  ProgramSandbox sandbox;
  const QByteArray earlier = "the FBX file of an earlier run";
  QFile output(sandbox.InWorkFolder(QStringLiteral("out.fbx")));
  ASSERT_TRUE(output.open(QIODevice::WriteOnly) && output.write(earlier) == earlier.size());
  output.close();
  const QString reportPath = sandbox.Root() + QStringLiteral("/dialog-report.txt");
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"), QStringLiteral("file ") + sample + QStringLiteral("\nclick OK"));
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), reportPath);

  const ProgramResult result =
      sandbox.Run(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), QStringLiteral("ulimit -f 16 && exec \"$0\" \"$@\""),
                                              ScriptedSkpconvertPath(), QStringLiteral("0"), QStringLiteral("out.fbx")});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 255) << result.Diagnostics();
  QFile report(reportPath);
  ASSERT_TRUE(report.open(QIODevice::ReadOnly));
  const QString warning = UnwrittenFileWarning(QStringLiteral("out.fbx"), QStringLiteral("File too large"));
  EXPECT_EQ(QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{kOpenFileDialog, warning}));
  EXPECT_EQ(Platform::Fbx::Testing::ReadBytes(sandbox.InWorkFolder(QStringLiteral("out.fbx")).toStdString()), earlier.toStdString());
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt", "out.fbx", "out.mtl", "out.obj"));
  EXPECT_EQ(Platform::Fbx::Testing::ReadBytes(sandbox.InWorkFolder(QStringLiteral("error_log.txt")).toStdString()),
            warning.section(u'\t', 2).toStdString());
}

struct OptionsRunCase {
  const char* name;
  std::optional<QByteArray> before;  // the options file before the run, if any
  std::string step;
  std::optional<QByteArray> after;  // the options file after the run; none: still absent
  const char* language = nullptr;   // LANG of the run, when not C.UTF-8
};

const QByteArray kStoredOptions = "[Obj]\nscale=2.71828\nexportAsSingleObject=true\n";

const OptionsRunCase kOptionsRuns[] = {
    {"FirstRunOkWritesTheDefaults", {}, "click Ok", "[Obj]\nexportAsSingleObject=false\nscale=1\n"},
    {"FirstRunCancelWritesNothing", {}, "click Cancel", {}},
    {"OkStoresTheShownScaleWithThreeDecimalsAndKeepsTheHiddenFlag", kStoredOptions, "click Ok",
     "[Obj]\nexportAsSingleObject=true\nscale=2.718\n"},
    {"CancelLeavesTheFile", kStoredOptions, "click Cancel", kStoredOptions},
    {"ClosingTheWindowLeavesTheFile", kStoredOptions, "close", kStoredOptions},
    {"EscapeLeavesTheFile", kStoredOptions, "key Escape", kStoredOptions},
    // What is typed is what Ok stores: text under the smallest value gives that value, never the
    // value shown before the typing ("0.0005" shows as "0.000", the fourth decimal is not taken).
    {"TypedScaleIsStored", kStoredOptions, "type doubleSpinBox 7.25 && click Ok",
     "[Obj]\nexportAsSingleObject=true\nscale=7.25\n"},
    {"TypedScaleUnderTheSmallestStoresTheSmallest", kStoredOptions, "type doubleSpinBox 0.0005 && click Ok",
     "[Obj]\nexportAsSingleObject=true\nscale=0.001\n"},
    {"TypedZeroStoresTheSmallest", kStoredOptions, "type doubleSpinBox 0 && click Ok",
     "[Obj]\nexportAsSingleObject=true\nscale=0.001\n"},
    {"EmptiedFieldStoresTheSmallest", kStoredOptions, "type doubleSpinBox  && click Ok",
     "[Obj]\nexportAsSingleObject=true\nscale=0.001\n"},
    // The spin box shows a decimal comma there; the file holds the number as before.
    {"GermanLocaleStoresTheSameFile", kStoredOptions, "click Ok", "[Obj]\nexportAsSingleObject=true\nscale=2.718\n",
     "de_DE.UTF-8"},
};

class OptionsRun : public ::testing::TestWithParam<OptionsRunCase> {};

TEST_P(OptionsRun, ShowsTheOptionsDialogAndStoresOnlyOnOk) {
  const OptionsRunCase& c = GetParam();
  ProgramSandbox sandbox;
  if (c.language != nullptr) sandbox.SetVariable(QStringLiteral("LANG"), QString::fromLatin1(c.language));
  const QString folder = sandbox.ConfigHome() + QStringLiteral("/Tavrin");
  const QString path = folder + QStringLiteral("/Halvenmoor.conf");
  if (c.before) {
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(*c.before);
  }

  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("2")}, {QString::fromStdString(c.step)});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, QStringList{kOptionsDialog});
  EXPECT_THAT(sandbox.WorkFolderEntries(), IsEmpty());

  QFile file(path);
  if (!c.after) {
    EXPECT_FALSE(file.exists());
    return;
  }
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  EXPECT_EQ(file.readAll(), *c.after);
}

INSTANTIATE_TEST_SUITE_P(Converter, OptionsRun, ::testing::ValuesIn(kOptionsRuns),
                         Testing::CaseName{});

// A settings file that is no regular file is neither read nor written: the run keeps the default
// options, says so once on stderr and leaves the file as it was. Reading a FIFO would wait for a writer
// for ever, and storing replaced a device node behind a link with a regular file.
struct UnusableSettingsCase {
  const char* name;
  enum { kFifo, kLinkToDevice } kind;
  bool convert;  // mode 0 converting the sample triangle; else mode 2 ending with Ok
};

const UnusableSettingsCase kUnusableSettings[] = {
    {"FifoInTheOptionsDialog", UnusableSettingsCase::kFifo, false},
    {"FifoInAConversion", UnusableSettingsCase::kFifo, true},
    {"LinkToADeviceInTheOptionsDialog", UnusableSettingsCase::kLinkToDevice, false},
};

class UnusableSettingsFile : public ::testing::TestWithParam<UnusableSettingsCase> {};

TEST_P(UnusableSettingsFile, KeepsTheDefaultsSaysSoOnceAndLeavesItAlone) {
  const UnusableSettingsCase& c = GetParam();
  ProgramSandbox sandbox;
  const QString folder = sandbox.ConfigHome() + QStringLiteral("/Tavrin");
  const QByteArray path = QFile::encodeName(folder + QStringLiteral("/Halvenmoor.conf"));
  ASSERT_TRUE(QDir().mkpath(folder));
  // A device node of the sandbox's own (the numbers of /dev/null), so that no real device is at stake.
  const QByteArray device = QFile::encodeName(sandbox.Root() + QStringLiteral("/null"));
  if (c.kind == UnusableSettingsCase::kFifo) {
    ASSERT_EQ(::mkfifo(path.constData(), 0600), 0);
  } else {
    if (::mknod(device.constData(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
      GTEST_SKIP() << "cannot make a device node here: " << std::strerror(errno);
    }
    ASSERT_TRUE(QFile::link(QFile::decodeName(device), QFile::decodeName(path)));
  }

  QStringList arguments{QStringLiteral("2")};
  QStringList steps{QStringLiteral("click Ok")};
  QStringList shown{kOptionsDialog};
  if (c.convert) {
    const QString triangle = QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/triangle.skp");
    arguments = {QStringLiteral("0"), QStringLiteral("out.fbx")};
    steps = {QStringLiteral("file ") + triangle, QStringLiteral("click OK")};
    shown = {kOpenFileDialog, kCompletionBox};
  }
  const ScriptedRun run = RunScriptedConverter(sandbox, arguments, steps);
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, shown);
  // Qt may add notes of its own; the settings file is named once.
  const QByteArray said = "The settings file " + path +
                          " is not a regular file: the options keep their defaults and are not stored.\n";
  EXPECT_EQ(run.result.standardError.count(said), 1) << run.result.Diagnostics();

  struct stat status {};
  ASSERT_EQ(::lstat(path.constData(), &status), 0);
  if (c.kind == UnusableSettingsCase::kFifo) {
    EXPECT_TRUE(S_ISFIFO(status.st_mode));
  } else {
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(::lstat(device.constData(), &status), 0);
    EXPECT_TRUE(S_ISCHR(status.st_mode));
  }
}

INSTANTIATE_TEST_SUITE_P(Converter, UnusableSettingsFile, ::testing::ValuesIn(kUnusableSettings),
                         Testing::CaseName{});

QString SamplePath(const char* name) {
  return QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/") + QString::fromLatin1(name);
}

QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stored scale that the export refuses stops the conversion after the model was picked and before
// it is read: nothing is written, the texture images included, and the box and error_log.txt show the
// value as the settings file holds it.
struct StoredScaleCase {
  const char* name;
  const char* stored;
};

const StoredScaleCase kRefusedStoredScales[] = {
    {"Zero", "0"},
    {"Text", "abc"},
    {"Negative", "-1"},
    {"NotANumber", "nan"},
    {"Infinite", "inf"},
};

class RefusedStoredScale : public ::testing::TestWithParam<StoredScaleCase> {};

TEST_P(RefusedStoredScale, IsReportedAsStoredBeforeAnythingIsWritten) {
  const StoredScaleCase& c = GetParam();
  ProgramSandbox sandbox;
  const QString folder = sandbox.ConfigHome() + QStringLiteral("/Tavrin");
  ASSERT_TRUE(QDir().mkpath(folder));
  QFile options(folder + QStringLiteral("/Halvenmoor.conf"));
  ASSERT_TRUE(options.open(QIODevice::WriteOnly));
  options.write(QByteArray("[Obj]\nscale=") + c.stored + "\n");
  options.close();

  const QStringList steps{QStringLiteral("file ") + SamplePath("house.skp"), QStringLiteral("click OK")};
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")}, steps);
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  const QString text =
      QStringLiteral("The scale %1 is not a positive number: nothing was written.").arg(QString::fromLatin1(c.stored));
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, QStringLiteral("QMessageBox\tExport Failed\t") + text}));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt"));
  EXPECT_EQ(QString::fromUtf8(ReadFile(sandbox.InWorkFolder(QStringLiteral("error_log.txt")))), text);
  EXPECT_TRUE(QDir(sandbox.TempFolder()).isEmpty()) << "no texture image was written";
}

INSTANTIATE_TEST_SUITE_P(Converter, RefusedStoredScale, ::testing::ValuesIn(kRefusedStoredScales), Testing::CaseName{});

// The MTL and FBX files name the images by path; a TAVRIN_TEMP_DIR that is not UTF-8 could only be
// named as another folder. The import fails saying so, and neither that folder nor the one the files
// would have named is made.
TEST(Converter, ATextureFolderThatIsNotUtf8FailsTheImportSayingWhy) {
  ProgramSandbox sandbox;
  const QString reportPath = sandbox.Root() + QStringLiteral("/dialog-report.txt");
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"),
                      QStringLiteral("file ") + SamplePath("house.skp") + QStringLiteral("\nclick OK"));
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), reportPath);
  // Bytes that no QString carries reach the program through the shell: "caf" and Latin-1 e-acute.
  const ProgramResult result = sandbox.Run(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("TAVRIN_TEMP_DIR=\"$1/caf$(printf '\\351')\" exec \"$0\" 0 out.fbx"),
       ScriptedSkpconvertPath(), sandbox.Root()});
  ASSERT_TRUE(result.finished);
  EXPECT_EQ(result.exitCode, 255) << result.Diagnostics();
  EXPECT_EQ(QString::fromUtf8(ReadFile(reportPath)).split(u'\n', Qt::SkipEmptyParts),
            (QStringList{kOpenFileDialog, kImportWarning}));
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt"));
  EXPECT_EQ(ReadFile(sandbox.InWorkFolder(QStringLiteral("error_log.txt"))).toStdString(),
            "The folder for texture images " + QFile::encodeName(sandbox.Root()).toStdString() +
                "/caf\\xe9 (TAVRIN_TEMP_DIR) is not valid UTF-8: the materials could not name it\n");
  const QStringList made = QDir(sandbox.Root()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
  EXPECT_EQ(made, (QStringList{"cache", "config", "config-dirs", "home", "runtime", "temp", "work"}));
}

// One conversion without TAVRIN_TEMP_DIR, the system temporary folder being `shared`: its MTL and FBX
// files, and the images the MTL file names, by path.
struct PrivateConversion {
  QByteArray mtl, fbx;
  QString imageFolder;                  // the one folder of every image the MTL file names
  std::map<QString, QByteArray> images;  // by path, as read right after the conversion
};

void ConvertWithoutTextureFolder(ProgramSandbox& sandbox, const QString& model, const QString& shared,
                                 PrivateConversion& conversion) {
  sandbox.UnsetVariable(QStringLiteral("TAVRIN_TEMP_DIR"));
  sandbox.SetVariable(QStringLiteral("TMPDIR"), shared);
  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + model, QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  ASSERT_EQ(run.result.exitCode, 0) << run.result.Diagnostics() << run.report.join(u'\n').toStdString();
  ASSERT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  conversion.mtl = ReadFile(sandbox.InWorkFolder(QStringLiteral("out.mtl")));
  conversion.fbx = ReadFile(sandbox.InWorkFolder(QStringLiteral("out.fbx")));
  for (const QByteArray& line : conversion.mtl.split('\n')) {
    if (!line.startsWith("map_Kd ")) continue;
    const QString image = QString::fromUtf8(line.mid(7));
    const QString folder = QFileInfo(image).path();
    if (conversion.imageFolder.isEmpty()) conversion.imageFolder = folder;
    EXPECT_EQ(folder, conversion.imageFolder) << "every image of a conversion lies in one folder";
    conversion.images[image] = ReadFile(image);
  }
  ASSERT_FALSE(conversion.images.empty()) << conversion.mtl.toStdString();
  EXPECT_TRUE(conversion.fbx.contains(conversion.imageFolder.toUtf8() + "/")) << "the FBX file names the folder";

  // A folder of its own in the shared one, which nobody else may enter.
  EXPECT_EQ(QFileInfo(conversion.imageFolder).path(), shared);
  EXPECT_TRUE(QFileInfo(conversion.imageFolder).fileName().startsWith(QStringLiteral("skpconvert-")));
  struct stat status {};
  ASSERT_EQ(::lstat(QFile::encodeName(conversion.imageFolder).constData(), &status), 0);
  EXPECT_TRUE(S_ISDIR(status.st_mode));
  EXPECT_EQ(status.st_mode & 07777, 0700u);
}

// Two conversions after each other, without TAVRIN_TEMP_DIR, in a system temporary folder that every
// user shares (sticky, mode 1777): each puts its images into a folder of its own, which its MTL and
// FBX files name, and the second leaves the first one's images as they were. Once the images of every
// conversion went straight into the shared folder: a second user's conversion failed on the first
// one's brick.png ("Permission denied"), and another model with a texture of that name replaced the
// image that the first conversion's files name.
struct TwoConversionsCase {
  const char* name;
  bool secondUser;          // the second conversion runs as another user
  const char* secondImage;  // the image of the second model's texture brick.png (samples/textures/)
};

const TwoConversionsCase kTwoConversions[] = {
    {"ASecondUserConvertsTheSameModel", true, "brick.png"},
    {"AnotherModelWithATextureOfTheSameName", false, "roof_tiles.png"},
    {"AnotherUsersModelWithATextureOfTheSameName", true, "roof_tiles.png"},
};

class TwoConversions : public ::testing::TestWithParam<TwoConversionsCase> {};

TEST_P(TwoConversions, KeepTheirImagesApartInTheSharedTemporaryFolder) {
  const TwoConversionsCase& c = GetParam();
  constexpr uid_t kSecondUser = 65534;
  if (c.secondUser && ::geteuid() != 0) GTEST_SKIP() << "running as another user needs root";
  TemporaryFolder sharedFolder("tavrin-shared");
  ASSERT_EQ(::chmod(sharedFolder.Path().c_str(), 01777), 0);
  const QString shared = QFile::decodeName(sharedFolder.Path().c_str());

  ProgramSandbox first;
  PrivateConversion one;
  ASSERT_NO_FATAL_FAILURE(ConvertWithoutTextureFolder(first, SamplePath("house.skp"), shared, one));
  const QByteArray brick = ReadFile(SamplePath("textures/brick.png"));
  EXPECT_EQ(one.images[one.imageFolder + QStringLiteral("/brick.png")], brick);

  ProgramSandbox second;
  QString model = SamplePath("house.skp");
  if (std::strcmp(c.secondImage, "brick.png") != 0) {
    model = second.InWorkFolder(QStringLiteral("other.skp"));
    QFile file(model);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"materials": [{"name": "Other", "texture": {"name": "brick.png", "image": ")" +
               SamplePath("textures/").toUtf8() + c.secondImage + R"("}}],
      "entities": {"faces": [{"front": "Other", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})");
  }
  if (c.secondUser) {
    ASSERT_TRUE(second.RunAs(kSecondUser));
    if (!UserReachesScriptedConverter(second, model)) GTEST_SKIP() << "the second user cannot reach the build or the samples";
  }
  PrivateConversion two;
  ASSERT_NO_FATAL_FAILURE(ConvertWithoutTextureFolder(second, model, shared, two));

  EXPECT_NE(two.imageFolder, one.imageFolder);
  EXPECT_FALSE(two.fbx.contains(one.imageFolder.toUtf8())) << "each FBX file names its own folder";
  EXPECT_FALSE(one.fbx.contains(two.imageFolder.toUtf8()));
  EXPECT_EQ(two.images[two.imageFolder + QStringLiteral("/brick.png")],
            ReadFile(SamplePath("textures/") + QString::fromLatin1(c.secondImage)));
  for (const auto& [path, bytes] : one.images) {
    EXPECT_EQ(ReadFile(path), bytes) << "the first conversion's image " << path.toStdString() << " is untouched";
  }
  struct stat status {};
  ASSERT_EQ(::stat(QFile::encodeName(two.imageFolder).constData(), &status), 0);
  EXPECT_EQ(status.st_uid, c.secondUser ? kSecondUser : ::geteuid());
}

INSTANTIATE_TEST_SUITE_P(Converter, TwoConversions, ::testing::ValuesIn(kTwoConversions), Testing::CaseName{});

// The files of one whole conversion of samples/house.skp to out.fbx, by name.
struct ConvertedHouse {
  QByteArray obj, mtl, fbx;
};

void ConvertHouse(const char* language, ConvertedHouse& files) {
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TAVRIN_SOURCE_DIR names the source folder";
  const QString house = QString::fromLocal8Bit(source) + QStringLiteral("/samples/house.skp");
  ProgramSandbox sandbox;
  sandbox.SetVariable(QStringLiteral("LANG"), QString::fromLatin1(language));

  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + house, QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  ASSERT_THAT(sandbox.WorkFolderEntries(), ElementsAre("out.fbx", "out.mtl", "out.obj"));
  const auto read = [&sandbox](const char* name) {
    QFile file(sandbox.InWorkFolder(QString::fromLatin1(name)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return file.readAll();
  };
  // The texture images lie in the sandbox's own temporary folder, which the MTL and FBX files name.
  const QByteArray temp = sandbox.TempFolder().toUtf8();
  ASSERT_FALSE(temp.isEmpty());
  files = {read("out.obj"), read("out.mtl").replace(temp, "<temp>"), read("out.fbx").replace(temp, "<temp>")};

  Assimp::Importer importer;
  const aiScene* scene =
      Platform::Fbx::Testing::ReadWithAssimp(importer, sandbox.InWorkFolder(QStringLiteral("out.fbx")).toStdString());
  ASSERT_NE(scene, nullptr);
  EXPECT_GT(scene->mNumMeshes, 0u);
  EXPECT_GT(scene->mNumMaterials, 0u);
}

TEST(Converter, ConvertsTheSampleHouseAlikeInEveryLocale) {
  ConvertedHouse plain;
  ASSERT_NO_FATAL_FAILURE(ConvertHouse("C.UTF-8", plain));
  EXPECT_TRUE(plain.obj.contains("mtllib out.mtl\n"));
  EXPECT_TRUE(plain.mtl.contains("newmtl "));
  EXPECT_TRUE(plain.fbx.startsWith("Kaydara FBX Binary  "));

  // A decimal comma there must reach neither the files nor the read-back of the OBJ file.
  ConvertedHouse german;
  ASSERT_NO_FATAL_FAILURE(ConvertHouse("de_DE.UTF-8", german));
  EXPECT_EQ(german.obj, plain.obj);
  EXPECT_EQ(german.mtl, plain.mtl);
  EXPECT_EQ(german.fbx, plain.fbx);
}

// The cameras of the import do not reach the OBJ file and must not move the model off the origin.
TEST(Converter, CentresTheSampleHouseOnTheOrigin) {
  ConvertedHouse house;
  ASSERT_NO_FATAL_FAILURE(ConvertHouse("C.UTF-8", house));
  double minimum[3] = {HUGE_VAL, HUGE_VAL, HUGE_VAL};
  double maximum[3] = {-HUGE_VAL, -HUGE_VAL, -HUGE_VAL};
  for (const QByteArray& line : house.obj.split('\n')) {
    if (!line.startsWith("v ")) continue;
    const QList<QByteArray> fields = line.simplified().split(' ');
    ASSERT_EQ(fields.size(), 4) << line.toStdString();
    for (int axis = 0; axis < 3; ++axis) {
      bool ok = false;
      const double value = fields[axis + 1].toDouble(&ok);
      ASSERT_TRUE(ok) << line.toStdString();
      minimum[axis] = std::min(minimum[axis], value);
      maximum[axis] = std::max(maximum[axis], value);
    }
  }
  for (int axis = 0; axis < 3; ++axis) {
    ASSERT_LT(minimum[axis], maximum[axis]) << "axis " << axis;
    EXPECT_NEAR(minimum[axis] + maximum[axis], 0.0, 1e-4 * (maximum[axis] - minimum[axis])) << "axis " << axis;
  }
}

QString SampleHouse() { return QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/house.skp"); }

// Outputs in a working folder that every user may write (sticky, 1777), converted by root.
enum class SharedOutput {
  kObjLinkOfAnotherUser,  // out.obj, planted by the second user, links to root's 0600 file
  kFifo,                  // out.fbx is a FIFO nobody reads
  kLongName,              // an output name of 245 bytes, which leaves no room for a longer one
};

struct SharedOutputCase {
  const char* name;
  SharedOutput output;
  std::string outputName;
  std::string warnedFile;  // the file named in the warning ("" for the completion box)
  const char* reason;
  std::vector<std::string> entries;  // of the working folder afterwards
};

const SharedOutputCase kSharedOutputs[] = {
    {"PlantedObjLinkIsNotFollowed", SharedOutput::kObjLinkOfAnotherUser, "out.fbx", "out.obj", "Permission denied",
     {"error_log.txt", "out.obj"}},
    {"FifoAsTheOutputIsRefusedAtOnce", SharedOutput::kFifo, "out.fbx", "out.fbx", "No such device or address",
     {"error_log.txt", "out.fbx", "out.mtl", "out.obj"}},
    {"OutputNameOf245BytesIsWritten", SharedOutput::kLongName, std::string(241, 'x') + ".fbx", "", "",
     {std::string(241, 'x') + ".fbx", std::string(241, 'x') + ".mtl", std::string(241, 'x') + ".obj"}},
};

class SharedFolderRun : public ::testing::TestWithParam<SharedOutputCase> {};

TEST_P(SharedFolderRun, WritesWhatAPlainWriteMayAndSaysWhyNot) {
  const SharedOutputCase& c = GetParam();
  ProgramSandbox sandbox;
  const std::string work = sandbox.WorkFolder().toStdString();
  ASSERT_EQ(::chmod(work.c_str(), 01777), 0);
  const std::string secret = sandbox.Root().toStdString() + "/secret.conf";
  {
    QFile file(QString::fromStdString(secret));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("root's own settings") == 19);
  }
  ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
  if (c.output == SharedOutput::kObjLinkOfAnotherUser) {
    ASSERT_EQ(::symlink(secret.c_str(), (work + "/out.obj").c_str()), 0);
    ASSERT_EQ(::lchown((work + "/out.obj").c_str(), kSecondUser, kSecondGroup), 0);
  }
  if (c.output == SharedOutput::kFifo) {
    ASSERT_EQ(::mkfifo((work + "/out.fbx").c_str(), 0666), 0);
  }

  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QString::fromStdString(c.outputName)},
                                               {QStringLiteral("file ") + SampleHouse(), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  const bool written = c.warnedFile.empty();
  EXPECT_EQ(run.result.exitCode, written ? 0 : 255) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, written ? kCompletionBox
                                                              : UnwrittenFileWarning(QString::fromStdString(c.warnedFile),
                                                                                     QString::fromLatin1(c.reason))}));
  EXPECT_EQ(sandbox.WorkFolderEntries(), ToQStringList(c.entries));
  EXPECT_EQ(Platform::Fbx::Testing::ReadBytes(secret), "root's own settings");
}

INSTANTIATE_TEST_SUITE_P(Converter, SharedFolderRun, ::testing::ValuesIn(kSharedOutputs), Testing::CaseName{});

// A second user converts into a folder of theirs over outputs they may not write: root's read-only
// house.obj and house.mtl and their own read-only house.fbx. Nothing is replaced, and the first file
// of the conversion is named with the reason.
TEST(Converter, ASecondUserDoesNotReplaceReadOnlyOutputs) {
  ProgramSandbox sandbox;
  ASSERT_TRUE(sandbox.RunAs(kSecondUser));
  if (!UserReachesScriptedConverter(sandbox, SampleHouse())) {
    GTEST_SKIP() << "the second user cannot reach the build or the samples";
  }
  const std::vector<std::pair<const char*, uid_t>> outputs{
      {"house.obj", kRoot}, {"house.mtl", kRoot}, {"house.fbx", kSecondUser}};
  for (const auto& [name, owner] : outputs) {
    const std::string path = sandbox.InWorkFolder(QString::fromLatin1(name)).toStdString();
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("earlier") == 7);
    file.close();
    ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
  }

  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("house.fbx")},
                                               {QStringLiteral("file ") + SampleHouse(), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 255) << run.result.Diagnostics();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, UnwrittenFileWarning(QStringLiteral("house.obj"),
                                                                           QStringLiteral("Permission denied"))}));
  for (const auto& [name, owner] : outputs) {
    const std::string path = sandbox.InWorkFolder(QString::fromLatin1(name)).toStdString();
    EXPECT_EQ(Platform::Fbx::Testing::ReadBytes(path), "earlier") << name;
  }
  EXPECT_THAT(sandbox.WorkFolderEntries(), ElementsAre("error_log.txt", "house.fbx", "house.mtl", "house.obj"));
}

// TAVRIN_TEMP_DIR names root's drop box (mode 1733): a second user may enter it and make files there
// but not list it. The images go in as into any folder, and the MTL file names them there.
TEST(Converter, ASecondUserWritesTheImagesIntoADropBoxTheyMayNotList) {
  ProgramSandbox sandbox;
  ASSERT_TRUE(sandbox.RunAs(kSecondUser));
  if (!UserReachesScriptedConverter(sandbox, SampleHouse())) {
    GTEST_SKIP() << "the second user cannot reach the build or the samples";
  }
  const QString drop = sandbox.Root() + QStringLiteral("/drop");
  const std::string native = QFile::encodeName(drop).toStdString();
  ASSERT_EQ(::mkdir(native.c_str(), 0700), 0);
  ASSERT_EQ(::chown(native.c_str(), kRoot, kRoot), 0);
  ASSERT_EQ(::chmod(native.c_str(), 01733), 0);
  sandbox.SetVariable(QStringLiteral("TAVRIN_TEMP_DIR"), drop);

  const ScriptedRun run = RunScriptedConverter(sandbox, {QStringLiteral("0"), QStringLiteral("out.fbx")},
                                               {QStringLiteral("file ") + SampleHouse(), QStringLiteral("click OK")});
  ASSERT_TRUE(run.result.finished);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.Diagnostics()
                                    << ReadFile(sandbox.InWorkFolder(QStringLiteral("error_log.txt"))).toStdString();
  EXPECT_EQ(run.report, (QStringList{kOpenFileDialog, kCompletionBox}));
  EXPECT_EQ(QDir(drop).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            (QStringList{QStringLiteral("brick.png"), QStringLiteral("roof_tiles.png"), QStringLiteral("wood.png")}));
  for (const char* image : {"brick.png", "roof_tiles.png", "wood.png"}) {
    const QString path = drop + u'/' + QString::fromLatin1(image);
    EXPECT_EQ(ReadFile(path), ReadFile(SamplePath("textures/") + QString::fromLatin1(image))) << image;
    EXPECT_TRUE(ReadFile(sandbox.InWorkFolder(QStringLiteral("out.mtl"))).contains(path.toUtf8())) << image;
    struct stat status {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0);
    EXPECT_EQ(status.st_uid, kSecondUser) << image;
  }
}

}  // namespace
}  // namespace Tavrin::Testing
