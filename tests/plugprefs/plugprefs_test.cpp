// plugprefs as Maya's caller sees it: the real program run as a subprocess, its MEL file read byte
// for byte.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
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

constexpr char kMyPluginCommand[] = R"mel(evalDeferred("autoLoadPlugin(\"\", \"myPlugin.py\", \"myPlugin\")");)mel";

std::optional<std::string> ReadFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll().toStdString();
}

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
  EXPECT_EQ(ReadFile(Mel()), std::string("\n").append(kMyPluginCommand));

  const ProgramResult second = Run({Mel(), QStringLiteral("myPlugin"), QStringLiteral("ignored")});
  EXPECT_EQ(second.exitCode, 0) << second.Diagnostics();
  EXPECT_EQ(ReadFile(Mel()), std::string("\n").append(kMyPluginCommand).append("\n").append(kMyPluginCommand));
  EXPECT_TRUE(first.standardOutput.isEmpty() && first.standardError.isEmpty()) << first.Diagnostics();
}

TEST_F(Plugprefs, MissingArgumentFailsWithoutTouchingAnyFile) {
  for (const QStringList& arguments : {QStringList{Mel()}, QStringList{}}) {
    const ProgramResult run = Run(arguments);
    ASSERT_TRUE(run.finished);
    EXPECT_EQ(run.exitCode, 255) << run.Diagnostics();
  }
  EXPECT_TRUE(sandbox_.WorkFolderEntries().isEmpty()) << sandbox_.WorkFolderEntries().join(u' ').toStdString();
}

struct UnwritableCase {
  const char* name;
  const char* path;  // in the working folder, made as a folder, a file, a FIFO or a link to /dev/full
  enum { kFolder, kBelowRegularFile, kFullDevice, kFifo } kind;
  const char* error;  // the line on stderr after "plugprefs: ", with the path for %
};

const UnwritableCase kUnwritable[] = {
    {"FolderAsPath", "prefs", UnwritableCase::kFolder, "cannot append to %: not a regular file"},
    {"PathBelowARegularFile", "notes.txt/userPrefs.mel", UnwritableCase::kBelowRegularFile,
     "cannot open % for appending"},
    {"Device", "full.mel", UnwritableCase::kFullDevice, "cannot append to %: not a regular file"},
    // Opening it for writing would wait for a reader for ever.
    {"FifoWithNoReader", "userPrefs.mel", UnwritableCase::kFifo, "cannot append to %: not a regular file"},
};

class UnwritableMelFile : public Plugprefs, public ::testing::WithParamInterface<UnwritableCase> {};

// Root in CI: permissions would not stop it, so the failures come from what the path names.
TEST_P(UnwritableMelFile, FailsWithOneLineOnStandardError) {
  const UnwritableCase& c = GetParam();
  const QString path = sandbox_.InWorkFolder(QString::fromLatin1(c.path));
  QDir work(sandbox_.WorkFolder());
  switch (c.kind) {
    case UnwritableCase::kFolder:
      ASSERT_TRUE(work.mkdir(path));
      break;
    case UnwritableCase::kBelowRegularFile: {
      QFile notes(sandbox_.InWorkFolder(QStringLiteral("notes.txt")));
      ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
      break;
    }
    case UnwritableCase::kFullDevice:
      ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), path));
      break;
    case UnwritableCase::kFifo:
      ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
      break;
  }
  const QStringList before = sandbox_.WorkFolderEntries();

  const ProgramResult run = Run({path, QStringLiteral("myPlugin")});
  ASSERT_TRUE(run.finished);
  EXPECT_EQ(run.exitCode, 1) << run.Diagnostics();
  EXPECT_EQ(QString::fromUtf8(run.standardError),
            QStringLiteral("plugprefs: ") + QString::fromLatin1(c.error).replace(u'%', path) + u'\n')
      << run.Diagnostics();
  EXPECT_EQ(sandbox_.WorkFolderEntries(), before);
  if (c.kind == UnwritableCase::kFolder) {
    EXPECT_TRUE(QDir(path).isEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(Plugprefs, UnwritableMelFile, ::testing::ValuesIn(kUnwritable),
                         Testing::CaseName{});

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
  ASSERT_EQ(::pipe2(errors, O_CLOEXEC), 0);

  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Room for the line break and a part of the command.
    const rlimit limit{static_cast<rlim_t>(before.size() + 20), static_cast<rlim_t>(before.size() + 20)};
    ::signal(SIGXFSZ, SIG_IGN);
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0 || ::dup2(errors[1], STDERR_FILENO) < 0) ::_exit(99);
    ::execl(program.constData(), program.constData(), path.constData(), "myPlugin", static_cast<char*>(nullptr));
    ::_exit(98);
  }
  ::close(errors[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  std::string said(256, '\0');
  const ssize_t got = ::read(errors[0], said.data(), said.size());
  ::close(errors[0]);
  said.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_EQ(ReadFile(Mel()), before);
  EXPECT_EQ(said, "plugprefs: cannot write to " + path.toStdString() + "\n");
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

bool Expect(const std::string& text, size_t& at, const std::string& expected) {
  if (text.compare(at, expected.size(), expected) != 0) return false;
  at += expected.size();
  return true;
}

// The three arguments of the autoLoadPlugin call that `command` defers, as MEL reads them.
std::optional<std::vector<std::string>> DeferredAutoLoadArguments(const std::string& command) {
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

  const std::optional<std::vector<std::string>> arguments = DeferredAutoLoadArguments(text->substr(1));
  ASSERT_TRUE(arguments.has_value()) << *text;
  EXPECT_EQ(*arguments, (std::vector<std::string>{"", c.pluginName + std::string(".py"), c.pluginName}));
}

INSTANTIATE_TEST_SUITE_P(Plugprefs, PluginName, ::testing::ValuesIn(kNames),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
