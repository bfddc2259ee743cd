/*
 * The output format is picked from the path's extension only; the returned numbers are the
 * WriterFormat ids.
 */
#include "platform/fbx/writer_formats.h"

#include <string>

namespace Tavrin::Platform::Fbx {

int DetectWriterFileFormat(std::string_view path) {
  // Only the last path component is searched for a dot, so "dir.v2/file" has no extension.
  const std::size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return -1;
  std::string extension(name.substr(dot + 1));
  for (char& c : extension) {
    // Only ASCII letters are lowered; any other byte stays as it is.
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  if (extension == "fbx") return kFormatFbxBinary;
  if (extension == "dxf") return kFormatDxf;
  if (extension == "3ds") return kFormat3ds;
  if (extension == "obj") return kFormatObj;
  if (extension == "dae") return kFormatCollada;
  return -1;
}

int GetWriterFormatCount() { return 7; }

int GetNativeWriterFormat() { return kFormatFbxBinary; }

// -1 and the non-FBX ids answer false.
bool WriterIsFbx(int format) { return format >= 0 && format <= kFormatFbxEncrypted; }

}  // namespace Tavrin::Platform::Fbx
