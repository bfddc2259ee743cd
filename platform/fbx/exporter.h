#pragma once
// Writes a scene to a file in the format chosen for it.

#include <string>
#include <string_view>

#include "platform/atomic_file.h"
#include "platform/fbx/writer_formats.h"

namespace Tavrin::Platform::Fbx {

class Scene;

// Initialize opens the file, SetFileFormat chooses the format (FBX binary by default) and Export
// writes the scene and closes the file.
//
// Behavior and limitations:
// - FBX binary 7.4 is written by our own serialiser; 3DS, OBJ and Collada through Assimp's
//   exporters, in the module libTavrinAssimpWriters.so loaded on the first such export (a module
//   that cannot be loaded fails the export with its name and the loader's reasons). FBX text, FBX
//   encrypted and DXF are not written: Export answers false.
// - The file is saved through Platform::AtomicFile and put in its place once it was written whole
//   (a new file renamed over the old one, or the old one written in place where a rename would
//   change its owner, links or mode; a device is written directly); a failed write leaves what
//   stood at the path, and an exporter destroyed without Export leaves it too. The OBJ format's
//   material library beside the file is written the same way, by the program for the module.
// - Every failure answers false with a message in GetLastErrorString; a failure of the file itself
//   is told by its reason alone ("No space left on device"), as the caller knows the path.
class Exporter {
 public:
  Exporter() = default;
  ~Exporter() = default;
  Exporter(const Exporter&) = delete;
  Exporter& operator=(const Exporter&) = delete;

  // Prepares the output for the UTF-8 path. Answers false when it cannot be written, for example
  // in a folder that does not exist or when the path is a folder; no file is made then.
  bool Initialize(std::string_view path);
  void SetFileFormat(int format) { format_ = format; }
  int GetFileFormat() const { return format_; }
  // Writes the scene to the initialised file and closes it. Answers whether the whole file was
  // written.
  bool Export(const Scene& scene);
  const std::string& GetLastErrorString() const { return error_; }

 private:
  bool Fail(std::string message);

  AtomicFile file_;
  std::string path_;
  int format_ = kFormatFbxBinary;
  std::string error_;
};

}  // namespace Tavrin::Platform::Fbx
