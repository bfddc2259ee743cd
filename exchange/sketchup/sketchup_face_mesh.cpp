/*
 * Turns one SketchUp face's mesh into rows of the scene's geometry tables. GetSkpFaceMesh asks the
 * face for a mesh with points, normals and texture coordinates, through a UV helper when the
 * texture index is above 0. ReadSkpMesh appends the points and normals, then the polygons,
 * renumbered past the vertices already in the table. ReadSkpFrontUVs or ReadSkpBackUVs appends one
 * side's coordinates and pads the table up to the vertex count. Every bulk read goes through the
 * shared scratch buffers, which only grow, so each read overwrites the previous mesh's values.
 */
#include "exchange/sketchup/sketchup_face_mesh.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstddef>
#include <span>
#include <string>

#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "platform/com/component_call.h"

namespace Tavrin::Detail {
namespace {

using namespace Platform::Com;

constexpr std::int32_t kMeshFlags = 7;  // points, normals and texture coordinates

// What one bulk call of the mesh fills: three values per point.
using TriplesCall = HRESULT (SketchUpMesh::*)(std::int32_t, double*);

std::int32_t PointCount(SketchUpMesh* mesh) {
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPointCount, &count);
  return count;
}

// Room for `count` values in `buffer`, as the capacity a bulk call takes.
template <class Buffer>
std::int32_t MakeRoom(Buffer& buffer, std::size_t count) {
  // Growing clears the buffer first, so no old values are copied into the new storage; a buffer
  // that is already large enough is kept, even when larger than needed.
  if (buffer.size() < count) {
    // What the buffer held is scratch: only the new room matters, mapped at once, then filled.
    buffer.clear();
    Platform::ReserveOnHugePages(buffer, count);
    buffer.resize(count);
  }
  // The whole buffer size is passed as the capacity, capped at INT32_MAX because the call takes a
  // 32-bit count; after a 300-point mesh the buffer holds 900 values, and a later 100-point mesh
  // is offered 900 slots.
  return static_cast<std::int32_t>(std::min<std::size_t>(buffer.size(), INT32_MAX));
}

// The mesh's `pointCount` triples, read with one call, in `scratch.values`.
const double* ReadTriples(SketchUpMesh* mesh, TriplesCall call, const char* name, std::int32_t pointCount,
                          CTavrinSkpMeshScratch& scratch) {
  // Three doubles per point: 100 points need 300 values.
  const std::int32_t capacity = MakeRoom(scratch.values, 3 * static_cast<std::size_t>(pointCount));
  RaisingCall(mesh, call, name, capacity, scratch.values.data());
  // The pointer stays valid only until the next read into scratch.values, so callers must use it
  // before reading again.
  return scratch.values.data();
}

void AppendTriples(CTavrin3DVectorsTable& table, const double* values, std::int32_t count) {
  table.Reserve(table.GetSize() + static_cast<unsigned>(count));
  // values advances by 3, so each iteration takes one x, y, z triple.
  for (std::int32_t i = 0; i < count; ++i, values += 3) table.AddVertex(values[0], values[1], values[2]);
}

void ReadUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount, bool front,
             CTavrinSkpMeshScratch& scratch) {
  const std::int32_t count = PointCount(mesh);
  if (count > 0) {
    const double* uvq = front ? ReadTriples(mesh, &SketchUpMesh::GetFrontUVQs, "GetFrontUVQs", count, scratch)
                              : ReadTriples(mesh, &SketchUpMesh::GetBackUVQs, "GetBackUVQs", count, scratch);
    // At least vertexCount is reserved, so the padding loop below needs no further growth.
    table.Reserve(std::max(vertexCount, table.GetSize() + static_cast<unsigned>(count)));
    // Q is not divided out: the component hands out u and v as they are.
    for (std::int32_t i = 0; i < count; ++i, uvq += 3) table.AddTextureCoordinate(uvq[0], uvq[1]);
  }
  while (table.GetSize() < vertexCount) table.AddTextureCoordinate(0.0, 0.0);
}

