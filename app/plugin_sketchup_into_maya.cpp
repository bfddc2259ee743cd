#include "app/plugin_sketchup_into_maya.h"

#include <QMessageBox>
#include <new>
#include <string>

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
  bool written = false;
  // Running out of memory between the steps, which report their own failures, fails the output.
  try {
    written = WriteFiles(document, path, info);
  } catch (const std::bad_alloc&) {
    ReportUnwrittenFile(path, kOutOfMemory);
  }
  if (!written) return false;
  // Every file is in place, and nothing from here on fails the conversion: the images their
  // materials name stay, and the box is not inside the catch above.
  KeepImportedImages();
  ShowCompletion();
  return true;
}

bool CTavrinPluginSketchupIntoMaya::WriteFiles(CTavrinDocument* document, const CTavrinString& path,
                                               CTavrinRenderingInfo* info) {
  const CTavrinString objPath = IntermediateObjPath(path);
  // A failed OBJ export stops here: an OBJ file of an earlier run must not be converted instead.
  CTavrinDocument* reloaded = ExportAndReloadObj(document, objPath, info);
  if (reloaded == nullptr) return false;
  // The sharing prepares the read-back for the FBX file: running out of memory there fails that file.
  ShareOsgArrays(reloaded);
  return ExportFbx(reloaded, path);
}

void CTavrinPluginSketchupIntoMaya::ShowCompletion() {
  QMessageBox::information(nullptr, QStringLiteral("Importing SketchUp file"),
                           QStringLiteral("Importing SketchUp file completed"), QMessageBox::Ok);
}

bool CTavrinPluginSketchupIntoMaya::ExportFbx(CTavrinDocument* document, CTavrinString path) {
  std::string reason;
  try {
    CTavrinFBXWriter writer;
    if (writer.Write(document, path, nullptr, 0)) return true;
    reason = writer.GetLastError();
  } catch (const std::bad_alloc&) {
    reason = kOutOfMemory;
  }
  ReportUnwrittenFile(path, reason);
  return false;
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
  // CTavrinObjReader says when memory ran out, with what it had read gone again.
  if (reloaded == nullptr) {
    ReportExportFailure(QStringLiteral("The file \"%1\" cannot be read back").arg(ToQString(reader.GetFailedPath())),
                        reader.GetLastError());
  }
  return reloaded;
}

}  // namespace Tavrin
