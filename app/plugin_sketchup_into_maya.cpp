#include "app/plugin_sketchup_into_maya.h"

namespace Tavrin {

CTavrinPluginSketchupIntoMaya::CTavrinPluginSketchupIntoMaya() {
  SetName(u"Halvenmoor");
  rotateOnObjExport_ = false;
  SetUrl(u"https://www.tavrin3d.com/halvenmoor/");
}

QDialog* CTavrinPluginSketchupIntoMaya::GetSettingsDialog() {
  RunObjSettingsDialog(false);
  return nullptr;
}

}  // namespace Tavrin