// Appends the mesh's polygons with their corners re-numbered from `base`.
void ReadPolygons(CTavrinPolygonsTable& polygons, SketchUpMesh* mesh, int base, std::int32_t pointCount,
                  CTavrinSkpMeshScratch& scratch) {
  std::int32_t polygonCount = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygonCount, &polygonCount);
  // With no polygons nothing is appended, and the corner buffers keep their old contents.
  if (polygonCount <= 0) return;
  std::int32_t cornerCount = 0;
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetCornerCount, &cornerCount);
  if (cornerCount <= 0) return;  // every polygon is short of corners
  // Both buffers are sized from the mesh's own counts before the single GetPolygons call fills
  // them.
  const std::int32_t countsRoom = MakeRoom(scratch.cornerCounts, static_cast<std::size_t>(polygonCount));
  const std::int32_t pointsRoom = MakeRoom(scratch.points, static_cast<std::size_t>(cornerCount));
  TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPolygons, countsRoom, scratch.cornerCounts.data(), pointsRoom,
                     scratch.points.data());

  polygons.Reserve(polygons.GetSize() + static_cast<unsigned>(polygonCount));
  std::vector<int>& corners = scratch.corners;
  const std::size_t total = static_cast<std::size_t>(cornerCount);
  std::size_t next = 0;
  for (std::int32_t p = 0; p < polygonCount; ++p) {
    const std::int32_t count = scratch.cornerCounts[static_cast<std::size_t>(p)];
    // A negative corner count is treated as 0, so that polygon takes nothing from the point list.
    const std::size_t n = count > 0 ? static_cast<std::size_t>(count) : 0;
    // Since next never exceeds total, total - next cannot underflow; with total 8, next 6 and n 3
    // this throws.
    if (n > total - next) {
      throw ComponentCallError(E_FAIL, SketchUpMesh::kName, "GetPolygons",
                               "the polygons' corner counts add up to more than GetCornerCount's " +
                                   std::to_string(cornerCount));
    }
    // corners is scratch storage, emptied and reused for each polygon.
    corners.clear();
    for (const std::int32_t j : std::span(scratch.points).subspan(next, n)) {
      // A negative number names the point of its absolute value (taken in 64 bits: -2^31 has none
      // in 32).
      const std::int64_t point = j < 0 ? -static_cast<std::int64_t>(j) : j;
      // Point numbers are 1-based: with pointCount 4, only 1 to 4 (or -1 to -4) are kept, and 0 or
      // 5 are dropped.
      if (point < 1 || point > pointCount) continue;  // names no point of this mesh
      // With base 10, point 2 becomes vertex 11, because this mesh's first point sits at position
      // base in the table.
      corners.push_back(base + static_cast<int>(point) - 1);
    }
    // next advances by the full count, dropped corners included, so the following polygon starts
    // at its own first corner.
    next += n;
    // A polygon left with fewer than three valid corners is skipped; its corners have already been
    // consumed.
    if (corners.size() < 3) continue;
    polygons.AddPolygon(corners.data(), static_cast<int>(corners.size()), false, 0, 0);
  }
}

}  // namespace

ComPtr<SketchUpMesh> GetSkpFaceMesh(CTavrinSketchUpReaderData& data, SketchUpFace* face, std::int32_t textureIndex) {
  ComPtr<SketchUpMesh> mesh;
  // Only a texture index above 0 uses a UV helper; 0 and negative indices take the plain mesh.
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

void ReadSkpMesh(CTavrinGeometry& geometry, SketchUpMesh* mesh, CTavrinSkpMeshScratch& scratch) {
  CTavrinVerticiesTable* vertices = geometry.GetVerticesTable();
  CTavrinVerticiesNormalsTable* normals = geometry.GetNormalsTable();
  CTavrinPolygonsTable* polygons = geometry.GetPolygonsTable();
  assert(vertices != nullptr && normals != nullptr && polygons != nullptr);
  // base is read before any points are appended, so the polygon corners refer to this mesh's own
  // vertices.
  const int base = static_cast<int>(vertices->GetSize());

  const std::int32_t pointCount = PointCount(mesh);
  // With no points, vertices and normals get nothing, but ReadPolygons still runs, and every
  // corner fails its 1..pointCount check.
  if (pointCount > 0) {
    AppendTriples(*vertices, ReadTriples(mesh, &SketchUpMesh::GetPoints, "GetPoints", pointCount, scratch),
                  pointCount);
    AppendTriples(*normals, ReadTriples(mesh, &SketchUpMesh::GetNormals, "GetNormals", pointCount, scratch),
                  pointCount);
  }
  ReadPolygons(*polygons, mesh, base, pointCount, scratch);
}

// The caller picks front or back per face; both wrappers pad the coordinates table the same way.
void ReadSkpFrontUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount,
                     CTavrinSkpMeshScratch& scratch) {
  ReadUVs(mesh, table, vertexCount, true, scratch);
}

void ReadSkpBackUVs(SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount,
                    CTavrinSkpMeshScratch& scratch) {
  ReadUVs(mesh, table, vertexCount, false, scratch);
}

}  // namespace Tavrin::Detail
