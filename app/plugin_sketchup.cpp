#include "app/plugin_sketchup.h"

#include <QFileDialog>
#include <QMessageBox>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <new>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "app/obj_gui_handler.h"
#include "app/process_lifetime.h"
#include "app/qstring_conversion.h"
#include "app/settings.h"
#include "exchange/obj/obj_writer.h"
#include "exchange/obj_rendering_info.h"
#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"
#include "model/core/entity.h"
#include "model/geometry/bounding_box.h"
#include "model/geometry/matrix.h"
#include "model/scene/transform.h"
#include "platform/file_probe.h"
#include "platform/huge_pages.h"
#include "platform/write_path.h"

namespace Tavrin {

namespace {

// Whether `path` can name the output file: its last part is a name, not "." or ".." nor empty (a
// path ending in '/'). The intermediate files are named after it; an empty name would put hidden
// ".obj" and ".mtl" files into a folder.
bool NamesAFile(std::u16string_view path) {
  const size_t slash = path.rfind(u'/');
  const std::u16string_view name = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
  return !name.empty() && name != u"." && name != u"..";
}

// Whether `path` names an existing folder (also through a link): the OBJ and MTL files would be
// written beside it before the output itself failed.
bool NamesAFolder(const CTavrinString& path) {
  std::error_code error;
  return std::filesystem::is_directory(path.ToUtf8(), error);
}

// A scale of zero collapses the model, a negative one turns it inside out, and neither leaves
// normals that can be written.
bool IsUsableScale(double scale) { return std::isfinite(scale) && scale > 0; }

// The "Export Failed" box with `text`; the same text rewrites "error_log.txt" in the current folder,
// as after a failed import (a log it cannot hold is let go).
void ShowExportFailure(const QString& text) {
  Platform::RewriteFile("error_log.txt", text.toStdString());
  QMessageBox::warning(nullptr, QStringLiteral("Export Failed"), text, QMessageBox::Ok, QMessageBox::NoButton);
}

// Reports a scale that the export refuses, shown as `scale`.
void ReportRefusedScale(const QString& scale) {
  ShowExportFailure(QStringLiteral("The scale %1 is not a positive number: nothing was written.").arg(scale));
}

// The files that a conversion to `output` writes: the output itself and the OBJ and MTL files named
// after it (the OBJ file of a name without extension gets ".obj" added).
std::vector<CTavrinString> ConversionOutputs(const CTavrinString& output) {
  std::vector<CTavrinString> files{output};
  const CTavrinString obj = CTavrinPluginSketchup::IntermediateObjPath(output);
  CTavrinString mtl = obj;
  mtl.ReplaceExtension(u"mtl");
  files.push_back(obj);
  files.push_back(mtl);
  if (output.GetExtension().IsEmpty()) files.push_back(output + CTavrinString(u".obj"));
  return files;
}

// The point the OBJ export moves to the origin: the centre of the model's box without the markers
// of its cameras, which the OBJ file does not keep (every import has one camera at least); the box
// with them when nothing else has a place in it.
CTavrin3DVertex ExportCentre(const CTavrinDocument& document) {
  const CTavrinBoundingBox withoutCameras = document.GetBoundingBox(EntityType::kCamera);
  const CTavrin3DVertex& minimum = withoutCameras.GetMinimum();
  const CTavrin3DVertex& maximum = withoutCameras.GetMaximum();
  const bool holdsAPoint = withoutCameras.IsValid() && minimum.X() <= maximum.X() && minimum.Y() <= maximum.Y() &&
                           minimum.Z() <= maximum.Z();
  return holdsAPoint ? withoutCameras.GetCenter() : document.GetBoundingBox(0).GetCenter();
}

}  // namespace

CTavrinDocument* CTavrinPluginSketchup::ImportFile(CTavrinString path) {
  // The import and the export after it make many small allocations: they fill huge pages rather than
  // fault in fresh small pages one at a time. Only from here on, so that the dialogs keep the small
  // footprint they have. The heap's steps are sized from the model file's size.
  Platform::PutHeapOnHugePages(CTavrinSketchUpReader::ExpectedHeapBytes(path));
  CTavrinSketchUpReader reader;
  reader.SetTemporaryFolderFromEnvironment();
  CTavrinDocument* document = reader.Read(path);
  importedImages_ = reader.TakePrivateFolder();
  return document;
}

void CTavrinPluginSketchup::KeepImportedImages() {
  if (importedImages_) importedImages_->Keep();
  importedImages_.reset();
}

void CTavrinPluginSketchup::RemoveImportedImages() {
  if (importedImages_) importedImages_->Remove();
  importedImages_.reset();
}

CTavrinString CTavrinPluginSketchup::IntermediateObjPath(const CTavrinString& output) {
  CTavrinString extension = output.GetExtension();
  extension.MakeLower();
  if (extension == CTavrinString(u"obj")) return output;
  CTavrinString obj = output;
  obj.ReplaceExtension(u"obj");
  return obj;
}

bool CTavrinPluginSketchup::ExportScene(CTavrinDocument* document, CTavrinString path, CTavrinRenderingInfo* info) {
  CTavrinObjRenderingInfo defaults;
  const auto* options = dynamic_cast<CTavrinObjRenderingInfo*>(info);
  if (options == nullptr) options = &defaults;

  const double scale = options->GetScale();
  if (!IsUsableScale(scale)) {
    ReportRefusedScale(QStringLiteral("%1").arg(scale));
    return false;
  }

  // Out of memory ends the writing with its files discarded; the writer's tables are gone by the time
  // it is reported.
  try {
    return WriteObjFiles(document, path, *options);
  } catch (const std::bad_alloc&) {
    ReportUnwrittenFile(path, kOutOfMemory);
    return false;
  }
}

bool CTavrinPluginSketchup::WriteObjFiles(CTavrinDocument* document, const CTavrinString& path,
                                          const CTavrinObjRenderingInfo& options) {
  const double scale = options.GetScale();
  CTavrinObjWriter writer;
  const CTavrin3DVertex centre = ExportCentre(*document);
  const CTavrinMatrix translation = CTavrinMatrix::Translation(-centre.X(), -centre.Y(), -centre.Z());
  const CTavrinMatrix scaling = CTavrinMatrix::Scaling(scale, scale, scale);
  const CTavrinMatrix rotation = rotateOnObjExport_ ? CTavrinMatrix::RotationX(-std::numbers::pi / 2) : CTavrinMatrix();
  writer.SetWriteGroups(!options.GetExportAsSingleObject());

  // A point is moved by the negated centre first, then turned, then scaled.
  CTavrinTransform* root = CTavrinTransform::Create(document);
  root->SetMatrix((scaling * rotation) * translation);
  writtenObjFile_ = {};
  writtenMtlFile_ = {};
  if (!writer.Write(document, path, root, 0)) {
    ReportUnwrittenFile(writer.GetFailedPath().IsEmpty() ? path : writer.GetFailedPath(), writer.GetLastError());
    return false;
  }
  writtenObjFile_ = writer.GetWrittenObjFile();
  writtenMtlFile_ = writer.GetWrittenMtlFile();
  return true;
}

void CTavrinPluginSketchup::ReportUnwrittenFile(const CTavrinString& path, const std::string& reason) {
  ReportExportFailure(QStringLiteral("The file \"%1\" cannot be written").arg(ToQString(path)), reason);
}

void CTavrinPluginSketchup::ReportExportFailure(QString text, const std::string& reason) {
  if (!reason.empty()) text += QStringLiteral(": ") + QString::fromStdString(reason);
  text += u'.';
  ShowExportFailure(text);
}

QDialog* CTavrinPluginSketchup::GetSettingsDialog() {
  RunObjSettingsDialog(true);
  return nullptr;
}

void CTavrinPluginSketchup::StringHook(QString) {}

CTavrinString CTavrinPluginSketchup::ProcessFile(int argc, char** argv, CTavrinString) {
  if (argc != 3) return CTavrinString();
  CTavrinString outputPath(argv[2]);
  // Invalid UTF-8 would be written under another name than the one asked for.
  if (outputPath.ToUtf8() != std::string_view(argv[2])) return CTavrinString();
  if (!NamesAFile(outputPath.Wide()) || NamesAFolder(outputPath)) return CTavrinString();

  const QString chosen = QFileDialog::getOpenFileName(nullptr, QStringLiteral("Import Google Sketchup File"),
                                                      QString(), QStringLiteral("Google Sketchup File ( *.skp )"));
  if (chosen.isEmpty()) return CTavrinString();

  // Writing any file of the conversion over the model would lose it: refused before anything is read.
  const std::string input = FromQString(chosen).ToUtf8();
  for (const CTavrinString& output : ConversionOutputs(outputPath)) {
    if (Platform::NameTheSameFile(input, output.ToUtf8())) {
      ReportUnwrittenFile(output, "it is the model being converted");
      return CTavrinString();
    }
  }

  // A scale that the export would refuse is refused before anything is written, the texture images
  // of the import included, and shown as the settings file holds it.
  CTavrinRenderingInfo* info = CreateRenderingInfo();
  if (const auto* options = dynamic_cast<CTavrinObjRenderingInfo*>(info);
      options != nullptr && !IsUsableScale(options->GetScale())) {
    const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(GetName());
    const std::optional<CTavrinString> stored =
        StoredSettingText(location.organisation, location.application, location.group, CTavrinString(u"scale"));
    ReportRefusedScale(stored ? ToQString(*stored) : QStringLiteral("%1").arg(options->GetScale()));
    return CTavrinString();
  }

  // The export's own copy of the path is made before the import: from the import on, running out of
  // memory is reported by the export's steps, and once its files are in place it fails nothing.
  CTavrinString exportPath = outputPath;
  CTavrinDocument* document = ImportFile(FromQString(chosen));
  if (document == nullptr) {
    QMessageBox::warning(nullptr, QStringLiteral("Import Faild"), QStringLiteral("The selected file cannot be imported."),
                         QMessageBox::Ok, QMessageBox::NoButton);
    return CTavrinString();
  }
  // The export reports its own failures, running out of memory included. Nothing here catches
  // std::bad_alloc: once its files are in place, the export's completion box is Qt's, which cannot
  // go on after a dialog that threw.
  if (!ExportScene(document, std::move(exportPath), info)) {
    // No file of this conversion will name the images.
    RemoveImportedImages();
    return CTavrinString();
  }
  KeepImportedImages();
  // Moved out, not copied: nothing after the files are in place needs memory.
  return outputPath;
}

CTavrinRenderingInfo* CTavrinPluginSketchup::CreateRenderingInfo() {
  auto* info = new CTavrinObjRenderingInfo;
  KeepForProcessLifetime(info);
  const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(GetName());
  LoadMembersFromSettings(info, location.organisation, location.application, location.group);
  return info;
}

void CTavrinPluginSketchup::RunObjSettingsDialog(bool showSingleObject) {
  const CTavrinSettingsLocation location = CTavrinSettingsLocation::ForObjOptions(GetName());
  CTavrinObjGuiHandler handler(location.organisation, location.application, location.group, showSingleObject);
  handler.Run();
}

}  // namespace Tavrin
