#include "app/plugin_sketchup.h"

#include <QFileDialog>
#include <QMessageBox>

#include "app/obj_gui_handler.h"
#include "app/process_lifetime.h"
#include "app/qstring_conversion.h"
#include "app/settings.h"
#include "exchange/obj_rendering_info.h"
#include "exchange/sketchup/sketchup_reader.h"

namespace Tavrin {

CTavrinDocument* CTavrinPluginSketchup::ImportFile(CTavrinString path) {
  CTavrinSketchUpReader reader;
  reader.SetTemporaryFolder(CTavrinSketchUpReader::TempFolderPath());
  return reader.Read(path);
}

// Nothing is written yet: the OBJ export needs the writers.
void CTavrinPluginSketchup::ExportScene(CTavrinDocument*, CTavrinString, CTavrinRenderingInfo*) {}

QDialog* CTavrinPluginSketchup::GetSettingsDialog() {
  RunObjSettingsDialog(true);
  return nullptr;
}

void CTavrinPluginSketchup::StringHook(QString) {}

CTavrinString CTavrinPluginSketchup::ProcessFile(int argc, char** argv, CTavrinString) {
  if (argc != 3) return CTavrinString();
  const CTavrinString outputPath(argv[2]);
  // The intermediate files are named after the output path: an empty one would put hidden ".obj"
  // and ".mtl" files into the current folder.
  if (outputPath.IsEmpty()) return CTavrinString();

  const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import Google Sketchup File"),
                                                      QString(), QStringLiteral("Google Sketchup File ( *.skp )"));
  if (chosen.isEmpty()) return CTavrinString();

  CTavrinDocument* document = ImportFile(FromQString(chosen));
  if (document == nullptr) {
    QMessageBox::warning(nullptr, QStringLiteral("Import Faild"), QStringLiteral("The selected file cannot be imported."),
                         QMessageBox::Ok, QMessageBox::NoButton);
    return CTavrinString();
  }
  CTavrinRenderingInfo* info = CreateRenderingInfo();
  ExportScene(document, outputPath, info);
  return outputPath;
}

CTavrinRenderingInfo* CTavrinPluginSketchup::CreateRenderingInfo() {
  auto* info = new CTavrinObjRenderingInfo;
  KeepForProcessLifetime(info);
  const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(GetName());
  LoadMembersFromSettings(info, location.organisation, location.application, location.group);
  return info;
}

void CTavrinPluginSketchup::RunObjSettingsDialog(bool showSingleObject) {
  const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(GetName());
  CTavrinObjGuiHandler handler(location.organisation, location.application, location.group, showSingleObject);
  handler.Run();
}

}  // namespace Tavrin
