#include "tests/support/modal_dialog_driver.h"

#include <QApplication>
#include <QDialog>
#include <QWidget>

#include "tests/support/dialog_actions.h"

namespace Tavrin::Testing {

ModalDialogDriver::ModalDialogDriver(ProblemHandler onProblem, std::chrono::milliseconds timeout)
    : onProblem_(std::move(onProblem)), timeout_(timeout) {
  timer_.setInterval(std::chrono::milliseconds(10));
  connect(&timer_, &QTimer::timeout, this, &ModalDialogDriver::Poll);
  timer_.start();
}

ModalDialogDriver::~ModalDialogDriver() = default;

void ModalDialogDriver::Then(Step step) { steps_.push_back(std::move(step)); }

void ModalDialogDriver::Poll() {
  QWidget* modal = QApplication::activeModalWidget();
  if (modal == nullptr) return;
  if (modal == answered_ && modal->isVisible()) {
    if (std::chrono::milliseconds(sinceAnswer_.elapsed()) > timeout_) {
      onProblem_(QStringLiteral("still shown after its answer: ") + DescribeModal(modal));
      sinceAnswer_.restart();
      ForceClose(modal);
    }
    return;
  }

  answered_ = modal;
  sinceAnswer_.start();
  // A dialog object shown again (the About box in a second run) counts as a new modal.
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    connect(dialog, &QDialog::finished, this, [this, dialog] {
      if (answered_ == dialog) answered_ = nullptr;
    }, Qt::SingleShotConnection);
  }

  if (steps_.empty()) {
    onProblem_(QStringLiteral("unexpected modal: ") + DescribeModal(modal));
    ForceClose(modal);
    return;
  }
  // Run the step from its own zero timer: a step that opens a nested modal (a button that runs
  // another dialog) blocks there, and this polling timer must stay free to answer that one.
  QTimer::singleShot(0, this, [step = std::move(steps_.front()), target = QPointer<QWidget>(modal)] {
    if (target) step(target);
  });
  steps_.pop_front();
}

}  // namespace Tavrin::Testing
