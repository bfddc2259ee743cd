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
  // and answers false; running out of memory in any of those steps is reported as that output's
  // failed write. Once every file is in place the answer is true: the import's images are kept and
  // the completion box is shown, and running out of memory there fails nothing (see ShowCompletion).
  bool ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) override;
  // The box "Importing SketchUp file completed". Running out of memory in it is caught nowhere: Qt
  // cannot go on after a dialog that threw, so the program ends as an uncaught std::bad_alloc ends
  // it (std::terminate), with every file in place and no failure claimed.
  virtual void ShowCompletion();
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

 private:
  // The OBJ export, its read-back, the sharing and the FBX export; false at the first failure, which
  // is reported. May throw std::bad_alloc between the steps.
  bool WriteFiles(CTavrinDocument* document, const CTavrinString& path, CTavrinRenderingInfo* info);
};

}  // namespace Tavrin
