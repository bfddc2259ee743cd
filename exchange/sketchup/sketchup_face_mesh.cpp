#include "exchange/sketchup/sketchup_face_mesh.h"

#include <cassert>

#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "platform/com/component_call.h"

namespace Tavrin {
namespace {

using namespace Com;

constexpr std::int32_t kMeshFlags = 7;  // points, normals and texture coordinates

struct Xyz {
  double x = 0.0, y = 0.0, z = 0.0;
};

// X, Y and Z of a point or vector.
template <class Value>
Xyz ValuesOf(Value* value) {
  Xyz xyz;
  RaisingCall(value, &Value::GetX, "GetX", &xyz.x);
  RaisingCall(value, &Value::GetY, "GetY", &xyz.y);
  RaisingCall(value, &Value::GetZ, "GetZ", &xyz.z);
  return xyz;
}

std::int32_t PointCount(SketchUpMesh* mesh) {
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPointCount, &count);
  return count;
}

void ReadUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount, bool front) {
  const std::int32_t count = PointCount(mesh);
  for (std::int32_t i = 1; i <= count; ++i) {
    ComPtr<SketchUpPoint> uvq;
    if (front) {
      TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetFrontUVQ, i, uvq.Receive());
    } else {
      TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetBackUVQ, i, uvq.Receive());
    }
    // Q is not divided out: the component hands out u and v as they are.
    const Xyz value = ValuesOf(uvq.Get());
    table.AddTextureCoordinate(value.x, value.y);
  }
  while (table.GetSize() < vertexCount) table.AddTextureCoordinate(0.0, 0.0);
}

}  // namespace

ComPtr<SketchUpMesh> GetSkpFaceMesh(CTavrinSketchUpReaderData& data, SketchUpFace* face, std::int32_t textureIndex) {
  ComPtr<SketchUpMesh> mesh;
  if (textureIndex > 0) {
    ComPtr<IUnknown> uvHelper;
    TAVRIN_COM_RAISING(face, SketchUpFace, GetUVHelper, 1, 1, data.textureWriterArg.Get(), textureIndex,
                       uvHelper.Receive());
    TAVRIN_COM_RAISING(face, SketchUpFace, GetMeshWithUVHelper, kMeshFlags, uvHelper.Get(), mesh.Receive());
  } else {
    TAVRIN_COM_RAISING(face, SketchUpFace, GetMesh, kMeshFlags, data.textureWriterArg.Get(), mesh.Receive());
  }
  return mesh;
}

void ReadSkpMesh(CTavrinGeometry& geometry, SketchUpMesh* mesh, std::vector<int>& corners) {
  CTavrinVerticiesTable* vertices = geometry.GetVerticesTable();
  CTavrinVerticiesNormalsTable* normals = geometry.GetNormalsTable();
  CTavrinPolygonsTable* polygons = geometry.GetPolygonsTable();
  assert(vertices != nullptr && normals != nullptr && polygons != nullptr);
  const int base = static_cast<int>(vertices->GetSize());

  const std::int32_t pointCount = PointCount(mesh);
  for (std::int32_t i = 1; i <= pointCount; ++i) {
    ComPtr<SketchUpPoint> point;
    TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPoint, i, point.Receive());
    const Xyz value = ValuesOf(point.Get());
    vertices->AddVertex(value.x, value.y, value.z);
  }
  for (std::int32_t i = 1; i <= pointCount; ++i) {
    ComPtr<SketchUpVector> normal;
    TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetNormal, i, normal.Receive());
    const Xyz value = ValuesOf(normal.Get());
    normals->AddVertex(value.x, value.y, value.z);
  }

  std::int32_t polygonCount = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonCount, &polygonCount);
  for (std::int32_t p = 1; p <= polygonCount; ++p) {
    std::int32_t cornerCount = 0;
    TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonPointCount, p, &cornerCount);
    corners.clear();
    for (std::int32_t c = 1; c <= cornerCount; ++c) {
      std::int32_t j = 0;
      TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonPointIndex, p, c, &j);
      // A negative number names the point of its absolute value (taken in 64 bits: -2^31 has none
      // in 32).
      const std::int64_t point = j < 0 ? -static_cast<std::int64_t>(j) : j;
      if (point < 1 || point > pointCount) continue;  // names no point of this mesh
      corners.push_back(base + static_cast<int>(point) - 1);
    }
    if (corners.size() < 3) continue;
    polygons->AddPolygon(corners.data(), static_cast<int>(corners.size()), false, 0, 0);
  }
}

void ReadSkpFrontUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount) {
  ReadUVs(mesh, table, vertexCount, true);
}

void ReadSkpBackUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount) {
  ReadUVs(mesh, table, vertexCount, false);
}

}  // namespace Tavrin
