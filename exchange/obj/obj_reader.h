#pragma once
// CTavrinObjReader: an OBJ file and the MTL libraries it names read into a new document of triangles.

#include <functional>
#include <string>
#include <string_view>

#include "exchange/reader.h"
#include "platform/file_probe.h"

namespace Tavrin {

// Every vertex of the document carries one normal and one texture coordinate; faces of three and
// four corners are split by the reader, larger ones triangulated through OpenSceneGraph's
// tessellator at the end of the file.
//
// Behavior and limitations:
// - The document holds one vertices, one normals and one texture-coordinates table, kept in
//   OpenSceneGraph arrays (single precision), shared by every 3D object. Each distinct "o"/"g" name
//   becomes a transform node; the faces of one material, group and texture-coordinate kind ("v/t"
//   corners or not) form one 3D object with its own geometry and polygons table.
// - A position used by corners with different normals or texture coordinates is duplicated at the
//   end of the tables, one copy per combination.
// - A corner whose position number is 0, beyond the positions read so far, beyond 32 bits or not a
//   number is left out; a face left with fewer than three corners is dropped. A normal or texture
//   coordinate number beyond the values read gives (0, 1, 0) or (0, 0).
// - A "v" line of exactly four values divides the position by the fourth (w, where 0 counts as 1);
//   with more values the position is followed by a colour, which is not read.
// - A "v", "vn" or "vt" line without a readable finite value still takes its number: (0, 0, 0),
//   (0, 1, 0) or (0, 0).
// - A face of more than four corners that the tessellator leaves empty (an outline that covers no
//   area by the odd winding rule) becomes a fan from its first corner rather than vanishing.
// - An "mtllib" line names one library when its whole rest names a file; otherwise each of its
//   blank-separated names that names a file is read.
// - The options of a "map_Kd" line (-o, -s, -t, -mm, -bm, -boost, -texres, -clamp, -blendu,
//   -blendv, -cc, -imfchan, -type, with their operands) are skipped; the rest is the file name.
// - A geometry that received a face without normals keeps no normals table.
// - Material libraries and texture files are looked for beside the OBJ file first, then with
//   CTavrinString::LocateFile from the OBJ file's folder; a texture that is not found keeps its name
//   as written. Only regular files are opened.
// - OBJ keywords are case-sensitive, MTL keywords are not; names keep their case.
// - A file that cannot be opened gives a document with the three empty tables and no objects.
class CTavrinObjReader : public CTavrinReader {
 public:
  // Never null.
  CTavrinDocument* Read(CTavrinString path) override;
  // Read, for files this process has just written: what is read is the OBJ file `objFile`
  // describes and the library `libraryFile` describes (device, inode, size, modification and change
  // time, checked on each file as opened, and again once it was read), never a file another program
  // put at their paths since. Null when either is another file, was written to meanwhile, is gone or
  // is no regular file (a device), or when memory ran out ("out of memory", with what was read
  // cleared again): GetFailedPath and GetLastError say which and why.
  CTavrinDocument* ReadWrittenFiles(CTavrinString path, const Platform::FileIdentity& objFile,
                                    const Platform::FileIdentity& libraryFile);
  // The file the last ReadWrittenFiles refused, and why in English; empty after one that succeeded.
  const CTavrinString& GetFailedPath() const { return failedPath_; }
  const std::string& GetLastError() const { return lastError_; }

  // Answers in `text` the material library that an "mtllib" line names `name` (as written); false
  // when there is none. The text must stay valid until the read ends.
  using LibraryLookup = std::function<bool(std::string_view name, std::string_view& text)>;
  // Reads `objText` as Read reads an OBJ file, into `document` in place of a new one, the material
  // libraries coming from `libraries`; no file is opened, so texture names stay as written. The
  // document is expected empty with its prototypes: new, or cleared with ClearDocument and given
  // RegisterPrototypes again, which lets one document serve many reads.
  static void ReadText(std::string_view objText, const LibraryLookup& libraries, CTavrinDocument* document);

 private:
  CTavrinString failedPath_;
  std::string lastError_;
};

}  // namespace Tavrin
