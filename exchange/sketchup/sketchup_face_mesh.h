#pragma once
// The meshes of SketchUp faces, appended to the tables of the 3D object that collects them.

#include <cstdint>
#include <vector>

#include "model/core/forward.h"
#include "platform/com/com.h"
#include "platform/huge_pages.h"

namespace Tavrin {

struct CTavrinSketchUpReaderData;

namespace Detail {

// Scratch space of the face meshes, reused for every face so that reading one allocates nothing
// once the buffers have grown to the largest face: one kind of the mesh's values, the polygons'
// corner counts and corners as the component hands them, and one polygon's corners.
struct CTavrinSkpMeshScratch {
  Platform::HugePageVector<double> values;
  Platform::HugePageVector<std::int32_t> cornerCounts;
  Platform::HugePageVector<std::int32_t> points;
  std::vector<int> corners;
};

// The face's mesh (points, normals and coordinates, flags 7): through a UV helper for a texture
// index above 0, otherwise the plain request.
Platform::Com::ComPtr<Platform::Com::SketchUpMesh> GetSkpFaceMesh(CTavrinSketchUpReaderData& data, Platform::Com::SketchUpFace* face,
                                              std::int32_t textureIndex);

// Appends the mesh's points to the geometry's vertices table, its normals to the normals table and
// its polygons, re-numbered to 0-based positions after the vertices already there, to the polygons
// table (corners as the component gives them, nothing triangulated). A corner naming no point of
// the mesh is dropped, and so is a polygon left with fewer than three corners. The geometry must
// have its three tables.
void ReadSkpMesh(CTavrinGeometry& geometry, Platform::Com::SketchUpMesh* mesh, CTavrinSkpMeshScratch& scratch);

// Append the mesh's front (back) UVQ coordinates as (u, v) to `table`, then (0, 0) until the table
// holds `vertexCount` entries.
void ReadSkpFrontUVs(Platform::Com::SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount,
                     CTavrinSkpMeshScratch& scratch);
void ReadSkpBackUVs(Platform::Com::SketchUpMesh* mesh, CTavrinTextureCoordinatesTable& table, unsigned vertexCount,
                    CTavrinSkpMeshScratch& scratch);

}  // namespace Detail
}  // namespace Tavrin
