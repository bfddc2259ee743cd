// The plug-in base's own conversion: import, normalise, export, with a save dialog when the command
// line names no output file.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QTemporaryDir>
#include <optional>
#include <string>
#include <vector>

#include "app/plugin.h"
#include "exchange/obj_rendering_info.h"
#include "model/core/document.h"
#include "model/scene/object_3d.h"
#include "tests/support/case_name.h"
#include "tests/support/command_line.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/document_checks.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

using Testing::AnswerFileDialog;
using Testing::DescribeModal;
using Testing::TestDialogDriver;

// Imports a document holding one object without a parent (or nothing, on request) and records
// every call the base flow makes.
class RecordingPlugin : public CTavrinPlugin {
 public:
  struct Export {
    CTavrinDocument* document;
    std::u16string path;
    CTavrinRenderingInfo* info;
    bool normalised;
  };

  // Records the path before checking importSucceeds, so a failed import still shows which path it
  // was given; on success it creates a document and one object in it, and keeps both so the test
  // can inspect them after Run.
  CTavrinDocument* ImportFile(CTavrinString path) override {
    imported.push_back(path.Wide());
    if (!importSucceeds) return nullptr;
    document = CTavrinDocument::CreateDocument(true);
    object = CTavrin3DObject::Create(document);
    return document;
  }
  // Captures IsNormalised() at the moment of the call, which is how the test proves normalisation
  // happened before the export and not after it; the result is simply exportSucceeds.
  bool ExportScene(CTavrinDocument* exported, CTavrinString path, CTavrinRenderingInfo* info) override {
    exports.push_back({exported, path.Wide(), info, exported->IsNormalised()});
    return exportSucceeds;
  }
  void StringHook(QString) override {}
  // Expected only after a successful export; the test expects the flag to be true only when the
  // mode argument is "1".
  void OnFileProcessed(CTavrinString path, bool flag) override { processed.push_back({path.Wide(), flag}); }
  // Hands out whatever info holds, which is null unless the case asks for options, so the export's
  // info shows which object Run passed along.
  CTavrinRenderingInfo* CreateRenderingInfo() override { return info; }

  bool importSucceeds = true;
  bool exportSucceeds = true;
  CTavrinRenderingInfo* info = nullptr;
  CTavrinDocument* document = nullptr;
  CTavrin3DObject* object = nullptr;
  std::vector<std::u16string> imported;
  std::vector<Export> exports;
  std::vector<std::pair<std::u16string, bool>> processed;
};

// kNotShown queues no driver step; kChoose answers the save dialog with the chosen file; kCancel
// rejects it.
enum class SaveDialog { kNotShown, kChoose, kCancel };

// The name has a space and escaped non-ASCII characters, and it is joined to a temporary folder;
// in ConversionCase::exported it also marks the cases where the chosen file is expected.
constexpr char16_t kChosenName[] = u"Ausgabe \u6a21\u578b.fbx";

struct ConversionCase {
  const char* name;
  std::vector<std::string> arguments;
  SaveDialog dialog;
  bool importSucceeds;
  bool withOptions;
  int exitCode;
  std::optional<std::u16string> imported;  // the path ImportFile was given, if it was called
  std::optional<std::u16string> exported;  // the export's path, if it ran; kChosenName for the chosen file
};

// argv[1] is the mode, argv[2] the input and argv[3] the output; a missing or empty output brings
// up the save dialog, so {"prog", "0"} imports the path "" and still asks, while cancelling
// returns -1 before any import.
const ConversionCase kConversions[] = {
    {"OutputOnTheCommandLineShowsNoDialog", {"prog", "0", "in.dat", "out.fbx"}, SaveDialog::kNotShown, true, true, 0,
     u"in.dat", u"out.fbx"},
    {"ModeOneConvertsAlike", {"prog", "1", "in.dat", "out.fbx"}, SaveDialog::kNotShown, true, true, 0, u"in.dat",
     u"out.fbx"},
    {"NonAsciiArgumentsArriveWhole", {"prog", "0", "Mod\u00e8le.dat", "\u51fa\u529b.fbx"}, SaveDialog::kNotShown, true,
     true, 0, u"Mod\u00e8le.dat", u"\u51fa\u529b.fbx"},
    {"WithoutAnOutputTheSaveDialogAsks", {"prog", "0", "in.dat"}, SaveDialog::kChoose, true, true, 0, u"in.dat",
     kChosenName},
    {"EmptyOutputArgumentAsksAlike", {"prog", "0", "in.dat", ""}, SaveDialog::kChoose, true, true, 0, u"in.dat",
     kChosenName},
    {"ModeAloneImportsAnEmptyPath", {"prog", "0"}, SaveDialog::kChoose, true, true, 0, u"", kChosenName},
    {"CancelledSaveDialogConvertsNothing", {"prog", "0", "in.dat"}, SaveDialog::kCancel, true, true, -1, {}, {}},
    {"FailedImportExportsNothing", {"prog", "0", "in.dat", "out.fbx"}, SaveDialog::kNotShown, false, true, -1, u"in.dat",
     {}},
    {"WithoutOptionsExportsWithNone", {"prog", "0", "in.dat", "out.fbx"}, SaveDialog::kNotShown, true, false, 0,
     u"in.dat", u"out.fbx"},
};

