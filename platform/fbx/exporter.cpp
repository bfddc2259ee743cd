/*
 * Writes a scene to the file opened by Initialize through an AtomicFile. Export gathers the scene
 * content once, then hands it to the binary FBX serialiser or to the Assimp module, depending on
 * the chosen format. The file is committed only when the writer succeeds and is discarded on any
 * failure. Initialize must come first: Export finds out whether it did through the file's stream.
 */
#include "platform/fbx/exporter.h"


#include "platform/fbx/assimp_writers_loader.h"
#include "platform/fbx/binary_writer.h"
#include "platform/fbx/file_records.h"
#include "platform/fbx/scene_content.h"

namespace Tavrin::Platform::Fbx {
namespace {

// Returns null for every other format, and Export reports that format as not written.
const char* AssimpFormatId(int format) {
  switch (format) {
    case kFormat3ds: return "3ds";
    case kFormatObj: return "obj";
    case kFormatCollada: return "collada";
    default: return nullptr;
  }
}

}  // namespace

bool Exporter::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool Exporter::Initialize(std::string_view path) {
  // Discarding first drops any file that an earlier Initialize left open, so the exporter can be
  // prepared again.
  file_.Discard();
  error_.clear();
  path_ = path;
  if (path_.empty()) return Fail("no output file name given");
  // A null stream after a successful Open also fails here, so Export never has to handle it.
  if (!file_.Open(path_) || !file_.Stream()) return Fail(file_.Error());
  return true;
}

bool Exporter::Export(const Scene& scene) {
  std::FILE* file = file_.Stream();
  if (!file) return Fail("Export without a successful Initialize");
  std::string error;
  SceneContent content;
  bool written = GatherSceneContent(scene, content, error);
  if (written) {
    if (format_ == kFormatFbxBinary) {
      written = WriteBinary(file, BuildFileRecords(scene, content, path_), error);
    } else if (const char* id = AssimpFormatId(format_)) {
      written = WriteWithAssimp(scene, content, id, file, path_, error);
    } else {
      written = false;
      error = "file format " + std::to_string(format_) + " is not written";
    }
  }
  if (!written) {
    // Discarding leaves whatever stood at the path before.
    file_.Discard();
    return Fail(error);
  }
  if (!file_.Commit()) return Fail(file_.Error());
  // Cleared so that a success after an earlier failure reports no message.
  error_.clear();
  return true;
}

}  // namespace Tavrin::Platform::Fbx
