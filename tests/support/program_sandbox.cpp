/*
 * Builds each sandbox under a temporary root with its own folders and an environment made from a
 * few inherited variables plus paths inside that root. Run starts one program there through
 * QProcess, waits for it, and turns a failed start, a time-out or a crash into a test failure.
 * RunAs must be called before Run to take effect, and it re-owns whatever the root already holds.
 * RunScriptedConverter hands the dialog steps and a report path to the converter's test build
 * through environment variables, then reads the report file back.
 */
#include "tests/support/program_sandbox.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <filesystem>
#include <system_error>

namespace Tavrin::Testing {
namespace {

// Two minutes; a run still going after this is killed and fails the test.
constexpr int kRunTimeoutMs = 120'000;

}  // namespace

QString SkpconvertPath() { return QStringLiteral(TAVRIN_SKPCONVERT_PATH); }
QString ScriptedSkpconvertPath() { return QStringLiteral(TAVRIN_SCRIPTED_SKPCONVERT_PATH); }
QString PlugprefsPath() { return QStringLiteral(TAVRIN_PLUGPREFS_PATH); }
QString EventLoopLeakPath() { return QStringLiteral(TAVRIN_EVENT_LOOP_LEAK_PATH); }

std::string ProgramResult::Diagnostics() const {
  return "finished: " + std::string(finished ? "yes" : "no") + ", exit code " + std::to_string(exitCode) +
         "\n--- stdout\n" + standardOutput.toStdString() + "\n--- stderr\n" + standardError.toStdString();
}

ProgramSandbox::ProgramSandbox() {
  const QDir root(root_.path());
  for (const char* folder : {"work", "temp", "config", "config-dirs", "home", "cache", "runtime"}) {
    root.mkdir(QString::fromLatin1(folder));
  }
  // Owner-only (0700), since Qt wants XDG_RUNTIME_DIR private to its user.
  QFile::setPermissions(root.filePath(QStringLiteral("runtime")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

  const QProcessEnvironment inherited = QProcessEnvironment::systemEnvironment();
  // Only these four are taken from the test's environment, and only when set there; every other
  // inherited variable is dropped.
  for (const char* name : {"PATH", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    const QString key = QString::fromLatin1(name);
    if (inherited.contains(key)) environment_.insert(key, inherited.value(key));
  }
  // The programs get their own suppressions (lsan-programs.supp) and full unwinding, after any
  // inherited options: an option's last value is the one that counts (LSAN_OPTIONS is read after
  // ASAN_OPTIONS). Full unwinding follows an allocation's stack on through Qt's libraries, which keep
  // no frame pointers, so that the suppressions can name Qt's own functions instead of a whole
  // library that our code reached from Qt's event loop also passes.
  const QString leakOptions = environment_.value(QStringLiteral("LSAN_OPTIONS"));
  // With an inherited "detect_leaks=1" this becomes
  // "detect_leaks=1:fast_unwind_on_malloc=0:suppressions=…"; with none, there is no leading colon.
  environment_.insert(QStringLiteral("LSAN_OPTIONS"),
                      (leakOptions.isEmpty() ? QString() : leakOptions + u':') +
                          QStringLiteral("fast_unwind_on_malloc=0:suppressions=" TAVRIN_PROGRAM_LSAN_SUPPRESSIONS));
  environment_.insert(QStringLiteral("LANG"), QStringLiteral("C.UTF-8"));
  environment_.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  environment_.insert(QStringLiteral("HOME"), root.filePath(QStringLiteral("home")));
  environment_.insert(QStringLiteral("XDG_CONFIG_HOME"), ConfigHome());
  environment_.insert(QStringLiteral("XDG_CONFIG_DIRS"), root.filePath(QStringLiteral("config-dirs")));
  environment_.insert(QStringLiteral("XDG_CACHE_HOME"), root.filePath(QStringLiteral("cache")));
  environment_.insert(QStringLiteral("XDG_RUNTIME_DIR"), root.filePath(QStringLiteral("runtime")));
  environment_.insert(QStringLiteral("TAVRIN_TEMP_DIR"), TempFolder());
}

QString ProgramSandbox::WorkFolder() const { return root_.filePath(QStringLiteral("work")); }
QString ProgramSandbox::TempFolder() const { return root_.filePath(QStringLiteral("temp")); }
QString ProgramSandbox::ConfigHome() const { return root_.filePath(QStringLiteral("config")); }
QString ProgramSandbox::InWorkFolder(const QString& name) const { return WorkFolder() + u'/' + name; }

QStringList ProgramSandbox::WorkFolderEntries() const {
  return QDir(WorkFolder()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

void ProgramSandbox::SetVariable(const QString& name, const QString& value) { environment_.insert(name, value); }

void ProgramSandbox::UnsetVariable(const QString& name) { environment_.remove(name); }

// The group id is the same number as the user id.
bool ProgramSandbox::RunAs(uid_t user) {
  const std::filesystem::path root = QFile::encodeName(Root()).toStdString();
  // lchown changes a symbolic link itself rather than its target. The root is handed over first,
  // then every entry below it. The first failure returns false at once, which can leave the
  // sandbox partly handed over, and user_ stays unset.
  if (::lchown(root.c_str(), user, user) != 0) return false;
  std::error_code error;
  // Passing an error_code means neither building nor advancing the iterator throws; any error ends
  // the loop, and the check below reports it.
  for (auto entry = std::filesystem::recursive_directory_iterator(root, error);
       !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
    if (::lchown(entry->path().c_str(), user, user) != 0) return false;
  }
  if (error) return false;
  user_ = user;
  return true;
}

ProgramResult ProgramSandbox::Run(const QString& program, const QStringList& arguments,
                                  const std::function<void()>& inChild) const {
  QProcess process;
  process.setProgram(program);
  process.setArguments(arguments);
  process.setWorkingDirectory(WorkFolder());
  process.setProcessEnvironment(environment_);
  process.setStandardInputFile(QProcess::nullDevice());
  if (user_) {
    const uid_t user = *user_;
    // Order in the child: inChild first, while it still has the test's rights. Then the
    // supplementary groups are cleared, and setgid comes before setuid, because once the user is
    // switched the group can no longer be changed. Exit code 126 marks a failed switch; Run
    // reports it as a finished run with exit code 126.
    process.setChildProcessModifier([user, inChild] {
      if (inChild) inChild();
      if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) ::_exit(126);
    });
  } else if (inChild) {
    process.setChildProcessModifier(inChild);
  }
  process.start();

  ProgramResult result;
  if (!process.waitForStarted()) {
    ADD_FAILURE() << "cannot start " << program.toStdString() << ": " << process.errorString().toStdString();
    // The result keeps finished false, exit code -1 and empty output.
    return result;
  }
  if (!process.waitForFinished(kRunTimeoutMs)) {
    process.kill();
    // Waits again after the kill so that the output written before it can still be read into the
    // result.
    process.waitForFinished();
    result.standardOutput = process.readAllStandardOutput();
    result.standardError = process.readAllStandardError();
    ADD_FAILURE() << program.toStdString() << " did not end in time\n" << result.Diagnostics();
    return result;
  }
  result.standardOutput = process.readAllStandardOutput();
  result.standardError = process.readAllStandardError();
  // CrashExit covers a death by signal; finished stays false, so exitCode keeps -1.
  if (process.exitStatus() != QProcess::NormalExit) {
    ADD_FAILURE() << program.toStdString() << " crashed\n" << result.Diagnostics();
    return result;
  }
  result.finished = true;
  result.exitCode = process.exitCode();
  return result;
}

bool UserReachesScriptedConverter(const ProgramSandbox& sandbox, const QString& model) {
  // sh -c gives the third and fourth arguments to the script as $0 and $1, so the paths are never
  // parsed as shell text. The checks run as the sandbox's user, and the status is 0 only when both
  // pass.
  const ProgramResult reach = sandbox.Run(
      QStringLiteral("/bin/sh"),
      {QStringLiteral("-c"), QStringLiteral("test -x \"$0\" && test -r \"$1\""), ScriptedSkpconvertPath(), model});
  return reach.finished && reach.exitCode == 0;
}

ScriptedRun RunScriptedConverter(ProgramSandbox& sandbox, const QStringList& arguments, const QStringList& steps,
                                 const std::function<void()>& inChild) {
  // Outside the working folder, which a test may expect to stay empty.
  const QString reportPath = sandbox.Root() + QStringLiteral("/dialog-report.txt");
  // The driver appends to this file, so a report left over from an earlier run in the same sandbox
  // would otherwise be mixed in.
  QFile::remove(reportPath);
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_SCRIPT"), steps.join(u'\n'));
  sandbox.SetVariable(QStringLiteral("TAVRIN_DIALOG_REPORT"), reportPath);

  ScriptedRun run;
  run.result = sandbox.Run(ScriptedSkpconvertPath(), arguments, inChild);
  QFile report(reportPath);
  if (report.open(QIODevice::ReadOnly)) {
    // SkipEmptyParts drops the empty piece after the final newline. When no report file exists,
    // report stays empty.
    run.report = QString::fromUtf8(report.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  return run;
}

}  // namespace Tavrin::Testing
