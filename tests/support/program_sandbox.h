#pragma once
// ProgramSandbox: runs the real programs as subprocesses in an isolated environment.

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <string>

#include <sys/types.h>

#include "tests/support/qt_printers.h"

namespace Tavrin::Testing {

// The paths of the programs under test, built with the tests.
QString SkpconvertPath();
QString ScriptedSkpconvertPath();  // the converter's test build with the scripted dialog driver
QString PlugprefsPath();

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
  // From now on the programs run as `user` with the group `group` alone, and the sandbox with
  // everything in it so far is theirs: a test runs them as a second user of the machine.
  void RunAsUser(uid_t user, gid_t group);

  // Runs `program` to its end; a crash or a run longer than the time-out fails the running test.
  ProgramResult Run(const QString& program, const QStringList& arguments) const;

 private:
  QTemporaryDir root_;
  QProcessEnvironment environment_;
  uid_t user_ = 0;
  gid_t group_ = 0;
};

// One run of the converter's test build: the modals it showed, described one per line as the
// scripted driver reports them (shown modals, failed or unused steps, problems).
struct ScriptedRun {
  ProgramResult result;
  QStringList report;
};

ScriptedRun RunScriptedConverter(ProgramSandbox& sandbox, const QStringList& arguments, const QStringList& steps);

}  // namespace Tavrin::Testing
