#include "exchange/obj/obj_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>

#include "exchange/obj/obj_number_format.h"
#include "exchange/object_tables.h"
#include "exchange/tables_collector.h"
#include "model/core/document.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/transform.h"
#include "platform/write_path.h"

namespace Tavrin {

namespace {

constexpr const char* kHeaderLine = "# Written by Tavrin, https://www.tavrin3d.com/ \n";
constexpr const char* kObjOpenError = "couldn't open The Supplied .obj File for writing";
constexpr const char* kMtlOpenError = "couldn't open The .mtl File for writing";
constexpr const char* kSamePathError = "couldn't write The Supplied .obj File: it is The .mtl File";
constexpr const char* kObjWriteError = "couldn't write The Supplied .obj File";
constexpr const char* kMtlWriteError = "couldn't write The .mtl File";
constexpr const char* kNotFiniteReason = "a coordinate is not a finite number";

// The name as the OBJ and MTL readers will read it back: they end a line at CR or LF, continue it
// after a final '\', turn tabs into spaces, runs of spaces into one and trim the line's end (a name
// starts after the keyword's single space). ':', '<' and '>' are not wanted in names either.
CTavrinString NormaliseMaterialName(const CTavrinString& name) {
  std::u16string text;
  text.reserve(name.Wide().size());
  for (char16_t c : name.Wide()) {
    if (c == u'\t') {
      c = u' ';
    } else if (c == u':' || c == u'<' || c == u'>' || c < 0x20 || c == 0x7F) {
      c = u'_';
    }
    if (c == u' ' && (text.empty() || text.back() == u' ')) continue;
    text.push_back(c);
  }
  if (!text.empty() && text.back() == u' ') text.pop_back();
  if (!text.empty() && text.back() == u'\\') text.back() = u'_';
  return CTavrinString(std::move(text));
}

// The most characters of a point line: a keyword of up to seven, up to four numbers, spaces and the
// line end.
constexpr std::size_t kPointLineRoom = 8 + 4 * (ObjFormat::kMaxNumberLength + 1);

// Writes the line "<keyword>x y z" (as many numbers as `count`) at `out` and answers its end; `out`
// has room for kPointLineRoom characters. Clears `finite` when a value is an infinity or a NaN,
// which no reader takes back as a coordinate.
char* FormatPoint(char* out, std::string_view keyword, const double* values, int count, bool& finite) {
  out = std::copy(keyword.begin(), keyword.end(), out);
  for (int k = 0; k < count; ++k) {
    finite &= std::isfinite(values[k]);
    if (k > 0) *out++ = ' ';
    out = ObjFormat::FormatNumber(out, values[k]);
  }
  *out++ = '\n';
  return out;
}

// The last line written for a normal or texture coordinate and the stored values it came from.
// Neighbouring vertices mostly share these (the corners of one flat face or of a repeated texture
// tile), and a value equal to the one before repeats its line instead of being transformed and
// formatted again. Values are compared by their bits: 0 and -0 are written differently. One serves
// one object: the next object's matrix maps the same values elsewhere.
class RepeatedLine {
 public:
  bool Repeats(const double* values, int count) const {
    return length_ != 0 && std::memcmp(values_, values, sizeof(double) * static_cast<std::size_t>(count)) == 0;
  }
  // Notes `values` and answers room for their line, which the caller writes and hands to SetEnd.
  char* Start(const double* values, int count) {
    std::memcpy(values_, values, sizeof(double) * static_cast<std::size_t>(count));
    return text_;
  }
  void SetEnd(const char* end) { length_ = static_cast<std::size_t>(end - text_); }
  void AppendTo(ObjFormat::TextFileOutput& out) const { out.Append(std::string_view(text_, length_)); }

