#pragma once
// TestDialogDriver: the modal-dialog driver for in-process tests.

#include <gtest/gtest.h>

#include "tests/support/modal_dialog_driver.h"
#include "tests/support/qt_printers.h"

namespace Tavrin::Testing {

// Every problem (an unexpected modal, one that stays up after its answer) fails the running test;
// the modal is closed so the test goes on. Check PendingSteps() after the call under test.
class TestDialogDriver : public ModalDialogDriver {
 public:
  TestDialogDriver()
      : ModalDialogDriver([](const QString& problem) { ADD_FAILURE() << problem.toStdString(); }) {}
};

}  // namespace Tavrin::Testing
