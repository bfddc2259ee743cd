// plugprefs as Maya's caller sees it: the real program run as a subprocess, its MEL file read byte
// for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <csignal>
#include <optional>
#include <string>

#include "tests/support/case_name.h"
#include "tests/support/program_sandbox.h"

namespace Tavrin::Testing {
namespace {

// The text expected for plugin "myPlugin": an evalDeferred whose one string argument holds an
// autoLoadPlugin call. The call takes an empty string, the name with ".py", and the name, with its
// quotes escaped once inside the outer literal.
constexpr char kMyPluginCommand[] = R"mel(evalDeferred("autoLoadPlugin(\"\", \"myPlugin.py\", \"myPlugin\")");)mel";

// Returns nullopt when the file cannot be opened, so a missing file is told apart from an empty
// one.
std::optional<std::string> ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

// Each test gets its own ProgramSandbox. Run starts the built plugprefs there, and Mel() is
// userPrefs.mel in the sandbox's working folder.
class Plugprefs : public ::testing::Test {
 protected:
  ProgramResult Run(const QStringList& arguments) { return sandbox_.Run(PlugprefsPath(), arguments); }
  QString Mel() const { return sandbox_.InWorkFolder(QStringLiteral("userPrefs.mel")); }

  ProgramSandbox sandbox_;
};

TEST_F(Plugprefs, AppendsTheCommandOnALineOfItsOwnWithNoLineBreakAfterIt) {
  const ProgramResult first = Run({Mel(), QStringLiteral("myPlugin")});
  ASSERT_TRUE(first.finished);
  EXPECT_EQ(first.exitCode, 0) << first.Diagnostics();
  // The first run makes the file, and it holds a line break before the command and none after it.
  EXPECT_EQ(ReadFile(Mel()), std::string("\n").append(kMyPluginCommand));

  // A third argument changes nothing. The second run again puts "\n" before its command, which
  // ends the first command's line.
  const ProgramResult second = Run({Mel(), QStringLiteral("myPlugin"), QStringLiteral("ignored")});
  EXPECT_EQ(second.exitCode, 0) << second.Diagnostics();
  EXPECT_EQ(ReadFile(Mel()), std::string("\n").append(kMyPluginCommand).append("\n").append(kMyPluginCommand));
  // A successful run prints nothing on either stream.
  EXPECT_TRUE(first.standardOutput.isEmpty() && first.standardError.isEmpty()) << first.Diagnostics();
}

TEST_F(Plugprefs, MissingArgumentFailsWithoutTouchingAnyFile) {
  // With the plugin name or both arguments missing, the exit code is 255 and the working folder
  // stays empty.
  for (const QStringList& arguments : {QStringList{Mel()}, QStringList{}}) {
    const ProgramResult run = Run(arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 255) << run.Diagnostics();
  }
  EXPECT_TRUE(sandbox_.WorkFolderEntries().isEmpty()) << sandbox_.WorkFolderEntries().join(u' ').toStdString();
}

struct UnwritableCase {
  const char* name;
  const char* path;  // in the working folder (the empty path stands as it is), made as `kind` says
  // What the test puts at the path before running plugprefs.
  enum { kNothing, kFolder, kBelowRegularFile, kFullDevice, kFifo, kLinkLoop, kLinkToAFileWithAFinalSlash } kind;
  const char* error;  // the line on stderr after "plugprefs: ", with the path for %
};

// Each path names something plugprefs must refuse to append to. Exit code 1 and one line on stderr
// are expected, with % replaced by the full path.
const UnwritableCase kUnwritable[] = {
    {"EmptyPath", "", UnwritableCase::kNothing, "cannot open the MEL file for appending: its path is empty"},
    {"MissingFolder", "prefs/userPrefs.mel", UnwritableCase::kNothing,
     "cannot open % for appending: No such file or directory"},
    {"FolderAsPath", "prefs", UnwritableCase::kFolder, "cannot append to %: not a regular file"},
    {"FolderAsPathWithASlash", "prefs/", UnwritableCase::kFolder, "cannot append to %: not a regular file"},
    {"PathBelowARegularFile", "notes.txt/userPrefs.mel", UnwritableCase::kBelowRegularFile,
     "cannot open % for appending: Not a directory"},
    {"FinalSlashAfterAFile", "notes.txt/", UnwritableCase::kBelowRegularFile,
     "cannot open % for appending: Not a directory"},
    {"FinalSlashAfterANewName", "userPrefs.mel/", UnwritableCase::kNothing,
     "cannot open % for appending: Is a directory"},
    // The link's final '/' asks for a folder, as the kernel reads it.
    {"LinkWithAFinalSlashToAFile", "userPrefs.mel", UnwritableCase::kLinkToAFileWithAFinalSlash,
     "cannot open % for appending: Not a directory"},
    {"LinkLoop", "userPrefs.mel", UnwritableCase::kLinkLoop,
     "cannot open % for appending: Too many levels of symbolic links"},
    {"Device", "full.mel", UnwritableCase::kFullDevice, "cannot append to %: not a regular file"},
    // Opening it for writing would wait for a reader for ever.
    {"FifoWithNoReader", "userPrefs.mel", UnwritableCase::kFifo, "cannot append to %: not a regular file"},
};

class UnwritableMelFile : public Plugprefs, public ::testing::WithParamInterface<UnwritableCase> {};

// Root in CI: permissions would not stop it, so the failures come from what the path names.
TEST_P(UnwritableMelFile, FailsWithOneLineOnStandardErrorThatSaysWhy) {
  const UnwritableCase& c = GetParam();
  // The empty case passes an empty QString, not the working folder itself.
  const QString path = *c.path == '\0' ? QString() : sandbox_.InWorkFolder(QString::fromLatin1(c.path));
  QDir work(sandbox_.WorkFolder());
  switch (c.kind) {
    case UnwritableCase::kNothing:
      break;
    case UnwritableCase::kFolder:
      ASSERT_TRUE(work.mkdir(path));
      break;
    case UnwritableCase::kBelowRegularFile:
    // Both kinds need notes.txt as a regular file. The link's target ends in '/', so the kernel
    // wants a directory behind it and answers ENOTDIR.
    case UnwritableCase::kLinkToAFileWithAFinalSlash: {
      QFile notes(sandbox_.InWorkFolder(QStringLiteral("notes.txt")));
      ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
      if (c.kind == UnwritableCase::kLinkToAFileWithAFinalSlash) {
        ASSERT_EQ(::symlink("notes.txt/", QFile::encodeName(path).constData()), 0);
      }
      break;
    }
    case UnwritableCase::kLinkLoop:
      // A link that names itself: each lookup follows it again until the kernel gives ELOOP.
      ASSERT_EQ(::symlink(QFile::encodeName(path).constData(), QFile::encodeName(path).constData()), 0);
      break;
    case UnwritableCase::kFullDevice:
      // /dev/full is a character device, so the type check has to refuse it.
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
      break;
    case UnwritableCase::kFifo:
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
      break;
  }
  // A snapshot of the folder's entries, so the run is shown to add or remove nothing.
  const QStringList before = sandbox_.WorkFolderEntries();

  const ProgramResult run = Run({path, QStringLiteral("myPlugin")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1) << run.Diagnostics();
  // The whole of stderr must be exactly this one line.
  EXPECT_EQ(QString::fromUtf8(run.standardError),
            QStringLiteral("plugprefs: ") + QString::fromLatin1(c.error).replace(u'%', path) + u'\n')
      << run.Diagnostics();
  EXPECT_EQ(sandbox_.WorkFolderEntries(), before);
  if (c.kind == UnwritableCase::kFolder) {
    // The folder given as the MEL path gets nothing created inside it.
    EXPECT_TRUE(QDir(path).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Plugprefs, UnwritableMelFile, ::testing::ValuesIn(kUnwritable),
                         Testing::CaseName{});

// --- on a machine of several users -------------------------------------------------------------

// The user plugprefs runs as, and a stranger who plants links; the test itself runs as root.
constexpr uid_t kUser = 65534;
constexpr uid_t kStranger = 65533;

// The working folder as several users share it: "shared" is a folder that everyone may write (sticky
// unless a case says otherwise, owned by root), "mine" the user's own folder, holding the user's
// userPrefs.mel.
class PlugprefsAsAnotherUser : public Plugprefs {
 protected:
  static constexpr char kBefore[] = "// the user's preferences\n";

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "making files of other users needs root";
    // The sandbox root and working folder are opened to 0755 so that the unprivileged user can
    // search down to "shared" and "mine".
    for (const QString& folder : {sandbox_.Root(), sandbox_.WorkFolder()}) {
      ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
    }
    ASSERT_TRUE(QDir(sandbox_.WorkFolder()).mkdir(QStringLiteral("shared")));
    ASSERT_TRUE(QDir(sandbox_.WorkFolder()).mkdir(QStringLiteral("mine")));
    // "mine" belongs to kUser, while "shared" stays root's, as mkdir made it while running as
    // root.
    ASSERT_EQ(::chown(Native(InWork("mine")).constData(), kUser, kUser), 0);
    WriteOwned(InWork("mine/userPrefs.mel"), kUser);
    // With sh -c, "$0" is the next argument, here the plugprefs path. If kUser cannot execute the
    // build, the test is skipped rather than failed.
    const ProgramResult reach = sandbox_.Run(QStringLiteral("/bin/sh"),
                                             {QStringLiteral("-c"), QStringLiteral("test -x \"$0\""), PlugprefsPath()},
                                             [] {
                                               // Groups are dropped and the group id set before the
                                               // user id, because once the user is no longer root,
                                               // setgroups and setgid fail. Exit code 97 marks a
                                               // failed drop.
                                               if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 ||
                                                   ::setuid(kUser) != 0)
                                                 ::_exit(97);
                                             });
    if (!reach.finished || reach.exitCode != 0) GTEST_SKIP() << "the second user cannot reach the build";
  }

  static QByteArray Native(const QString& path) { return QFile::encodeName(path); }
  QString InWork(const char* name) const { return sandbox_.InWorkFolder(QString::fromLatin1(name)); }

  // Writes kBefore to `path`, owned by `owner`, writable by the owner only.
  static void WriteOwned(const QString& path, uid_t owner) {
    QFile file(path);
    // ASSERT in this static void helper returns only from the helper. The calling test still fails
    // and goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(kBefore);
    file.close();
    ASSERT_EQ(::chown(Native(path).constData(), owner, owner), 0);
    // 0644: only the owner may write, and every user may read.
    ASSERT_EQ(::chmod(Native(path).constData(), 0644), 0);
  }

  ProgramResult RunAsUser(const QString& path) {
    return sandbox_.Run(PlugprefsPath(), {path, QStringLiteral("myPlugin")}, [] {
      if (::setgroups(0, nullptr) != 0 || ::setgid(kUser) != 0 || ::setuid(kUser) != 0) ::_exit(97);
    });
  }
};

struct LinkCase {
  const char* name;
  mode_t sharedMode;   // of the folder that holds the link
  uid_t linkOwner;
  const char* link;    // in "shared"
  const char* target;  // what the link names, in the working folder
  const char* path;    // handed to plugprefs, in the working folder
  const char* file;    // the file it appends to when it follows the link, in the working folder
  bool followed;
};

// A link in a folder is followed unless three things hold together: the folder is sticky, others
// may write it, and the link belongs neither to the user following it nor to the folder's owner.
// Each case varies one of these.
const LinkCase kLinks[] = {
    {"StrangersLinkInAStickySharedFolderIsNotFollowed", 01777, kStranger, "userPrefs.mel", "mine/userPrefs.mel",
     "shared/userPrefs.mel", "mine/userPrefs.mel", false},
    // The classic plant: a dangling link that would make a file wherever the stranger chose.
    {"StrangersDanglingLinkMakesNoFile", 01777, kStranger, "userPrefs.mel", "mine/new.mel", "shared/userPrefs.mel",
     "mine/new.mel", false},
    {"StrangersLinkToAFolderIsNotFollowedEither", 01777, kStranger, "prefs", "mine", "shared/prefs/userPrefs.mel",
     "mine/userPrefs.mel", false},
    {"UsersOwnLinkIsFollowed", 01777, kUser, "userPrefs.mel", "mine/userPrefs.mel", "shared/userPrefs.mel",
     "mine/userPrefs.mel", true},
    {"FolderOwnersLinkIsFollowed", 01777, 0, "userPrefs.mel", "mine/userPrefs.mel", "shared/userPrefs.mel",
     "mine/userPrefs.mel", true},
    {"StrangersLinkInAFolderThatIsNotStickyIsFollowed", 0777, kStranger, "userPrefs.mel", "mine/userPrefs.mel",
     "shared/userPrefs.mel", "mine/userPrefs.mel", true},
    {"StrangersLinkInAStickyFolderOthersMayNotWriteIsFollowed", 01755, kStranger, "userPrefs.mel",
     "mine/userPrefs.mel", "shared/userPrefs.mel", "mine/userPrefs.mel", true},
};

class LinkInASharedFolder : public PlugprefsAsAnotherUser, public ::testing::WithParamInterface<LinkCase> {};

// The kernel's protected_symlinks rule, applied whatever the machine's setting (it is often off).
TEST_P(LinkInASharedFolder, IsFollowedOnlyAsTheKernelsProtectedSymlinksRuleAllows) {
  const LinkCase& c = GetParam();
  const QString link = InWork("shared") + u'/' + QString::fromLatin1(c.link);
  ASSERT_EQ(::symlink(Native(InWork(c.target)).constData(), Native(link).constData()), 0);
  ASSERT_EQ(::lchown(Native(link).constData(), c.linkOwner, c.linkOwner), 0);
  // The mode is set after root has made the link, so the folder ends with exactly c.sharedMode.
  ASSERT_EQ(::chmod(Native(InWork("shared")).constData(), c.sharedMode), 0);
  // In the dangling case the file does not exist yet. A followed link must make it, and a refused
  // one must leave it missing.
  const bool existed = QFile::exists(InWork(c.file));

  const ProgramResult run = RunAsUser(InWork(c.path));
  ASSERT_TRUE(run.finished);
  const std::optional<std::string> file = ReadFile(InWork(c.file));
  if (c.followed) {
    EXPECT_EQ(run.exitCode, 0) << run.Diagnostics();
    EXPECT_TRUE(run.standardError.isEmpty()) << run.Diagnostics();
    // An existing file keeps kBefore ahead of the line break and command; a new file holds only
    // "\n" and the command.
    EXPECT_EQ(file, (existed ? std::string(kBefore) : std::string()) + "\n" + kMyPluginCommand);
  } else {
    EXPECT_EQ(run.exitCode, 1) << run.Diagnostics();
    // The message names the path as given and, separately, the link that was refused.
    EXPECT_EQ(QString::fromUtf8(run.standardError),
              QStringLiteral("plugprefs: cannot open ") + InWork(c.path) + QStringLiteral(" for appending: the link ") +
                  link + QStringLiteral(" belongs to another user in a shared sticky folder and is not followed\n"));
    EXPECT_EQ(file, existed ? std::optional<std::string>(kBefore) : std::nullopt);
  }
}

INSTANTIATE_TEST_SUITE_P(Plugprefs, LinkInASharedFolder, ::testing::ValuesIn(kLinks), Testing::CaseName{});

// The refused link is named where it stands, as reached through the user's own link "mine/shared",
// not by the path as given.
TEST_F(PlugprefsAsAnotherUser, ARefusedLinkReachedThroughAnotherLinkIsNamedWhereItStands) {
  const QString ownLink = InWork("mine/shared");
  const QString strangersLink = InWork("shared/userPrefs.mel");
  ASSERT_EQ(::symlink(Native(InWork("shared")).constData(), Native(ownLink).constData()), 0);
  // The user's own link "mine/shared" is followed. The stranger's link inside the sticky "shared"
  // folder is refused and reported by its path there.
  ASSERT_EQ(::lchown(Native(ownLink).constData(), kUser, kUser), 0);
  ASSERT_EQ(::symlink(Native(InWork("mine/userPrefs.mel")).constData(), Native(strangersLink).constData()), 0);
  ASSERT_EQ(::lchown(Native(strangersLink).constData(), kStranger, kStranger), 0);
  ASSERT_EQ(::chmod(Native(InWork("shared")).constData(), 01777), 0);

  const QString path = InWork("mine/shared/userPrefs.mel");
  const ProgramResult run = RunAsUser(path);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1) << run.Diagnostics();
  EXPECT_EQ(QString::fromUtf8(run.standardError),
            QStringLiteral("plugprefs: cannot open ") + path + QStringLiteral(" for appending: the link ") +
                strangersLink + QStringLiteral(" belongs to another user in a shared sticky folder and is not followed\n"));
  EXPECT_EQ(ReadFile(InWork("mine/userPrefs.mel")), kBefore);
}

TEST_F(PlugprefsAsAnotherUser, AFileTheUserMayNotWriteSaysPermissionDenied) {
  const QString rootsFile = InWork("mine/root.mel");
  // Root owns the file at 0644, so kUser may read it but opening it for writing fails with EACCES.
  // The file must be unchanged afterwards.
  WriteOwned(rootsFile, 0);
  const ProgramResult run = RunAsUser(rootsFile);
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1) << run.Diagnostics();
  EXPECT_EQ(QString::fromUtf8(run.standardError),
            QStringLiteral("plugprefs: cannot open ") + rootsFile +
                QStringLiteral(" for appending: Permission denied\n"));
  EXPECT_EQ(ReadFile(rootsFile), kBefore);
}