class GenericConversion : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(GenericConversion, ImportsNormalisesAndExports) {
  const ConversionCase& c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  // The answer to the dialog is a full path in a folder that exists, so the dialog can accept it.
  const QString chosen = folder.filePath(QString::fromUtf16(kChosenName));
  const QString filter = QStringLiteral(u"Modelle (*.fbx)");

  RecordingPlugin plugin;
  plugin.importSucceeds = c.importSucceeds;
  CTavrinObjRenderingInfo options;
  if (c.withOptions) plugin.info = &options;
  TestDialogDriver driver;
  if (c.dialog != SaveDialog::kNotShown) {
    driver.Then([&](QWidget* modal) {
      EXPECT_EQ(DescribeModal(modal), QStringLiteral(u"QFileDialog\tExport File\tModelle (*.fbx)"));
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      // A modal of another type is closed by force so Run does not block; the EXPECT above has
      // already recorded the failure.
      if (dialog == nullptr) return Testing::ForceClose(modal);
      EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
      if (c.dialog == SaveDialog::kChoose) {
        EXPECT_TRUE(AnswerFileDialog(modal, chosen));
      } else {
        dialog->reject();
      }
    });
  }
  Testing::CommandLine command(c.arguments);
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString(filter.toStdU16String())), c.exitCode);
  // Zero pending steps proves the queued dialog step ran, which means the save dialog really
  // appeared.
  EXPECT_EQ(driver.PendingSteps(), 0);

  // Compares against a one-element vector or an empty one, so it also catches an import that
  // happens more than once.
  EXPECT_EQ(plugin.imported, c.imported ? std::vector<std::u16string>{*c.imported} : std::vector<std::u16string>{});
  if (!c.exported) {
    EXPECT_TRUE(plugin.exports.empty());
    EXPECT_TRUE(plugin.processed.empty());
    return;
  }
  // Turns the kChosenName marker into the full path inside the temporary folder, because that is
  // what the dialog returned.
  const std::u16string output = *c.exported == kChosenName ? chosen.toStdU16String() : *c.exported;
  ASSERT_EQ(plugin.exports.size(), 1u);
  const RecordingPlugin::Export& exported = plugin.exports[0];
  // The export must receive the same document that ImportFile returned, not a copy.
  EXPECT_EQ(exported.document, plugin.document);
  EXPECT_EQ(exported.path, output);
  EXPECT_EQ(exported.info, c.withOptions ? &options : nullptr);
  // Normalised before the export: the object without a parent went below a new part.
  EXPECT_TRUE(exported.normalised);
  ASSERT_NE(plugin.object->GetParent(false), nullptr);
  EXPECT_EQ(plugin.object->GetParent(false)->GetKind(), CTavrinSceneNode::kPart);
  EXPECT_TRUE(Testing::DocumentIsConsistent(plugin.document));
  // For example, {"prog", "1", "in.dat", "out.fbx"} expects the pair {u"out.fbx", true}.
  const bool modeOne = c.arguments[1] == "1";
  EXPECT_EQ(plugin.processed, (std::vector<std::pair<std::u16string, bool>>{{output, modeOne}}));
}

// The export runs once and fails, Run returns -1, and OnFileProcessed is never called for the
// output.
TEST(GenericConversionFailure, FailedExportConvertsNothing) {
  RecordingPlugin plugin;
  plugin.exportSucceeds = false;
  Testing::CommandLine command({"prog", "0", "in.dat", "out.fbx"});
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), -1);
  EXPECT_EQ(plugin.exports.size(), 1u);
  EXPECT_TRUE(plugin.processed.empty());
}

// CaseName gives each instantiated case its own name.
INSTANTIATE_TEST_SUITE_P(CommandLines, GenericConversion, ::testing::ValuesIn(kConversions),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
