#pragma once
// ModalDialogDriver: answers the modal dialogs that code under test runs, one step per dialog.

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>

class QWidget;

namespace Tavrin::Testing {

// Make the driver and queue its steps before the call that shows the dialogs: a polling timer, which
// runs inside each dialog's own event loop, hands every newly active modal widget to the next step.
//
// Behavior and limitations:
// - A modal that appears with no step left is a problem: it is reported and closed.
// - A modal that is still active `timeout` after its step acted is a problem: it is reported and
//   closed, so that a wrong step cannot hang the caller.
// - Steps left over when the code under test returns are the caller's to check (PendingSteps).
class ModalDialogDriver : public QObject {
 public:
  using Step = std::function<void(QWidget* modal)>;
  using ProblemHandler = std::function<void(const QString& problem)>;

  explicit ModalDialogDriver(ProblemHandler onProblem, std::chrono::milliseconds timeout = std::chrono::seconds(60));
  ~ModalDialogDriver() override;

  void Then(Step step);
  int PendingSteps() const { return static_cast<int>(steps_.size()); }

 private:
  void Poll();

  ProblemHandler onProblem_;
  std::chrono::milliseconds timeout_;
  std::deque<Step> steps_;
  QTimer timer_;
  QPointer<QWidget> answered_;  // the modal the last step acted on while it stays up
  QElapsedTimer sinceAnswer_;
};

}  // namespace Tavrin::Testing
