#include "platform/fbx/exporter.h"

#include <cerrno>
#include <cstring>

#include "platform/fbx/assimp_output.h"
#include "platform/fbx/binary_writer.h"
#include "platform/fbx/file_records.h"
#include "platform/fbx/scene_content.h"

namespace Tavrin::Platform::Fbx {
namespace {

const char* AssimpFormatId(int format) {
  switch (format) {
    case kFormat3ds: return "3ds";
    case kFormatObj: return "obj";
    case kFormatCollada: return "collada";
    default: return nullptr;
  }
}

}  // namespace

Exporter::~Exporter() {
  if (file_) std::fclose(file_);
}

bool Exporter::Fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool Exporter::Initialize(std::string_view path) {
  if (file_) {
    std::fclose(file_);
    file_ = nullptr;
  }
  error_.clear();
  path_ = path;
  if (path_.empty()) return Fail("no output file name given");
  file_ = std::fopen(path_.c_str(), "wb");
  if (!file_) return Fail("cannot open " + path_ + " for writing: " + std::strerror(errno));
  static constexpr std::size_t kBufferSize = 1 << 20;
  std::setvbuf(file_, nullptr, _IOFBF, kBufferSize);
  return true;
}

bool Exporter::Export(const Scene& scene) {
  if (!file_) return Fail("Export without a successful Initialize");
  std::FILE* file = file_;
  file_ = nullptr;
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
  if (std::fclose(file) != 0 && written) {
    written = false;
    error = "cannot write " + path_ + ": " + std::strerror(errno);
  }
  if (!written) return Fail(error);
  error_.clear();
  return true;
}

}  // namespace Tavrin::Platform::Fbx
