// The cameras manager: picking, ordering and renaming cameras, or choosing the active view.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <string>
#include <vector>

#include "app/application_gui_handler.h"
#include "app/cameras_manager_gui.h"
#include "model/cameras_lights/camera.h"
#include "model/core/document.h"
#include "tests/support/case_name.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/document_test.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

using Testing::ClickButton;
using Testing::DescribeModal;
using Testing::TestDialogDriver;

// What the user does in the dialog, in order.
struct Action {
  enum Kind {
    kSelect,          // clicks the row
    kUntick,          // clears the row's check box
    kTick,            // sets it
    kUp,              // the move-up button
    kDown,            // the move-down button
    kRename,          // types the text into the name field and presses Return
    kExportSelected,  // "Export Selected Cameras"
    kExportActive,    // "Export Active View"
    kClose,           // the window's close button
    kWarning,         // answers the "Select Camera" warning with Ok; the dialog is still open after it
  };
  Kind kind;
  // Read only by kSelect, kUntick and kTick; Rename leaves it 0, as renaming acts on whatever row
  // is current.
  int row = 0;
  const char16_t* text = u"";
};

Action Select(int row) { return {Action::kSelect, row}; }
Action Untick(int row) { return {Action::kUntick, row}; }
Action Tick(int row) { return {Action::kTick, row}; }
Action Rename(const char16_t* text) { return {Action::kRename, 0, text}; }
constexpr Action kUp{Action::kUp};
constexpr Action kDown{Action::kDown};
constexpr Action kExportSelected{Action::kExportSelected};
constexpr Action kExportActive{Action::kExportActive};
constexpr Action kClose{Action::kClose};
constexpr Action kWarning{Action::kWarning};

QString FromU16(const char16_t* text) { return QString::fromUtf16(text); }

void Act(QWidget* dialog, const Action& action) {
  auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
  auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
  // ASSERT in this void helper returns from Act alone; the failure is recorded and the test goes
  // on.
  ASSERT_NE(list, nullptr);
  ASSERT_NE(name, nullptr);
  switch (action.kind) {
    case Action::kSelect:
      list->setCurrentRow(action.row);
      break;
    case Action::kUntick:
    case Action::kTick:
      ASSERT_NE(list->item(action.row), nullptr) << "row " << action.row;
      // The check state is set on the item directly rather than by clicking the box.
      list->item(action.row)->setCheckState(action.kind == Action::kTick ? Qt::Checked : Qt::Unchecked);
      break;
    case Action::kUp:
      // toolButton moves the current row up and toolButton_2 moves it down; a false answer from
      // ClickButton is recorded as a failure.
      EXPECT_TRUE(ClickButton(dialog, QStringLiteral("toolButton")));
      break;
    case Action::kDown:
      EXPECT_TRUE(ClickButton(dialog, QStringLiteral("toolButton_2")));
      break;
    case Action::kRename: {
      name->setText(FromU16(action.text));
      // setText does not emit returnPressed, so a Return key press is sent to the field to
      // complete the typing the case describes.
      QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      QApplication::sendEvent(name, &press);
      break;
    }
    case Action::kExportSelected:
      EXPECT_TRUE(ClickButton(dialog, QStringLiteral("Export Selected Cameras")));
      break;
    case Action::kExportActive:
      EXPECT_TRUE(ClickButton(dialog, QStringLiteral("Export Active View")));
      break;
    case Action::kClose:
      Testing::CloseWindow(dialog);
      break;
    case Action::kWarning:
      // Never reached: HandsBackTheChoice splits the actions at each kWarning into separate steps,
      // since the warning is a modal of its own.
      break;  // a step of its own
  }
}

// The rows as shown: the name, with "-" in front of an unticked one.
std::vector<std::u16string> Rows(QWidget* dialog) {
  std::vector<std::u16string> rows;
  auto* list = dialog->findChild<QListWidget*>(QStringLiteral("listWidget"));
  // A missing list gives no rows, so the comparison fails instead of dereferencing null.
  for (int row = 0; list && row < list->count(); ++row) {
    const QListWidgetItem* item = list->item(row);
    std::u16string text = item->checkState() == Qt::Checked ? std::u16string() : std::u16string(u"-");
    rows.push_back(text.append(item->text().toStdU16String()));
  }
  return rows;
}

struct ManagerCase {
  const char* name;
  bool nullInTheList;  // the given list is Front, null, Side, Top
  // Whether the Active camera is passed as the active view; without it, kExportActive hands back
  // an empty list.
  bool withActiveView;
  std::vector<Action> actions;
  std::vector<std::u16string> rowsAtTheEnd;  // before the last action
  // What ShowCamerasManager answers; in these cases it is false only when the window was closed.
  bool answer;
  std::vector<std::u16string> handedBack;  // the names of the cameras in the caller's list
  std::vector<std::u16string> namesAfter;  // of Front, Side and Top
};