 private:
  double values_[3] = {};
  char text_[kPointLineRoom];
  std::size_t length_ = 0;
};

void WriteValues(ObjFormat::TextFileOutput& out, std::string_view keyword, const double* values, int count,
                 bool& finite) {
  out.EndAt(FormatPoint(out.Room(kPointLineRoom), keyword, values, count, finite));
}

void WriteColor(ObjFormat::TextFileOutput& out, std::string_view keyword, const CTavrinColor& color, bool& finite) {
  const double values[4] = {color.r, color.g, color.b, color.a};
  WriteValues(out, keyword, values, 4, finite);
}

// Opens an existing file for writing after emptying it, following links only where the rule for
// shared folders allows; -1 when there is none or it cannot be opened.
int OpenExistingForRewrite(const std::string& path) { return Platform::OpenForWriting(path.c_str(), O_WRONLY | O_TRUNC); }

}  // namespace

bool CTavrinObjWriter::Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int) {
  lastError_.clear();
  failedPath_ = CTavrinString();
  writtenObj_ = {};
  writtenMtl_ = {};
  finite_ = true;
  objPath_ = CTavrinString();
  if (!document) return Fail(CTavrinString(), "no document to write");
  try {
    return WriteDocument(document, std::move(path), root);
  } catch (const std::bad_alloc&) {
    // Neither file replaces what stood at its path; the tables of the export are gone already.
    objFile_.Discard();
    mtlFile_.Discard();
    std::vector<int>().swap(usedNumbers_);
    return Fail(objPath_, "out of memory");
  }
}

bool CTavrinObjWriter::WriteDocument(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root) {
  CTavrinMatrix world;
  if (root) world = root->GetMatrix();
  document->ComputeAllVertexNormals(false);
  if (!WriteObjFiles(std::move(path))) return false;

  CTavrinObjectTables tables;
  CollectObjectTables(document, tables, world);
  AssignMaterialNames(tables);
  WriteMtlFile(tables);
  WriteVertices(tables);
  WriteNormals(tables);
  WriteTextureCoordinates(tables);
  WriteGroupsAndFaces(tables);

  // Neither file replaces what stood at its path until both were written whole.
  if (!finite_) {
    objFile_.Discard();
    mtlFile_.Discard();
    LogError((std::string(kObjWriteError) + ": " + kNotFiniteReason).c_str());
    return Fail(objPath_, kNotFiniteReason);
  }
  const bool objWritten = objFile_.Close();
  const bool mtlWritten = objWritten && mtlFile_.Close();
  if (!objWritten || !mtlWritten) {
    objFile_.Discard();
    mtlFile_.Discard();
    LogError(objWritten ? kMtlWriteError : kObjWriteError);
    return objWritten ? Fail(mtlPath_, mtlFile_.Error()) : Fail(objPath_, objFile_.Error());
  }
  // The library goes in first and comes back out when the OBJ file cannot follow it.
  if (!ObjFormat::TextFileOutput::CommitBoth(mtlFile_, objFile_)) {
    if (!objFile_.Failed()) {
      LogError(kMtlWriteError);
      return Fail(mtlPath_, mtlFile_.Error());
    }
    LogError(kObjWriteError);
    std::string reason = objFile_.Error();
    if (mtlFile_.Failed()) reason += "; the earlier " + mtlPath_.ToUtf8() + " could not be put back: " + mtlFile_.Error();
    return Fail(objPath_, std::move(reason));
  }
  writtenObj_ = objFile_.Identity();
  writtenMtl_ = mtlFile_.Identity();
  return true;
}

bool CTavrinObjWriter::Fail(const CTavrinString& path, std::string reason) {
  failedPath_ = path;
  lastError_ = std::move(reason);
  return false;
}

bool CTavrinObjWriter::WriteObjFiles(CTavrinString path) {
  if (path.IsEmpty()) return Fail(path, "no file name given");
  if (path.GetExtension().IsEmpty()) path.ReplaceExtension(u"obj");
  CTavrinString mtlPath = path;
  mtlPath.ReplaceExtension(u"mtl");
  CTavrinString mtlName = mtlPath;
  mtlName.StripDirectory();
  objPath_ = path;
  mtlPath_ = mtlPath;

  // An OBJ path ending in ".mtl" would have both files written into one.
  if (mtlPath == path) {
    LogError(kSamePathError);
    return Fail(path, "it is the path of its own material library");
  }
  if (!objFile_.Open(path.ToUtf8())) {
    LogError(kObjOpenError);
    return Fail(path, objFile_.Error());
  }
  if (!mtlFile_.Open(mtlPath.ToUtf8())) {
    LogError(kMtlOpenError);
    objFile_.Discard();
    return Fail(mtlPath, mtlFile_.Error());
  }
  objFile_.Append(kHeaderLine);
  objFile_.Append("mtllib ");
  objFile_.Append(mtlName.ToUtf8());
  objFile_.Append('\n');
  return true;
}

