#pragma once
// The output formats the exporter knows, numbered as the file-format ids callers pass.

#include <string_view>

namespace Tavrin::Platform::Fbx {

// 0 to 2 are FBX formats. 1 (FBX text), 2 (FBX encrypted) and 3 (DXF) are known ids that this
// writer does not write; DXF names are meant to be written as 3DS.
enum WriterFormat : int {
  kFormatFbxBinary = 0,
  kFormatFbxAscii = 1,
  kFormatFbxEncrypted = 2,
  kFormatDxf = 3,
  kFormat3ds = 4,
  kFormatObj = 5,
  kFormatCollada = 6,
};

// The format named by the path's extension, compared without regard to ASCII case (".fbx",
// ".dxf", ".3ds", ".obj", ".dae"); -1 for any other extension or none.
int DetectWriterFileFormat(std::string_view path);
int GetWriterFormatCount();      // 7
int GetNativeWriterFormat();     // FBX binary
bool WriterIsFbx(int format);    // 0, 1 and 2

}  // namespace Tavrin::Platform::Fbx
