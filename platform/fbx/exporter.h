#pragma once
// Writes a scene to a file in the format chosen for it.

#include <cstdio>
#include <string>
#include <string_view>

#include "platform/fbx/writer_formats.h"

namespace Tavrin::Platform::Fbx {

class Scene;

// Initialize opens the file, SetFileFormat chooses the format (FBX binary by default) and Export
// writes the scene and closes the file.
//
// Behavior and limitations:
// - FBX binary 7.4 is written by our own serialiser; 3DS, OBJ and Collada through Assimp's
//   exporters. FBX text, FBX encrypted and DXF are not written: Export answers false.
// - The file is written in place under its own name (a symbolic link keeps pointing where it
//   did); a write that fails part-way leaves what was written.
// - Every failure answers false with a message in GetLastErrorString.
class Exporter {
 public:
  Exporter() = default;
  ~Exporter();
  Exporter(const Exporter&) = delete;
  Exporter& operator=(const Exporter&) = delete;

  // Opens (creates or empties) the UTF-8 path for writing. Answers false when it cannot be
  // opened, for example in a folder that does not exist; no file is made then.
  bool Initialize(std::string_view path);
  void SetFileFormat(int format) { format_ = format; }
  int GetFileFormat() const { return format_; }
  // Writes the scene to the initialised file and closes it. Answers whether the whole file was
  // written.
  bool Export(const Scene& scene);
  const std::string& GetLastErrorString() const { return error_; }

 private:
  bool Fail(std::string message);

  std::FILE* file_ = nullptr;
  std::string path_;
  int format_ = kFormatFbxBinary;
  std::string error_;
};

}  // namespace Tavrin::Platform::Fbx
