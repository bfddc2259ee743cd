/*
 * These tests check the OBJ options dialog, its form and the plug-ins' mode "2" against QSettings:
 * each test seeds the store under organisation "Tavrin", group "Obj", and the application name the
 * handler or plug-in is given. Before the call that opens a modal, a test queues a
 * TestDialogDriver step, which then inspects the widgets and answers the dialog. Afterwards the
 * test checks that no step is left pending, reads the store back, and clears it so that later
 * tests start empty. A table of cases covers what the dialog shows and stores for each answer, and
 * another covers what CreateRenderingInfo loads.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <optional>
#include <string>
#include <vector>

#include "app/application_gui_handler.h"
#include "app/application_gui_handler_default_dialog.h"
#include "app/application_gui_handler_default_widget.h"
#include "app/obj_gui_handler.h"
#include "app/obj_settings.h"
#include "app/plugin_sketchup_into_maya.h"
#include "exchange/obj_rendering_info.h"
#include "tests/support/case_name.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

using Testing::ClickButton;
using Testing::CloseWindow;
using Testing::PressKey;
using Testing::TestDialogDriver;

// These must match the organisation and group that the handlers are built with (u"Tavrin",
// u"Obj"), or the store the test seeds is not the one the code reads.
const QString kOrganisation = QStringLiteral("Tavrin");
const QString kGroup = QStringLiteral("Obj");

// The OBJ options as the store holds them: a value per key, or nothing.
struct StoredOptions {
  std::optional<QVariant> scale;
  std::optional<QVariant> single;
};

// Clears the whole application store first so that keys from an earlier case do not remain, then
// writes only the keys that are present; for example, {std::nullopt, true} writes
// exportAsSingleObject alone.
void Store(const QString& application, const StoredOptions& options) {
  QSettings settings(kOrganisation, application);
  settings.clear();
  settings.beginGroup(kGroup);
  if (options.scale) settings.setValue("scale", *options.scale);
  if (options.single) settings.setValue("exportAsSingleObject", *options.single);
}

// The stored scale and flag, each null when its key is missing.
struct Stored {
  std::optional<double> scale;
  std::optional<bool> single;
  friend bool operator==(const Stored&, const Stored&) = default;
  // Lets gtest print both values when an EXPECT_EQ on Stored fails.
  friend void PrintTo(const Stored& s, std::ostream* os) {
    *os << "scale ";
    if (s.scale) *os << *s.scale; else *os << "(none)";
    *os << ", exportAsSingleObject ";
    if (s.single) *os << *s.single; else *os << "(none)";
  }
};

// Checks contains() for each key so that a missing key stays nullopt, which tells a cancelled
// first run apart from stored defaults.
Stored ReadStore(const QString& application) {
  QSettings settings(kOrganisation, application);
  settings.beginGroup(kGroup);
  Stored stored;
  if (settings.contains("scale")) stored.scale = settings.value("scale").toDouble();
  if (settings.contains("exportAsSingleObject")) stored.single = settings.value("exportAsSingleObject").toBool();
  return stored;
}

// A missing child records a failure that names it, but nullptr is still returned, so callers must
// check before they use it.
template <typename T>
T* Child(QWidget* parent, const char* name) {
  T* child = parent->findChild<T*>(QString::fromLatin1(name));
  EXPECT_NE(child, nullptr) << name;
  return child;
}

// Four ways to close the dialog; the table expects only kOk to write to the store.
enum class Answer { kOk, kCancel, kCloseWindow, kEscape };

// shownScale and shownSingle are what the widgets show when the dialog opens; after is the store
// once the dialog is closed.
struct DialogCase {
  const char* name;
  bool showSingleObject;
  StoredOptions before;
  std::optional<double> typedScale;  // set in the spin box before answering
  bool clickCheckBox;
  Answer answer;
  double shownScale;
  bool shownSingle;
  Stored after;
};

// The spin box keeps three decimals within [0.001, 1e9]: 2.71828 is shown as 2.718, 5e9 is clamped
// to 1e9, a stored or typed value of 0 or below becomes 0.001, and a typed 12.3456 is stored as
// 12.346; a hidden check box still writes back the value it loaded.
const DialogCase kDialogs[] = {
    {"FirstRunShowsTheDefaultsAndOkStoresThem", false, {}, {}, false, Answer::kOk, 1.0, false, {1.0, false}},
    {"FirstRunCancelStoresNothing", false, {}, {}, false, Answer::kCancel, 1.0, false, {}},
    {"CancelAfterAnEditLeavesTheStore", false, {2.5, true}, 7.0, false, Answer::kCancel, 2.5, true, {2.5, true}},
    {"ClosingTheWindowLeavesTheStore", false, {2.5, true}, 7.0, false, Answer::kCloseWindow, 2.5, true, {2.5, true}},
    {"EscapeLeavesTheStore", false, {2.5, true}, 7.0, false, Answer::kEscape, 2.5, true, {2.5, true}},
    {"StoredScaleIsShownAndStoredWithThreeDecimals", false, {2.71828, false}, {}, false, Answer::kOk, 2.718, false,
     {2.718, false}},
    {"ScaleAboveTheMaximumIsClamped", false, {5e9, false}, {}, false, Answer::kOk, 1e9, false, {1e9, false}},
    // The export refuses a scale that is not positive: the box offers none.
    {"NegativeScaleBecomesTheSmallestStep", false, {-2.0, false}, {}, false, Answer::kOk, 0.001, false, {0.001, false}},
    {"ZeroScaleBecomesTheSmallestStep", false, {0.0, false}, {}, false, Answer::kOk, 0.001, false, {0.001, false}},
    {"TypedZeroIsStoredAsTheSmallestStep", false, {2.5, false}, 0.0, false, Answer::kOk, 2.5, false, {0.001, false}},
    {"TypedScaleIsStoredRounded", false, {2.5, false}, 12.3456, false, Answer::kOk, 2.5, false, {12.346, false}},
    {"HiddenCheckBoxWritesBackTheLoadedValue", false, {2.5, true}, {}, false, Answer::kOk, 2.5, true, {2.5, true}},
    {"ShownCheckBoxStoresItsNewState", true, {2.5, false}, {}, true, Answer::kOk, 2.5, false, {2.5, true}},
    {"ShownCheckBoxCancelledLeavesTheStore", true, {2.5, false}, {}, true, Answer::kCancel, 2.5, false, {2.5, false}},
};

class ObjOptionsDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ObjOptionsDialog, ShowsTheStoredOptionsAndStoresThemOnlyOnOk) {
  const DialogCase& c = GetParam();
  const QString application = QStringLiteral("OptionsDialogTest");
  Store(application, c.before);

  CTavrinObjGuiHandler handler(u"Tavrin", CTavrinString(application.toStdU16String()), u"Obj", c.showSingleObject);
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(modal, handler.GetDialog());
    auto* spinBox = Child<QDoubleSpinBox>(modal, "doubleSpinBox");
    auto* checkBox = Child<QCheckBox>(modal, "singleObjectCheckBox");
    // If either widget is missing, the modal is closed by force so handler.Run() returns instead
    // of blocking.
    if (spinBox == nullptr || checkBox == nullptr) return Testing::ForceClose(modal);
    EXPECT_EQ(spinBox->value(), c.shownScale);
    EXPECT_EQ(checkBox->isChecked(), c.shownSingle);
    EXPECT_EQ(checkBox->isVisible(), c.showSingleObject);
    // The edits come after the shown values are checked, so those checks reflect the store and not
    // the test's own input.
    if (c.typedScale) spinBox->setValue(*c.typedScale);
    if (c.clickCheckBox) checkBox->click();
    switch (c.answer) {
      case Answer::kOk: EXPECT_TRUE(ClickButton(modal, QStringLiteral("Ok"))); break;
      case Answer::kCancel: EXPECT_TRUE(ClickButton(modal, QStringLiteral("Cancel"))); break;
      case Answer::kCloseWindow: CloseWindow(modal); break;
      case Answer::kEscape: EXPECT_TRUE(PressKey(modal, QStringLiteral("Escape"))); break;
    }
  });
  // Run shows the handler's dialog modally, and the queued step runs while it is open.
  handler.Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(ReadStore(application), c.after);
  // Removes the keys this case wrote so that other tests find the application store empty.
  QSettings(kOrganisation, application).clear();
}

INSTANTIATE_TEST_SUITE_P(App, ObjOptionsDialog, ::testing::ValuesIn(kDialogs),
                         Testing::CaseName{});

// Settings are loaded before the dialog is first fetched; asking twice for the dialog or the
// widget must return the same object, so both are built only once.
TEST(ObjOptionsDialogForm, IsTheSettingsFrameAroundTheScaleAt250By150WhereItsGeometrySaysAndKept) {
  CTavrinObjGuiHandler handler(u"Tavrin", u"OptionsFormTest", u"Obj", false);
  EXPECT_NE(dynamic_cast<CTavrinObjRenderingInfo*>(handler.GetRenderingInfo()), nullptr);
  handler.LoadSettings();

  QDialog* dialog = handler.GetDialog();
  EXPECT_EQ(handler.GetDialog(), dialog);
  EXPECT_EQ(handler.GetWidget(), handler.GetWidget());
  auto* frame = qobject_cast<TavrinApplicationGuiHandlerDefaultDialog*>(dialog);
  ASSERT_NE(frame, nullptr);
  auto* form = qobject_cast<TavrinObjSettings*>(handler.GetWidget());
  ASSERT_NE(form, nullptr);
  EXPECT_EQ(frame->GetContentWidget(), form);
  EXPECT_TRUE(frame->isAncestorOf(form));
  EXPECT_EQ(dialog->parent(), nullptr);
  EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Settings"));
  EXPECT_EQ(dialog->size(), QSize(250, 150));
  // The position is recorded before exec so the step can check that showing the dialog neither
  // moves it nor resizes it.
  const QPoint position = dialog->pos();

  auto* spinBox = Child<QDoubleSpinBox>(form, "doubleSpinBox");
  ASSERT_NE(spinBox, nullptr);
  EXPECT_EQ(spinBox->decimals(), 3);
  EXPECT_EQ(spinBox->minimum(), 0.001);
  EXPECT_EQ(spinBox->maximum(), 1e9);
  EXPECT_EQ(spinBox->singleStep(), 0.1);
  auto* label = Child<QLabel>(form, "label");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), QStringLiteral("Scale"));
  auto* checkBox = Child<QCheckBox>(form, "singleObjectCheckBox");
  ASSERT_NE(checkBox, nullptr);
  EXPECT_EQ(checkBox->text(), QStringLiteral("Import As Single Object"));
  // The handler was built with false for the single-object flag, so the check box starts hidden.
  EXPECT_TRUE(checkBox->isHidden());

  // Shown as it was laid out beforehand: not centred, not resized.
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(modal, dialog);
    EXPECT_EQ(modal->size(), QSize(250, 150));
    EXPECT_EQ(modal->pos(), position);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("cancelPushButton")));
  });
  // Clicking the cancel button ends exec with Rejected.
  EXPECT_EQ(dialog->exec(), QDialog::Rejected);
  EXPECT_EQ(driver.PendingSteps(), 0);
}

// The base handler has no rendering info; its default widget is placed inside the Settings frame
// when Run is called, and afterwards the same pointer is returned.
TEST(ApplicationGuiHandler, ShowsAnEmptyFrameEditsNoOptionsAndKeepsWhatItMade) {
  CTavrinApplicationGuiHandler handler(u"Tavrin", u"BaseHandlerTest", u"Obj");
  EXPECT_EQ(handler.GetRenderingInfo(), nullptr);
  QWidget* widget = handler.GetWidget();
  ASSERT_NE(qobject_cast<TavrinApplicationGuiHandlerDefaultWidget*>(widget), nullptr);
  EXPECT_EQ(widget->windowTitle(), QStringLiteral("TavrinApplicationGuiHandlerDefaultWidget"));
  EXPECT_EQ(widget->parent(), nullptr);

  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Settings"));
    EXPECT_TRUE(modal->isAncestorOf(widget));
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("okPushButton")));
  });
  handler.Run();
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(handler.GetWidget(), widget);
  // Even after Ok, the base handler leaves no key in its store.
  EXPECT_TRUE(QSettings(kOrganisation, QStringLiteral("BaseHandlerTest")).allKeys().isEmpty());

  // A handler whose widget never went into a dialog frees it all the same (the leak checker sees it).
  CTavrinObjGuiHandler unused(u"Tavrin", u"BaseHandlerTest", u"Obj", true);
  // The widget is only created and fetched here; this handler is never run.
  EXPECT_NE(unused.GetWidget(), nullptr);
}

// The plug-ins' mode "2": the converter's own hides the single-object check box; the stored
// options go under its name.
TEST(SketchupIntoMayaPlugin, ModeTwoShowsTheOptionsWithoutTheCheckBoxAndStoresThemUnderItsName) {
  // The options are seeded under the name the plug-in stores them under, with the flag set to true
  // so the test can see it survive while the check box is hidden.
  Store(QStringLiteral("Halvenmoor"), {3.25, true});
  CTavrinPluginSketchupIntoMaya plugin;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    auto* spinBox = Child<QDoubleSpinBox>(modal, "doubleSpinBox");
    auto* checkBox = Child<QCheckBox>(modal, "singleObjectCheckBox");
    if (spinBox == nullptr || checkBox == nullptr) return Testing::ForceClose(modal);
    EXPECT_EQ(spinBox->value(), 3.25);
    EXPECT_TRUE(checkBox->isHidden());
    spinBox->setValue(4.5);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("Ok")));
  });
  // Run takes char*, so the arguments live in writable std::string buffers; mode "2" is passed
  // with no file arguments.
  std::string program = "skpconvert", mode = "2";
  char* argv[] = {program.data(), mode.data()};
  EXPECT_EQ(plugin.Run(2, argv, CTavrinString()), 0);
  EXPECT_EQ(driver.PendingSteps(), 0);
  // The typed scale is stored, and the flag keeps its seeded value even though the hidden box was
  // never touched.
  EXPECT_EQ(ReadStore(QStringLiteral("Halvenmoor")), (Stored{4.5, true}));
  QSettings(kOrganisation, QStringLiteral("Halvenmoor")).clear();
}

// GetSettingsDialog shows the options with the check box visible, the step answers Ok, and the
// test expects null as the result.
TEST(SketchupPlugin, ModeTwoShowsTheCheckBox) {
  CTavrinPluginSketchup plugin;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    auto* checkBox = Child<QCheckBox>(modal, "singleObjectCheckBox");
    // Child has already recorded a missing box; Ok is clicked in any case so the dialog closes.
    if (checkBox != nullptr) {
      EXPECT_TRUE(checkBox->isVisible());
    }
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("Ok")));
  });
  EXPECT_EQ(plugin.GetSettingsDialog(), nullptr);
  EXPECT_EQ(driver.PendingSteps(), 0);
}

struct RenderingInfoCase {
  const char* name;
  StoredOptions stored;
  double scale;
  bool single;
};

// When only the flag is stored, the scale falls back to the default 1.0 while the flag is loaded.
const RenderingInfoCase kRenderingInfos[] = {
    {"FirstRunGivesTheDefaults", {}, 1.0, false},
    {"StoredOptionsAreLoaded", {2.5, true}, 2.5, true},
    {"OnlyTheStoredKeyChanges", {std::nullopt, true}, 1.0, true},
};

class PluginRenderingInfo : public ::testing::TestWithParam<RenderingInfoCase> {};

// The seeded store must come through CreateRenderingInfo as an OBJ rendering info carrying the
// stored scale and flag.
TEST_P(PluginRenderingInfo, IsTheObjOptionsFromTheStore) {
  const RenderingInfoCase& c = GetParam();
  Store(QStringLiteral("Halvenmoor"), c.stored);
  CTavrinPluginSketchupIntoMaya plugin;
  // Kept for the rest of the process: the caller does not free it.
  auto* info = dynamic_cast<CTavrinObjRenderingInfo*>(plugin.CreateRenderingInfo());
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->GetScale(), c.scale);
  EXPECT_EQ(info->GetExportAsSingleObject(), c.single);
  EXPECT_NE(plugin.CreateRenderingInfo(), info);  // a new one each time
  QSettings(kOrganisation, QStringLiteral("Halvenmoor")).clear();
}

INSTANTIATE_TEST_SUITE_P(App, PluginRenderingInfo, ::testing::ValuesIn(kRenderingInfos),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