void CTavrinObjWriter::LogError(const char* message) const {
  const std::string besideOutput = (objPath_.GetDirectory(u'/') + CTavrinString(u"error_log.txt")).ToUtf8();
  int fd = OpenExistingForRewrite(besideOutput);
  if (fd < 0) fd = OpenExistingForRewrite("error_log.txt");
  if (fd < 0) return;
  const std::size_t length = std::strlen(message);
  // The writer's answer already tells the failure; a log that cannot take the text changes nothing.
  [[maybe_unused]] const ssize_t written = ::write(fd, message, length);
  ::close(fd);
}

void CTavrinObjWriter::AssignMaterialNames(const CTavrinObjectTables& tables) {
  materialNames_.clear();
  nameUseCounts_.clear();
  for (CTavrinMaterial* material : tables.materials) {
    if (!material) continue;
    CTavrinString name = NormaliseMaterialName(*material->GetName());
    if (name.IsEmpty()) name = CTavrinString(u"material");
    auto used = nameUseCounts_.find(name);
    if (used == nameUseCounts_.end()) {
      nameUseCounts_.emplace(name, 1);
    } else {
      for (;;) {
        ++used->second;
        CTavrinString candidate = name + u'_' + CTavrinString(used->second);
        if (nameUseCounts_.emplace(candidate, 1).second) {
          name = std::move(candidate);
          break;
        }
      }
    }
    materialNames_[material] = name;
  }
}

CTavrinString CTavrinObjWriter::GetMaterialName(CTavrinMaterial* material) const {
  if (!material) return CTavrinString();
  const auto entry = materialNames_.find(material);
  return entry != materialNames_.end() ? entry->second : material->GetKey();
}

void CTavrinObjWriter::WriteMtlFile(const CTavrinObjectTables& tables) {
  for (CTavrinMaterial* material : tables.materials) {
    if (!material) continue;
    std::unique_ptr<CTavrinBasicGeneralMaterial> converted;
    const auto* general = dynamic_cast<const CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
    if (!general) {
      converted.reset(material->GetBasicMaterial()->ToGeneralMaterial());
      general = converted.get();
    }
    mtlFile_.Append("\nnewmtl ");
    mtlFile_.Append(GetMaterialName(material).ToUtf8());
    mtlFile_.Append('\n');
    if (general) {
      WriteColor(mtlFile_, "Kd ", general->GetDiffuseColor(), finite_);
      WriteColor(mtlFile_, "Ka ", general->GetAmbientColor(), finite_);
      WriteColor(mtlFile_, "Ks ", general->GetSpecularColor(), finite_);
      const double alpha = general->GetAlpha();
      WriteValues(mtlFile_, "d ", &alpha, 1, finite_);
      const CTavrinTexture& texture = general->GetDiffuseTexture();
      if (!texture.GetFileName().IsEmpty()) {
        std::string texturePath = texture.ResolveFilePath().ToUtf8();
        std::replace(texturePath.begin(), texturePath.end(), '\\', '/');
        mtlFile_.Append("map_Kd ");
        mtlFile_.Append(texturePath);
        mtlFile_.Append('\n');
      }
    }
    mtlFile_.Flush();
  }
}