// A disk that fills up part way through the command: the file size limit of the child stops the
// write (with SIGXFSZ ignored, the write fails with EFBIG as on a full disk), and the half command is
// cut off again.
TEST_F(Plugprefs, WriteFailingPartWayLeavesTheFileAsItWas) {
  const std::string before = "// Maya preferences\n";
  {
    QFile mel(Mel());
    ASSERT_TRUE(mel.open(QIODevice::WriteOnly));
    mel.write(before.data(), static_cast<qint64>(before.size()));
  }
  const QByteArray program = QFile::encodeName(PlugprefsPath());
  const QByteArray path = QFile::encodeName(Mel());
  // stderr goes into a pipe: the size limit holds for every file the child writes.
  int errors[2] = {-1, -1};
  // Both ends are close-on-exec. dup2 clears that flag on the new stderr, so only the pipe's
  // original descriptors close at exec.
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for the line break and a part of the command.
    const rlimit limit{static_cast<rlim_t>(before.size() + 20), static_cast<rlim_t>(before.size() + 20)};
    ::signal(SIGXFSZ, SIG_IGN);
    // Exit codes 99 and 98 mark a failure to set up or to exec, kept apart from plugprefs's own 1.
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::dup2(errors[1], STDERR_FILENO) < 0) ::_exit(99);
    ::execl(program.constData(), program.constData(), path.constData(), "myPlugin", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(errors[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // The child has already exited, so one read of up to 256 bytes takes what it wrote. A read error
  // leaves the string empty.
  std::string said(256, '\0');
  const ssize_t got = ::read(errors[0], said.data(), said.size());
  ::close(errors[0]);
  said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  // The partly written command must be gone, leaving exactly the earlier content.
  EXPECT_EQ(ReadFile(Mel()), before);
  EXPECT_EQ(said, "plugprefs: cannot write to " + path.toStdString() + ": File too large\n");
}

// Reads the MEL string literal that starts at `text[at]`, moving `at` past it.
std::optional<std::string> ReadMelString(const std::string& text, size_t& at) {
  if (at >= text.size() || text[at] != '"') return std::nullopt;
  std::string value;
  for (++at; at < text.size(); ++at) {
    char c = text[at];
    if (c == '"') {
      ++at;
      return value;
    }
    if (c == '\\' && ++at < text.size()) {
      c = text[at];
      c = c == 'n' ? '\n' : c == 't' ? '\t' : c == 'r' ? '\r' : c;
    }
    value += c;
  }
  return std::nullopt;
}

// Advances `at` past `expected` only when the text there matches it.
bool Expect(const std::string& text, size_t& at, const std::string& expected) {
  if (text.compare(at, expected.size(), expected) != 0) return false;
  at += expected.size();
  return true;
}

// The three arguments of the autoLoadPlugin call that `command` defers, as MEL reads them.
std::optional<std::vector<std::string>> DeferredAutoLoadArguments(const std::string& command) {
  // The command is decoded twice, as MEL does. First evalDeferred's single literal, with nothing
  // after ");", then that literal's content as autoLoadPlugin with three literals separated by ",
  // ".
  size_t at = 0;
  if (!Expect(command, at, "evalDeferred(")) return std::nullopt;
  const std::optional<std::string> deferred = ReadMelString(command, at);
  if (!deferred || !Expect(command, at, ");") || at != command.size()) return std::nullopt;

  std::vector<std::string> arguments;
  at = 0;
  if (!Expect(*deferred, at, "autoLoadPlugin(")) return std::nullopt;
  for (const char* after : {", ", ", ", ")"}) {
    const std::optional<std::string> argument = ReadMelString(*deferred, at);
    if (!argument || !Expect(*deferred, at, after)) return std::nullopt;
    arguments.push_back(*argument);
  }
  if (at != deferred->size()) return std::nullopt;
  return arguments;
}

struct NameCase {
  const char* name;
  const char* pluginName;
  const char* command;
};

const NameCase kNames[] = {
    {"OrdinaryNameIsWrittenAsItStands", "myPlugin", kMyPluginCommand},
    {"NonAsciiNameIsWrittenAsItStands", "Pl\xc3\xbcgin", R"mel(evalDeferred("autoLoadPlugin(\"\", \"Pl)mel" "\xc3\xbc" R"mel(gin.py\", \"Pl)mel" "\xc3\xbc" R"mel(gin\")");)mel"},
    {"DoubleQuoteIsEscapedForBothLiterals", "my\"Plugin", R"mel(evalDeferred("autoLoadPlugin(\"\", \"my\\\"Plugin.py\", \"my\\\"Plugin\")");)mel"},
    {"BackslashIsEscapedForBothLiterals", "a\\b", R"mel(evalDeferred("autoLoadPlugin(\"\", \"a\\\\b.py\", \"a\\\\b\")");)mel"},
    {"NewlineIsEscapedForBothLiterals", "a\nb", R"mel(evalDeferred("autoLoadPlugin(\"\", \"a\\nb.py\", \"a\\nb\")");)mel"},
    {"TabIsEscapedForBothLiterals", "a\tb", R"mel(evalDeferred("autoLoadPlugin(\"\", \"a\\tb.py\", \"a\\tb\")");)mel"},
    {"CarriageReturnIsEscapedForBothLiterals", "a\rb", R"mel(evalDeferred("autoLoadPlugin(\"\", \"a\\rb.py\", \"a\\rb\")");)mel"},
    {"InjectedCommandStaysInsideTheName", "x\\\")\"); system(\"rm -rf ~\"); //",
     R"mel(evalDeferred("autoLoadPlugin(\"\", \"x\\\\\\\")\\\"); system(\\\"rm -rf ~\\\"); //.py\", \"x\\\\\\\")\\\"); system(\\\"rm -rf ~\\\"); //\")");)mel"},
};

class PluginName : public Plugprefs, public ::testing::WithParamInterface<NameCase> {};

TEST_P(PluginName, ReadsBackAsItselfInBothLiterals) {
  const NameCase& c = GetParam();
  const ProgramResult run = Run({Mel(), QString::fromUtf8(c.pluginName)});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 0) << run.Diagnostics();
  const std::optional<std::string> text = ReadFile(Mel());
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(*text, std::string("\n").append(c.command));

  // substr(1) drops the leading line break so that only the command is parsed.
  const std::optional<std::vector<std::string>> arguments = DeferredAutoLoadArguments(text->substr(1));
  ASSERT_TRUE(arguments.has_value()) << *text;
  // Decoding both levels gives back the empty string, the name with ".py", and the name exactly as
  // passed.
  EXPECT_EQ(*arguments, (std::vector<std::string>{"", c.pluginName + std::string(".py"), c.pluginName}));
}

INSTANTIATE_TEST_SUITE_P(Plugprefs, PluginName, ::testing::ValuesIn(kNames),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
