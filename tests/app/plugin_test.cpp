/*
 * Drives the plugin's Run end to end with a TestDialogDriver that answers each modal window as it
 * opens, one registered Then step per window, in the order given. PendingSteps() returning 0
 * afterwards shows that every expected window did appear. One test records the import path through
 * an override, one checks that the about box is a single object reused across runs, and one checks
 * the plugin's name and address.
 */
#include "app/plugin_sketchup_into_maya.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <vector>

#include "app/plugin_about_dlg.h"
#include "tests/app/modal_descriptions.h"
#include "tests/support/command_line.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

using Testing::AnswerFileDialog;
using Testing::ClickButton;
using Testing::DescribeModal;
using Testing::PressKey;
using Testing::TestDialogDriver;

// Imports nothing, but keeps the path it was asked to import.
class RecordingPlugin : public CTavrinPluginSketchupIntoMaya {
 public:
  // Returning no document is what makes Run show the import warning and return -1 in the test
  // below.
  CTavrinDocument* ImportFile(CTavrinString path) override {
    imported.push_back(path);
    return nullptr;
  }
  std::vector<CTavrinString> imported;
};

TEST(SketchupIntoMayaPlugin, ImportsTheChosenFileUnderItsExactNameAndReportsTheFailure) {
  QTemporaryDir folder;
  // Latin-1, CJK and a character that needs a surrogate pair, so any lossy step between the dialog
  // and ImportFile changes the recorded path.
  const QString chosen = folder.filePath(QStringLiteral(u"Mod\u00e8le \u6a21\u578b \U0001F3E0.skp"));
  QFile file(chosen);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.close();

  RecordingPlugin plugin;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(DescribeModal(modal), Testing::kOpenFileDialog);
    EXPECT_TRUE(AnswerFileDialog(modal, chosen));
  });
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(DescribeModal(modal), Testing::kImportWarning);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
  });
  Testing::CommandLine command({"skpconvert", "0", "out.fbx"});
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), -1);
  EXPECT_EQ(driver.PendingSteps(), 0);
  ASSERT_EQ(plugin.imported.size(), 1u);
  // Compared as UTF-16 code units, not as displayed text.
  EXPECT_EQ(plugin.imported[0].Wide(), chosen.toStdU16String());
}

TEST(SketchupIntoMayaPlugin, ShowsTheSameAboutBoxOnEveryRun) {
  CTavrinPluginSketchupIntoMaya plugin;
  std::vector<QWidget*> shown;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    shown.push_back(modal);
    // One run closes the box by its button and the other by Escape, and the same dialog object
    // must come up both times.
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK_pushButton")));
  });
  driver.Then([&](QWidget* modal) {
    shown.push_back(modal);
    EXPECT_TRUE(PressKey(modal, QStringLiteral("Escape")));
  });
  Testing::CommandLine command({"skpconvert", "4"});
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), 0);
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), 0);
  EXPECT_EQ(driver.PendingSteps(), 0);

  CTavrinPluginAboutDlg* about = plugin.GetAboutDialog();
  EXPECT_EQ(plugin.GetAboutDialog(), about);
  EXPECT_EQ(about->parent(), nullptr);
  EXPECT_EQ(shown, (std::vector<QWidget*>{about, about}));
}

TEST(SketchupIntoMayaPlugin, IsHalvenmoorWithAHomePage) {
  CTavrinPluginSketchupIntoMaya plugin;
  // The name is also the application under which its options are stored.
  EXPECT_EQ(plugin.GetName().Wide(), u"Halvenmoor");
  EXPECT_TRUE(plugin.GetUrl().Wide().starts_with(u"https://"));
}

}  // namespace
}  // namespace Tavrin