void CTavrinObjWriter::WriteVertices(const CTavrinObjectTables& tables) {
  for (std::size_t i = 0; i < tables.objects.size(); ++i) {
    const CTavrinVerticiesTable* table = tables.verticesTables[i];
    if (!table || table->GetSize() == 0) continue;
    const CTavrinMatrix& world = tables.objectMatrices[i];
    const bool identity = world.IsIdentity();
    for (int x : tables.usedVertexIndices[i]) {
      const CTavrin3DVertex& stored = table->GetVertex(static_cast<unsigned>(x));
      if (identity) {
        const double values[3] = {stored.X(), stored.Y(), stored.Z()};
        WriteValues(objFile_, "v ", values, 3, finite_);
      } else {
        const Platform::Vector3d point = CTavrin3DVertex::MapPoint(world.GetXform(), stored.Point());
        const double values[3] = {point.x, point.y, point.z};
        WriteValues(objFile_, "v ", values, 3, finite_);
      }
    }
  }
}

void CTavrinObjWriter::WriteNormals(const CTavrinObjectTables& tables) {
  for (std::size_t i = 0; i < tables.objects.size(); ++i) {
    const CTavrinVerticiesNormalsTable* table = tables.normalsTables[i];
    if (!table || table->GetSize() == 0) continue;
    const CTavrinMatrix& world = tables.objectMatrices[i];
    const bool identity = world.IsIdentity();
    CTavrinMatrix normalMatrix;
    if (!identity) {
      normalMatrix = world.GetInverse().GetTransposed();
      // A mirroring placement turns the normals back, so that they agree with the faces, whose
      // winding the mirror turns as well.
      if (normalMatrix.GetXform().Determinant() < 0.0) normalMatrix = normalMatrix * CTavrinMatrix::Scaling(-1, -1, -1);
    }
    RepeatedLine line;
    for (int x : tables.usedVertexIndices[i]) {
      const Platform::Vector3d point = table->GetVertex(static_cast<unsigned>(x)).Point();
      const double stored[3] = {point.x, point.y, point.z};
      if (!line.Repeats(stored, 3)) {
        char* text = line.Start(stored, 3);
        if (identity) {
          line.SetEnd(FormatPoint(text, "vn ", stored, 3, finite_));
        } else {
          CTavrin3DVertex normal(point);
          normal.Transform(normalMatrix);
          normal.Normalize();
          const double values[3] = {normal.X(), normal.Y(), normal.Z()};
          line.SetEnd(FormatPoint(text, "vn ", values, 3, finite_));
        }
      }
      line.AppendTo(objFile_);
    }
  }
}

void CTavrinObjWriter::WriteTextureCoordinates(const CTavrinObjectTables& tables) {
  for (std::size_t i = 0; i < tables.objects.size(); ++i) {
    const CTavrinTextureCoordinatesTable* table = tables.textureCoordinatesTables[i];
    const unsigned size = table ? table->GetSize() : 0;
    if (size == 0) continue;
    RepeatedLine line;
    for (int x : tables.usedVertexIndices[i]) {
      double values[2] = {0.0, 0.0};
      if (x >= 0 && static_cast<unsigned>(x) < size) {
        const CTavrinTextureCoordinate& coordinate = table->GetTextureCoordinate(static_cast<unsigned>(x));
        values[0] = coordinate.u;
        values[1] = coordinate.v;
      }
      if (!line.Repeats(values, 2)) line.SetEnd(FormatPoint(line.Start(values, 2), "vt ", values, 2, finite_));
      line.AppendTo(objFile_);
    }
  }
}

