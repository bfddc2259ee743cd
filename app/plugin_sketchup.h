#pragma once
// CTavrinPluginSketchup: the plug-in that converts a SketchUp file chosen by the user.

#include "app/plugin.h"

namespace Tavrin {

// Serves the command line <program> <mode> <output path>: asks for the SketchUp file in an open-file
// dialog, imports it and exports the result to the output path.
class CTavrinPluginSketchup : public CTavrinPlugin {
 public:
  CTavrinPluginSketchup() = default;

  // Reads the SketchUp file with its texture images in the temporary folder (TAVRIN_TEMP_DIR, else
  // the system's): the new document, or null when the import failed (error_log.txt says why).
  CTavrinDocument* ImportFile(CTavrinString path) override;
  void ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) override;
  // Runs the OBJ options dialog with the single-object check box shown; answers null, so nothing
  // further is shown.
  QDialog* GetSettingsDialog() override;
  void StringHook(QString text) override;
  // Empty (exit code -1, nothing written) for a wrong argument count, an empty output path, a
  // cancelled dialog or a failed import; a failed import is reported in a warning box first.
  CTavrinString ProcessFile(int argc, char** argv, CTavrinString filter) override;
  // New OBJ export options loaded from the settings store (organisation "Tavrin", application the
  // plug-in's name, group "Obj"). They live until the process ends; the caller does not free them.
  CTavrinRenderingInfo* CreateRenderingInfo() override;

 protected:
  // Loads the OBJ options into the options dialog, shows it modally and stores them when accepted.
  void RunObjSettingsDialog(bool showSingleObject);
};

}  // namespace Tavrin
