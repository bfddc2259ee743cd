#pragma once
// CTavrinPluginSketchup: the plug-in that converts a SketchUp file chosen by the user.

#include <memory>
#include <string>

#include "app/plugin.h"
#include "platform/file_probe.h"
#include "platform/private_folder.h"

namespace Tavrin {

class CTavrinObjRenderingInfo;

// Serves the command line <program> <mode> <output path>: asks for the SketchUp file in an open-file
// dialog, imports it and exports the result to the output path.
class CTavrinPluginSketchup : public CTavrinPlugin {
 public:
  CTavrinPluginSketchup() = default;

  // Reads the SketchUp file with its texture images in TAVRIN_TEMP_DIR, else in a new private folder
  // in the system's temporary folder (CTavrinSketchUpReader::SetTemporaryFolderFromEnvironment): the
  // new document, or null when the import failed (error_log.txt says why). A private folder goes
  // again when the conversion fails after the import or is ended by SIGINT, SIGTERM or SIGHUP; it
  // stays once every file was written, since those files name the images in it.
  CTavrinDocument* ImportFile(CTavrinString path) override;
  // The OBJ export: writes the document to `path` with its MTL library beside it, centred on the
  // centre of its bounding box without the cameras' markers (with them when nothing else has a
  // place in it), turned by -90 degrees about X when the plug-in rotates on the OBJ
  // export, then scaled by the options' "scale"; group lines unless "exportAsSingleObject". Options
  // of another kind, or none, export with the defaults. The placement is a new transform that stays
  // in the document. A scale that is not a positive finite number writes nothing; it and a file that
  // cannot be written are reported in one warning box, whose text also rewrites "error_log.txt" in the
  // current folder, and answer false.
  bool ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) override;
  // Runs the OBJ options dialog with the single-object check box shown; answers null, so nothing
  // further is shown.
  QDialog* GetSettingsDialog() override;
  void StringHook(QString text) override;
  // The intermediate OBJ file of a conversion to `output`: the output itself when its extension is
  // "obj" in any case (as the user typed it), else the output with the extension "obj".
  static CTavrinString IntermediateObjPath(const CTavrinString& output);
  // Empty (exit code -1) for a wrong argument count, an output path that names no file (empty, "."
  // or "..", ending in '/', an existing folder) or is not valid UTF-8, a cancelled dialog, a chosen
  // model that a file of the conversion would overwrite (the output, or the OBJ or MTL file named
  // after it), options whose scale the export would refuse (checked before the import, shown as the
  // settings file holds it), a failed import or a failed export; nothing is shown for the first
  // ones, the others are reported in a warning box.
  CTavrinString ProcessFile(int argc, char** argv, CTavrinString filter) override;
  // New OBJ export options loaded from the settings store (organisation "Tavrin", application the
  // plug-in's name, group "Obj"). They live until the process ends; the caller does not free them.
  CTavrinRenderingInfo* CreateRenderingInfo() override;

 protected:
  // Loads the OBJ options into the options dialog, shows it modally and stores them when accepted.
  void RunObjSettingsDialog(bool showSingleObject);
  // The warning box for a file that could not be written, naming it and `reason` (English, without
  // a final full stop; empty when none is known). The same text rewrites "error_log.txt" in the
  // current folder (a link there is followed only as Platform::OpenForWriting allows).
  static void ReportUnwrittenFile(const CTavrinString& path, const std::string& reason);
  // The "Export Failed" box and the log for `text` followed by ": " and `reason` (when not empty).
  static void ReportExportFailure(QString text, const std::string& reason);
  // The reason given for a step that ran out of memory.
  static constexpr const char* kOutOfMemory = "out of memory";

  // The private folder of the last import's images: kept once the files that name them are written,
  // removed with the images when the conversion fails after the import.
  void KeepImportedImages();
  void RemoveImportedImages();

  // The OBJ file and library the last successful OBJ export put in place; unknown after a failed one.
  Platform::FileIdentity writtenObjFile_;
  Platform::FileIdentity writtenMtlFile_;

 private:
  // The OBJ export proper; may throw std::bad_alloc.
  bool WriteObjFiles(CTavrinDocument* document, const CTavrinString& path, const CTavrinObjRenderingInfo& options);

  std::unique_ptr<Platform::PrivateFolder> importedImages_;
};

}  // namespace Tavrin
