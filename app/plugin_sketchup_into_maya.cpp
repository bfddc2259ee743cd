#include "app/plugin_sketchup_into_maya.h"

#include <QMessageBox>

#include "app/qstring_conversion.h"

#include "exchange/fbx/fbx_writer.h"
#include "exchange/obj/obj_reader.h"
#include "model/geometry/array_sharing.h"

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

bool CTavrinPluginSketchupIntoMaya::ExportScene(CTavrinDocument* document, CTavrinString path,
                                                CTavrinRenderingInfo* info) {
  CTavrinString objPath = path;
  objPath.ReplaceExtension(u"obj");
  // A failed OBJ export stops here: an OBJ file of an earlier run must not be converted instead.
  CTavrinDocument* reloaded = ExportAndReloadObj(document, objPath, info);
  if (reloaded == nullptr) return false;
  ShareOsgArrays(reloaded);
  if (!ExportFbx(reloaded, path)) return false;
  QMessageBox::information(nullptr, QStringLiteral("Importing SketchUp file"),
                           QStringLiteral("Importing SketchUp file completed"), QMessageBox::Ok);
  return true;
}

bool CTavrinPluginSketchupIntoMaya::ExportFbx(CTavrinDocument* document, CTavrinString path) {
  CTavrinFBXWriter writer;
  if (!writer.Write(document, path, nullptr, 0)) {
    ReportUnwrittenFile(path, writer.GetLastError());
    return false;
  }
  return true;
}

CTavrinDocument* CTavrinPluginSketchupIntoMaya::ExportAndReloadObj(CTavrinDocument* document, CTavrinString objPath,
                                                                   CTavrinRenderingInfo* info) {
  if (!CTavrinPluginSketchup::ExportScene(document, objPath, info)) return nullptr;
  return ReadBackObj(objPath);
}

CTavrinDocument* CTavrinPluginSketchupIntoMaya::ReadBackObj(const CTavrinString& objPath) {
  // Another run may write the same paths between this run's export and its read-back: only the
  // files this run wrote are read.
  CTavrinObjReader reader;
  CTavrinDocument* reloaded = reader.ReadWrittenFiles(objPath, writtenObjFile_, writtenMtlFile_);
  if (reloaded == nullptr) {
    ReportExportFailure(QStringLiteral("The file \"%1\" cannot be read back").arg(ToQString(reader.GetFailedPath())),
                        reader.GetLastError());
  }
  return reloaded;
}

}  // namespace Tavrin
