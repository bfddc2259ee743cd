#pragma once
// CTavrinPlugin: the converter's plug-in base and its command-line dispatcher.

#include <QString>

#include "model/core/forward.h"
#include "model/core/string.h"

class CTavrinPluginAboutDlg;
class QDialog;

namespace Tavrin {

class CTavrinRenderingInfo;

// The plug-in base. `Run` reads the mode from the command line and dispatches to a conversion, the
// options dialog or the About box; every window it shows is modal.
//
// Behavior and limitations:
// - Objects are destroyed as their concrete type: the destructor is not virtual.
// - The About dialog, once made, lives until the process ends; destroying the plug-in leaves it.
class CTavrinPlugin {
 public:
  CTavrinPlugin() = default;
  CTavrinPlugin(const CTavrinPlugin&) = delete;
  CTavrinPlugin& operator=(const CTavrinPlugin&) = delete;
  ~CTavrinPlugin() = default;

  // Reads the input file into a new document; null on failure.
  virtual CTavrinDocument* ImportFile(CTavrinString path) = 0;
  // Writes the document to `path` with the export options `info` (which may be null); false when
  // something could not be written, after the user has been told which file.
  virtual bool ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) = 0;
  // Made on the first call without a parent window; every later call answers the same dialog.
  virtual CTavrinPluginAboutDlg* GetAboutDialog();
  // A dialog that `Run` shows for mode "2", or null when there is nothing more to show.
  virtual QDialog* GetSettingsDialog();
  virtual void StringHook(QString text) = 0;
  // The exit code: -1 when no mode is given or a conversion mode converted nothing, else 0.
  virtual int Run(int argc, char** argv, CTavrinString filter);
  // The output path of the conversion, or an empty text when nothing was converted. Serves the
  // command line <program> <mode> [<input path> [<output path>]]: without an output path it asks for
  // one in a save dialog ("Export File", `filter` as its file-type filter); then imports the input,
  // normalises the document's scene graph and exports it with CreateRenderingInfo's options. Empty
  // when the dialog is cancelled, the import answers null or the export fails.
  virtual CTavrinString ProcessFile(int argc, char** argv, CTavrinString filter);
  virtual void OnFileProcessed(CTavrinString path, bool flag);
  // The caller does not free the answer; null when the plug-in has no export options.
  virtual CTavrinRenderingInfo* CreateRenderingInfo();
  virtual void OnSettingsAccepted();
  virtual CTavrinString GetName();
  virtual void SetName(CTavrinString name);
  virtual CTavrinString GetUrl();
  virtual void SetUrl(CTavrinString url);

 protected:
  CTavrinString name_;  // also the application name of the plug-in's stored options
  CTavrinString url_;
  CTavrinPluginAboutDlg* aboutDialog_ = nullptr;
  bool rotateOnObjExport_ = true;  // the OBJ export turns the scene by -90 degrees about X
};

}  // namespace Tavrin
