#pragma once
// CTavrinPluginSketchupIntoMaya: the converter's plug-in, "Halvenmoor", which carries the SketchUp
// conversion on to an FBX file for Maya.

#include "app/plugin_sketchup.h"

namespace Tavrin {

class CTavrinPluginSketchupIntoMaya : public CTavrinPluginSketchup {
 public:
  // Named "Halvenmoor" (also the application name of its stored options); does not rotate on the
  // OBJ export.
  CTavrinPluginSketchupIntoMaya();

  // Runs the OBJ options dialog with the single-object check box hidden (the stored value is kept);
  // answers null.
  QDialog* GetSettingsDialog() override;
  // The conversion after the import: the OBJ export to `path` with the extension "obj", its
  // read-back into a second document, the array-sharing pass on it, the FBX export to `path`, then
  // the completion box. Stops at the first file that cannot be written (reported by a warning box)
  // and answers false; the completion box is shown only when every file was written.
  bool ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) override;
  // Writes the FBX file; a failure is reported in a warning box and answers false.
  virtual bool ExportFbx(CTavrinDocument* document, CTavrinString path);

  // The OBJ export of CTavrinPluginSketchup to `objPath`, then ReadBackObj. Null when the OBJ export
  // failed (already reported). Both documents stay in the registry until the process ends.
  CTavrinDocument* ExportAndReloadObj(CTavrinDocument* document, CTavrinString objPath, CTavrinRenderingInfo* info);
  // Reads the OBJ file at `objPath` and its library into a new document, when they are still the
  // files the last OBJ export wrote (CTavrinObjReader::ReadWrittenFiles); another program's files
  // put there since are not read: null, reported in the warning box ("The file ... cannot be read
  // back: ...") and error_log.txt.
  CTavrinDocument* ReadBackObj(const CTavrinString& objPath);
};

}  // namespace Tavrin
