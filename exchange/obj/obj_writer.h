#pragma once
// CTavrinObjWriter: writes a document as an OBJ file with its MTL material library beside it.

#include <vector>

#include "exchange/obj/text_file_output.h"
#include "exchange/writer.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

class CTavrin3DVectorsTable;
class CTavrinMaterial;
struct CTavrinObjectTables;
struct CTavrinPolygon;

// Flattens the scene: every visible 3D object is written in world space (the root transform times
// the transforms above it) with only the vertices its faces use, its normals through the inverse
// transpose (turned back when the placement mirrors), its texture coordinates, its material, and its
// faces wound to agree with the vertex normals.
//
// Behavior and limitations:
// - A path without an extension gets ".obj"; any other extension is kept. The library is the path
//   with the extension "mtl", named on the "mtllib" line without its folder.
// - Numbers are written as printf's "%g" writes them in the "C" locale, whatever the process locale.
//   Text is UTF-8 with '\n' line ends.
// - One "g" line (unless SetWriteGroups(false)) and one "usemtl" line before each object's faces,
//   both carrying the object's material name: objects of one material share a group name.
// - Material names are written as the OBJ reader will read them back: tabs become spaces, runs of
//   spaces one, both ends are trimmed; ':', '<', '>', control characters and a final '\' become
//   '_'; an empty name becomes "material"; a name already handed out gets "_2", "_3" ...
// - A quadrilateral of a split polygons table is written as its first three corners: the table's
//   appended triangle holds the other half.
// - An object whose faces have no written vertex to refer to (no or an empty vertices table) writes
//   no faces.
// - Failures answer false: a null document, an empty path (nothing touched, nothing logged), an OBJ
//   path that is the library's own path, a file that cannot be opened or written. Except for the
//   empty path the reason goes to an existing "error_log.txt" beside the OBJ path, else in the current
//   folder, which is emptied first; nothing is logged when neither exists.
class CTavrinObjWriter : public CTavrinWriter {
 public:
  CTavrinObjWriter() = default;
  ~CTavrinObjWriter() override = default;

  // Writes `document` under `root` (null: the identity) to `path` and the library beside it.
  // Computes the missing vertex normals of the document and splits the quadrilaterals of the tables
  // it writes (both change the document once). `reserved` is not read.
  bool Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int reserved) override;

  // Whether each object's faces follow a "g" line (true at construction).
  void SetWriteGroups(bool writeGroups) { writeGroups_ = writeGroups; }
  bool GetWriteGroups() const { return writeGroups_; }

 private:
  // The numbering of one object's faces.
  struct FaceContext {
    const CTavrin3DVectorsTable* vertices = nullptr;
    const CTavrin3DVectorsTable* normals = nullptr;
    const std::vector<int>* usedVertices = nullptr;
    bool quadsSplit = false;
    bool withUV = false;
    long long vertexOffset = 0;
    long long textureOffset = 0;
    long long normalOffset = 0;
  };

  bool WriteObjFiles(CTavrinString path);
  void AssignMaterialNames(const CTavrinObjectTables& tables);
  void WriteMtlFile(const CTavrinObjectTables& tables);
  void WriteVertices(const CTavrinObjectTables& tables);
  void WriteNormals(const CTavrinObjectTables& tables);
  void WriteTextureCoordinates(const CTavrinObjectTables& tables);
  void WriteGroupsAndFaces(const CTavrinObjectTables& tables);
  void WriteFace(const FaceContext& context, const CTavrinPolygon& polygon);
  void WriteFaceCorner(const FaceContext& context, int x, std::string& out);
  CTavrinString GetMaterialName(CTavrinMaterial* material) const;
  // Writes `message` into the first "error_log.txt" that exists, after emptying it.
  void LogError(const char* message) const;

  ObjFormat::TextFileOutput objFile_;
  ObjFormat::TextFileOutput mtlFile_;
  bool writeGroups_ = true;
  // The OBJ path of the current write, for the error log.
  CTavrinString objPath_;
};

}  // namespace Tavrin