const std::vector<std::u16string> kUnchanged{u"Front", u"Side", u"Top"};

// MovesUpAndDownReorder traced: Front, Side, Top; Select(0) and kDown give Side, Front, Top;
// Select(2) picks Top, and kUp twice gives Side, Top, Front, then Top, Side, Front. Closing hands
// back nothing and renames nothing.
const ManagerCase kManager[] = {
    {"AllTickedAreHandedBackInOrder", false, true, {kExportSelected}, {u"Front", u"Side", u"Top"}, true,
     {u"Front", u"Side", u"Top"}, kUnchanged},
    {"UntickedCameraIsLeftOut", false, true, {Untick(1), kExportSelected}, {u"Front", u"-Side", u"Top"}, true,
     {u"Front", u"Top"}, kUnchanged},
    {"MovesUpAndDownReorder", false, true, {Select(0), kDown, Select(2), kUp, kUp, kExportSelected},
     {u"Top", u"Side", u"Front"}, true, {u"Top", u"Side", u"Front"}, kUnchanged},
    {"MovingPastTheEndsChangesNothing", false, true, {Select(0), kUp, Select(2), kDown, kExportSelected},
     {u"Front", u"Side", u"Top"}, true, {u"Front", u"Side", u"Top"}, kUnchanged},
    {"MovedCamerasKeepTheirTicks", false, true, {Untick(0), Select(0), kDown, kDown, kExportSelected},
     {u"Side", u"Top", u"-Front"}, true, {u"Side", u"Top"}, kUnchanged},
    {"RenameReachesTheTickedCamera", false, true, {Select(1), Rename(u"Left \u5de6"), kExportSelected},
     {u"Front", u"Left \u5de6", u"Top"}, true, {u"Front", u"Left \u5de6", u"Top"}, {u"Front", u"Left \u5de6", u"Top"}},
    {"EmptyRenameKeepsTheName", false, true, {Select(1), Rename(u""), kExportSelected}, {u"Front", u"Side", u"Top"},
     true, {u"Front", u"Side", u"Top"}, kUnchanged},
    {"RenamedButUntickedCameraKeepsItsName", false, true, {Select(1), Rename(u"Left"), Untick(1), kExportSelected},
     {u"Front", u"-Left", u"Top"}, true, {u"Front", u"Top"}, kUnchanged},
    {"ActiveViewWhateverIsTicked", false, true, {Untick(0), Select(2), Rename(u"Sky"), kExportActive},
     {u"-Front", u"Side", u"Sky"}, true, {u"Active"}, kUnchanged},
    {"ActiveViewWithoutOneHandsBackNothing", false, false, {kExportActive}, {u"Front", u"Side", u"Top"}, true, {},
     kUnchanged},
    {"ClosingAnswersFalseAndRenamesNothing", false, true, {Select(0), Rename(u"Back"), kClose},
     {u"Back", u"Side", u"Top"}, false, {}, kUnchanged},
    {"NothingTickedWarnsAndStaysOpen", false, true,
     {Untick(0), Untick(1), Untick(2), kExportSelected, kWarning, Tick(2), kExportSelected}, {u"-Front", u"-Side", u"Top"},
     true, {u"Top"}, kUnchanged},
    {"NullEntriesAreLeftOut", true, true, {Select(0), kDown, kExportSelected}, {u"Side", u"Front", u"Top"}, true,
     {u"Side", u"Front", u"Top"}, kUnchanged},
};

class CamerasManager : public Testing::DocumentTestWithParam<ManagerCase> {};

