/*
 * Dispatches on the mode in argv[1]: "0" and "1" convert a file, "2" shows the settings dialog,
 * "4" shows the About box, and any other mode does nothing and returns 0. A conversion runs
 * ProcessFile, which picks the output path, imports, normalises the scene graph and exports, then
 * hands the path to OnFileProcessed.
 */
#include "app/plugin.h"

#include <QDialog>
#include <QFileDialog>
#include <string_view>
#include <utility>

#include "app/plugin_about_dlg.h"
#include "app/process_lifetime.h"
#include "app/qstring_conversion.h"
#include "model/core/document.h"

namespace Tavrin {

CTavrinPluginAboutDlg* CTavrinPlugin::GetAboutDialog() {
  if (aboutDialog_ == nullptr) {
    aboutDialog_ = new CTavrinPluginAboutDlg(nullptr);
    // The dialog has no parent and is handed to KeepForProcessLifetime, so it outlives the
    // plug-in.
    KeepForProcessLifetime(aboutDialog_);
  }
  return aboutDialog_;
}

QDialog* CTavrinPlugin::GetSettingsDialog() { return nullptr; }

int CTavrinPlugin::Run(int argc, char** argv, CTavrinString filter) {
  if (argc < 2) return -1;
  // Only the whole argument counts: "00" or "0 " is no mode.
  const std::string_view mode = argv[1];
  if (mode == "0" || mode == "1") {
    CTavrinString path = ProcessFile(argc, argv, filter);
    if (path.IsEmpty()) return -1;
    // Handed on, not copied: once the files are in place, nothing here needs memory.
    OnFileProcessed(std::move(path), mode == "1");
    return 0;
  }
  if (mode == "2") {
    if (QDialog* dialog = GetSettingsDialog()) {
      // A cancelled dialog calls no hook.
      if (dialog->exec() == QDialog::Accepted) OnSettingsAccepted();
    }
    return 0;
  }
  if (mode == "4") {
    GetAboutDialog()->exec();
    return 0;
  }
  return 0;
}

CTavrinString CTavrinPlugin::ProcessFile(int argc, char** argv, CTavrinString filter) {
  if (argc < 2) return CTavrinString();
  // For "prog 0 in.skp", argc is 3: the input is in.skp and the output path is empty, so the save
  // dialog asks for one.
  const CTavrinString inputPath = argc > 2 ? CTavrinString(argv[2]) : CTavrinString();
  CTavrinString outputPath = argc > 3 ? CTavrinString(argv[3]) : CTavrinString();
  if (outputPath.IsEmpty()) {
    const QString chosen = QFileDialog::getSaveFileName(nullptr, QStringLiteral("Export File"), QString(), ToQString(filter));
    if (!chosen.isEmpty()) outputPath = FromQString(chosen);
  }
  if (outputPath.IsEmpty()) return CTavrinString();

  // The document stays in the registry until the process ends; what went wrong is the importer's
  // to report.
  CTavrinDocument* document = ImportFile(inputPath);
  if (document == nullptr) return CTavrinString();
  // The scene graph is normalised only after the import succeeds, and before the export reads it.
  document->NormalizeSceneGraph();
  if (!ExportScene(document, outputPath, CreateRenderingInfo())) return CTavrinString();
  return outputPath;
}

void CTavrinPlugin::OnFileProcessed(CTavrinString, bool) {}

CTavrinRenderingInfo* CTavrinPlugin::CreateRenderingInfo() { return nullptr; }

void CTavrinPlugin::OnSettingsAccepted() {}

CTavrinString CTavrinPlugin::GetName() { return name_; }

void CTavrinPlugin::SetName(CTavrinString name) { name_ = std::move(name); }

CTavrinString CTavrinPlugin::GetUrl() { return url_; }

void CTavrinPlugin::SetUrl(CTavrinString url) { url_ = std::move(url); }

}  // namespace Tavrin
