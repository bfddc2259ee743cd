#pragma once
// ProgramSandbox: runs the real programs as subprocesses in an isolated environment.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
#include <optional>
#include <string>

#include <sys/types.h>

#include "tests/support/qt_printers.h"

namespace Tavrin::Testing {

// The paths of the programs under test, built with the tests.
QString SkpconvertPath();
QString ScriptedSkpconvertPath();  // the converter's test build with the scripted dialog driver
QString PlugprefsPath();
// A test-only Qt program whose timer slot loses a 4 KiB block when its argument is "leak" (and
// loses nothing without it): what the started programs' leak check must still report.
QString EventLoopLeakPath();

struct ProgramResult {
  bool finished = false;  // false when it crashed or did not end in time (the test has failed then)
  int exitCode = -1;      // as a shell sees it: -1 is 255
  QByteArray standardOutput;
  QByteArray standardError;

  std::string Diagnostics() const;  // for failure messages
};

// A fresh place for one or more runs: its own working folder (the programs' current folder), empty
// configuration folders, its own temporary folder; everything goes with the sandbox. The programs
// see only PATH, the sanitizer options, LANG=C.UTF-8, QT_QPA_PLATFORM=offscreen, HOME and the XDG
// folders inside the sandbox, TAVRIN_TEMP_DIR and the variables set with SetVariable.
class ProgramSandbox {
 public:
  ProgramSandbox();

  QString Root() const { return root_.path(); }
  QString WorkFolder() const;
  QString TempFolder() const;
  QString ConfigHome() const;
  QString InWorkFolder(const QString& name) const;
  // The entries of the working folder (files and folders, sorted), without "." and "..".
  QStringList WorkFolderEntries() const;

  void SetVariable(const QString& name, const QString& value);
  void UnsetVariable(const QString& name);
  // Gives everything in the sandbox to `user` (and its group of the same number) and runs the
  // programs from now on as that user, without supplementary groups: a second user on this machine.
  // Needs root; false when the sandbox cannot be handed over.
  bool RunAs(uid_t user);

  // Runs `program` to its end; a crash or a run longer than the time-out fails the running test.
  // `inChild`, when given, runs in the child process before the program starts, with the test's own
  // rights (before the user of RunAs takes over): to give up root for another user, or to mount
  // something of the child's own, say. It ends the child with _exit when it cannot do its part.
  ProgramResult Run(const QString& program, const QStringList& arguments,
                    const std::function<void()>& inChild = {}) const;

 private:
  QTemporaryDir root_;
  QProcessEnvironment environment_;
  std::optional<uid_t> user_;
};

// Whether the sandbox's user may run the converter's test build and read `model`: a build folder or a
// checkout that a second user cannot reach leaves the tests that need one to skip.
bool UserReachesScriptedConverter(const ProgramSandbox& sandbox, const QString& model);

// One run of the converter's test build: the modals it showed, described one per line as the
// scripted driver reports them (shown modals, failed or unused steps, problems).
struct ScriptedRun {
  ProgramResult result;
  QStringList report;
};

// `inChild` as for ProgramSandbox::Run.
ScriptedRun RunScriptedConverter(ProgramSandbox& sandbox, const QStringList& arguments, const QStringList& steps,
                                 const std::function<void()>& inChild = {});

}  // namespace Tavrin::Testing
