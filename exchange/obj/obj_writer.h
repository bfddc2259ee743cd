#pragma once
// CTavrinObjWriter: writes a document as an OBJ file with its MTL material library beside it.

#include <string>
#include <vector>

#include "model/core/forward.h"
#include "exchange/obj/text_file_output.h"
#include "exchange/writer.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

struct CTavrinObjectTables;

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
// - Both files are saved through Platform::AtomicFile (a new file renamed over the old one, or the
//   old one written in place where a rename would change its owner, links or mode) and put in
//   their places only when both were written whole: a failed write leaves what stood at either
//   path as it was. The library goes in first; when the OBJ file then cannot be put in place, the
//   earlier library is put back (see AtomicFile::CommitKeepingEarlier for what cannot be: a
//   device, or a library written in place that the user cannot read).
// - Failures answer false: a null document, an empty path (nothing touched, nothing logged), an OBJ
//   path that is the library's own path, a file that cannot be opened or written, a number to be
//   written that is not finite (an infinity or NaN, from a placement that overflows). Except for the
//   null document and the empty path the reason goes to an existing "error_log.txt" beside the OBJ
//   path, else in the current folder, which is emptied first; nothing is logged when neither exists.
//   A log that is a link is followed only as Platform::OpenForWriting allows. Memory that runs out
//   fails the write too ("out of memory", nothing logged, both files discarded).
//   GetFailedPath and GetLastError tell which file failed and why.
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

  // The file the last failed Write could not write (the OBJ or the MTL path; empty for a null
  // document or an empty path) and why, in English ("No space left on device"). Both are empty
  // after a successful Write.
  const CTavrinString& GetFailedPath() const { return failedPath_; }
  const std::string& GetLastError() const { return lastError_; }

  // The OBJ file and the library the last successful Write put in place, for a reader that must
  // read these and nothing put at their paths since; unknown after a failed Write.
  const Platform::FileIdentity& GetWrittenObjFile() const { return writtenObj_; }
  const Platform::FileIdentity& GetWrittenMtlFile() const { return writtenMtl_; }

 private:
  // The numbering of one object's faces.
  struct FaceContext {
    const CTavrin3DVectorsTable* vertices = nullptr;
    const CTavrin3DVectorsTable* normals = nullptr;
    const std::vector<int>* usedVertices = nullptr;
    // When set, the 0-based number among usedVertices of every table position from `lowestUsed`
    // on (a lookup table in place of a search per corner).
    const int* usedNumbers = nullptr;
    int lowestUsed = 0;
    bool quadsSplit = false;
    bool withUV = false;
    long long vertexOffset = 0;
    long long textureOffset = 0;
    long long normalOffset = 0;
  };

  // Write after its checks; throws std::bad_alloc when memory runs out.
  bool WriteDocument(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root);
  bool WriteObjFiles(CTavrinString path);
  void AssignMaterialNames(const CTavrinObjectTables& tables);
  void WriteMtlFile(const CTavrinObjectTables& tables);
  void WriteVertices(const CTavrinObjectTables& tables);
  void WriteNormals(const CTavrinObjectTables& tables);
  void WriteTextureCoordinates(const CTavrinObjectTables& tables);
  void WriteGroupsAndFaces(const CTavrinObjectTables& tables);
  void WriteFace(const FaceContext& context, const CTavrinPolygon& polygon);
  // Writes the corner's "v/vt/vn" numbers and a space at `out`; answers the end of the text.
  static char* WriteFaceCorner(const FaceContext& context, int x, char* out);
  CTavrinString GetMaterialName(CTavrinMaterial* material) const;
  // Writes `message` into the first "error_log.txt" that exists, after emptying it.
  void LogError(const char* message) const;
  // Notes the failed file and the reason; answers false.
  bool Fail(const CTavrinString& path, std::string reason);

  ObjFormat::TextFileOutput objFile_;
  ObjFormat::TextFileOutput mtlFile_;
  bool writeGroups_ = true;
  // The paths of the current write, for the error log and the failure.
  CTavrinString objPath_;
  CTavrinString mtlPath_;
  // False once a number written in the current write was an infinity or a NaN.
  bool finite_ = true;
  // The current object's usedNumbers, kept from object to object so that it is grown only.
  std::vector<int> usedNumbers_;
  CTavrinString failedPath_;
  std::string lastError_;
  Platform::FileIdentity writtenObj_;
  Platform::FileIdentity writtenMtl_;
};

}  // namespace Tavrin