TEST_P(CamerasManager, HandsBackTheChoice) {
  const ManagerCase& c = GetParam();
  auto makeCamera = [this](const char16_t* name) {
    CTavrinCamera* camera = CTavrinCamera::Create(document);
    camera->SetName(name);
    return camera;
  };
  CTavrinCamera* front = makeCamera(u"Front");
  CTavrinCamera* side = makeCamera(u"Side");
  CTavrinCamera* top = makeCamera(u"Top");
  // Active is never in the list; it is handed back alone when the active view is exported.
  CTavrinCamera* active = makeCamera(u"Active");
  std::vector<CTavrinCamera*> cameras = {front, side, top};
  // Front, null, Side, Top: the dialog shows three rows, and Select(0) then kDown moves Front past
  // the null to give Side, Front, Top.
  if (c.nullInTheList) cameras.insert(cameras.begin() + 1, nullptr);

  TestDialogDriver driver;
  // Actions are split into phases at each kWarning, one phase for each showing of the dialog.
  // NothingTickedWarnsAndStaysOpen gives two: the three unticks and the first export, then Tick(2)
  // and the second export. phases starts with one entry, so a case without a warning still has
  // phase 0.
  std::vector<std::vector<Action>> phases(1);
  for (const Action& action : c.actions) {
    if (action.kind == Action::kWarning) {
      phases.emplace_back();
    } else {
      phases.back().push_back(action);
    }
  }
  for (std::size_t phase = 0; phase < phases.size(); ++phase) {
    // From the second phase on, the driver first meets the warning box, checks its title and text
    // and answers OK, then comes back to the dialog.
    if (phase > 0) {
      driver.Then([](QWidget* modal) {
        EXPECT_EQ(DescribeModal(modal),
                  QStringLiteral("QMessageBox\tSelect Camera\tThere at least should be one camera selected, please "
                                 "select a camera."));
        EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
      });
    }
    // phase is copied because the steps run later, inside ShowCamerasManager, after this loop has
    // ended; c and phases outlive that call.
    driver.Then([&, phase](QWidget* modal) {
      EXPECT_EQ(DescribeModal(modal), QStringLiteral("TavrinCamerasManagerGui\tCameras Manager\t"));
      // The starting state is checked only when the dialog first appears: three ticked rows, and
      // the first row's name in the field.
      if (phase == 0) {
        EXPECT_EQ(modal->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(Rows(modal), (std::vector<std::u16string>{u"Front", u"Side", u"Top"}));
        // The first row is selected, and its name is in the name field.
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("nameLineEdit"));
        EXPECT_EQ(name ? name->text() : QString(), QStringLiteral("Front"));
      }
      const std::vector<Action>& actions = phases[phase];
      for (std::size_t i = 0; i < actions.size(); ++i) {
        // rowsAtTheEnd is checked just before the case's last action, which ends the dialog by
        // export or close.
        if (phase + 1 == phases.size() && i + 1 == actions.size()) {
          EXPECT_EQ(Rows(modal), c.rowsAtTheEnd);
        }
        Act(modal, actions[i]);
      }
    });
  }

  CTavrinApplicationGuiHandler handler(u"Tavrin", u"CamerasManagerTest", u"Cameras");
  // The queued steps run while this modal call is showing its windows.
  EXPECT_EQ(handler.ShowCamerasManager(cameras, c.withActiveView ? active : nullptr), c.answer);
  // No step is left over: every modal the case expects did appear.
  EXPECT_EQ(driver.PendingSteps(), 0);

  std::vector<std::u16string> handedBack;
  // The caller's vector is rewritten with the chosen cameras; an entry left null fails here.
  for (CTavrinCamera* camera : cameras) {
    ASSERT_NE(camera, nullptr);
    handedBack.push_back(camera->GetName()->Wide());
  }
  EXPECT_EQ(handedBack, c.handedBack);
  // A rename reaches a camera only when it is ticked and the selected cameras are exported. Sky in
  // ActiveViewWhateverIsTicked and Back in the closing case leave the names as they were.
  EXPECT_EQ((std::vector<std::u16string>{front->GetName()->Wide(), side->GetName()->Wide(), top->GetName()->Wide()}),
            c.namesAfter);
}

INSTANTIATE_TEST_SUITE_P(Choices, CamerasManager, ::testing::ValuesIn(kManager),
                         Testing::CaseName{});

class CamerasManagerDialog : public Testing::DocumentTest {};

TEST_F(CamerasManagerDialog, ANewListReplacesTheOldOneWithoutItsNullEntries) {
  CTavrinCamera* first = CTavrinCamera::Create(document);
  CTavrinCamera* second = CTavrinCamera::Create(document);
  first->SetName(u"First");
  second->SetName(u"Second");
  TavrinCamerasManagerGui dialog;
  // The second SetCameras replaces the first list rather than adding to it, and its null entries
  // give no rows.
  dialog.SetCameras({second});
  dialog.SetCameras({nullptr, first, nullptr, second});
  EXPECT_EQ(Rows(&dialog), (std::vector<std::u16string>{u"First", u"Second"}));
  std::vector<CTavrinCamera*> selected;
  // Both cameras come back, as every row starts ticked.
  dialog.GetSelectedCameras(selected);
  EXPECT_EQ(selected, (std::vector<CTavrinCamera*>{first, second}));
  // No export was chosen on this dialog, so the active-view flag is unset.
  EXPECT_FALSE(dialog.IsExportActive());
}

}  // namespace
}  // namespace Tavrin
