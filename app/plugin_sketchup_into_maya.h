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
};

}  // namespace Tavrin
