// The dialog driver of the converter's test build. The test build is the converter itself plus this
// file: when the application object is created, it starts a ModalDialogDriver that answers the
// program's modal dialogs from a script and writes down every modal it saw.
//
// TAVRIN_DIALOG_SCRIPT holds one step per line, applied to the modals in the order they appear:
//   file <path>      types <path> into the file dialog and accepts
//   click <button>   clicks the button with that object name or text
//   key <key>        presses a key on the focused widget ("Escape", "Return")
//   type <name> <text>  types <text> into the field named <name>, emptied first, key by key
//   close            closes the window as its title bar's close button does
//   reject           rejects the dialog
// One line may hold several actions for the same modal, joined by " && " ("type field 2 && click Ok").
// TAVRIN_DIALOG_REPORT names the file that receives one line per event (stderr when unset):
//   <class>\t<title>\t<detail>   a modal was shown (see DescribeModal)
//   failed\t<step>               the step could not be applied; the modal was closed
//   problem\t<text>              a modal with no step left, or one that stayed up; it was closed
//   unused\t<step>               the program ended before the step was needed

#include <QApplication>
#include <QFile>
#include <QStringList>
#include <cstdio>

#include "tests/support/dialog_actions.h"
#include "tests/support/modal_dialog_driver.h"

namespace Tavrin::Testing {
namespace {

class ScriptedDialogs : public QObject {
 public:
  ScriptedDialogs(const QStringList& steps, QString reportPath, QObject* parent)
      : QObject(parent),
        steps_(steps),
        reportPath_(std::move(reportPath)),
        driver_([this](const QString& problem) { Report(QStringLiteral("problem\t") + problem); }) {
    for (const QString& step : steps_) {
      driver_.Then([this, step](QWidget* modal) { Apply(step, modal); });
    }
  }

  ~ScriptedDialogs() override {
    for (qsizetype i = steps_.size() - driver_.PendingSteps(); i < steps_.size(); ++i) {
      Report(QStringLiteral("unused\t") + steps_[i]);
    }
  }

 private:
  void Apply(const QString& step, QWidget* modal) {
    Report(DescribeModal(modal));
    for (const QString& action : step.split(QStringLiteral(" && "))) {
      if (!ApplyAction(action, modal)) {
        Report(QStringLiteral("failed\t") + step);
        ForceClose(modal);
        return;
      }
    }
  }

  bool ApplyAction(const QString& step, QWidget* modal) {
    const qsizetype space = step.indexOf(u' ');
    const QString verb = step.left(space);
    const QString argument = space < 0 ? QString() : step.mid(space + 1);
    bool applied = true;
    if (verb == u"file") {
      applied = AnswerFileDialog(modal, argument);
    } else if (verb == u"click") {
      applied = ClickButton(modal, argument);
    } else if (verb == u"key") {
      applied = PressKey(modal, argument);
    } else if (verb == u"type") {
      const qsizetype split = argument.indexOf(u' ');
      applied = split > 0 && TypeText(modal, argument.left(split), argument.mid(split + 1));
    } else if (verb == u"close") {
      CloseWindow(modal);
    } else if (verb == u"reject") {
      ForceClose(modal);
    } else {
      applied = false;
    }
    return applied;
  }

  // Written at once, line by line, so the report survives a crash that follows.
  void Report(const QString& line) {
    const QByteArray bytes = (line + u'\n').toUtf8();
    if (reportPath_.isEmpty()) {
      std::fputs(bytes.constData(), stderr);
      return;
    }
    QFile report(reportPath_);
    if (report.open(QIODevice::WriteOnly | QIODevice::Append)) report.write(bytes);
  }

  QStringList steps_;
  QString reportPath_;
  ModalDialogDriver driver_;
};

void StartScriptedDialogs() {
  // Qt's own file dialog, so that its file-name field can be typed into.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  const QString script = qEnvironmentVariable("TAVRIN_DIALOG_SCRIPT");
  const QStringList steps = script.split(u'\n', Qt::SkipEmptyParts);
  // Owned by the application object, so the unused steps are reported when it goes.
  new ScriptedDialogs(steps, qEnvironmentVariable("TAVRIN_DIALOG_REPORT"), QCoreApplication::instance());
}

Q_COREAPP_STARTUP_FUNCTION(StartScriptedDialogs)

}  // namespace
}  // namespace Tavrin::Testing