void CTavrinObjWriter::WriteGroupsAndFaces(const CTavrinObjectTables& tables) {
  const std::vector<int> vertexCounts = tables.GetElementCounts(EntityType::kVerticiesTable);
  const std::vector<int> normalCounts = tables.GetElementCounts(EntityType::kVerticiesNormalsTable);
  const std::vector<int> textureCounts = tables.GetElementCounts(EntityType::kTextureCoordinatesTable);
  FaceContext context;
  for (std::size_t i = 0; i < tables.objects.size(); ++i) {
    const CTavrinPolygonsTable* polygons = tables.polygonsTables[i];
    if (!polygons) continue;
    // Faces without written positions would refer to another object's vertices.
    if (vertexCounts[i] > 0) {
      const std::string name = GetMaterialName(tables.materials[tables.objectMaterialIndices[i]]).ToUtf8();
      if (writeGroups_) {
        objFile_.Append("\ng ");
        objFile_.Append(name);
        objFile_.Append('\n');
      }
      objFile_.Append("\nusemtl ");
      objFile_.Append(name);
      objFile_.Append('\n');
      context.vertices = tables.verticesTables[i];
      context.normals = tables.normalsTables[i];
      const std::vector<int>& used = tables.usedVertexIndices[i];
      context.usedVertices = &used;
      context.usedNumbers = nullptr;
      // Dense positions (the usual case) are numbered through a table; sparse ones are searched.
      if (!used.empty() && static_cast<std::int64_t>(used.back()) - used.front() <= 2 * static_cast<std::int64_t>(used.size()) + 1024) {
        context.lowestUsed = used.front();
        usedNumbers_.resize(static_cast<std::size_t>(used.back() - used.front() + 1));
        for (std::size_t k = 0; k < used.size(); ++k) usedNumbers_[static_cast<std::size_t>(used[k] - used.front())] = static_cast<int>(k);
        context.usedNumbers = usedNumbers_.data();
      }
      context.quadsSplit = polygons->AreQuadsSplit();
      context.withUV = textureCounts[i] != 0 && textureCounts[i] == vertexCounts[i];
      const unsigned polygonCount = polygons->GetSize();
      for (unsigned k = 0; k < polygonCount; ++k) WriteFace(context, *polygons->GetPolygon(k));
    }
    context.vertexOffset += vertexCounts[i];
    context.normalOffset += normalCounts[i];
    context.textureOffset += textureCounts[i];
  }
}

void CTavrinObjWriter::WriteFace(const FaceContext& context, const CTavrinPolygon& polygon) {
  int count = polygon.indices.Size();
  // The table's appended triangle (q0, q3, q2) holds the other half of a split quadrilateral.
  if (context.quadsSplit && count == 4) count = 3;
  const int* corners = polygon.indices.Data();
  // The line is written straight into the output, room for this many corners at a time.
  constexpr std::size_t kCornerRoom = 3 * 20 + 3;
  constexpr int kCornersAtOnce = 16;
  constexpr std::size_t kLineRoom = kCornersAtOnce * kCornerRoom + 3;
  static_assert(kLineRoom <= ObjFormat::TextFileOutput::kMostRoom);
  const bool forwards = IsPolygonFacingNormal(context.vertices, &polygon, context.normals);
  char* end = objFile_.Room(kLineRoom);
  *end++ = 'f';
  *end++ = ' ';
  for (int k = 0; k < count; ++k) {
    if (k != 0 && k % kCornersAtOnce == 0) {
      objFile_.EndAt(end);
      end = objFile_.Room(kLineRoom);
    }
    end = WriteFaceCorner(context, corners[forwards ? k : count - 1 - k], end);
  }
  *end++ = '\n';
  objFile_.EndAt(end);
}

char* CTavrinObjWriter::WriteFaceCorner(const FaceContext& context, int x, char* out) {
  long long p = 0;
  if (context.usedNumbers) {
    p = context.usedNumbers[static_cast<std::int64_t>(x) - context.lowestUsed];
  } else {
    const std::vector<int>& used = *context.usedVertices;
    p = std::lower_bound(used.begin(), used.end(), x) - used.begin();
  }
  const auto number = [&out](long long value) {
    out = std::to_chars(out, out + 20, static_cast<std::uint64_t>(value)).ptr;
  };
  char* const first = out;
  number(p + context.vertexOffset + 1);
  const std::size_t length = static_cast<std::size_t>(out - first);
  // Where the three lists run side by side (as they do when every object has all three), the
  // corner's three numbers are one, formatted once.
  const auto repeat = [&out, first, length] {
    std::memcpy(out, first, length);
    out += length;
  };
  *out++ = '/';
  if (context.withUV) {
    if (context.textureOffset == context.vertexOffset) {
      repeat();
    } else {
      number(p + context.textureOffset + 1);
    }
  }
  *out++ = '/';
  if (context.normalOffset == context.vertexOffset) {
    repeat();
  } else {
    number(p + context.normalOffset + 1);
  }
  *out++ = ' ';
  return out;
}

}  // namespace Tavrin
