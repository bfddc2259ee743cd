/*
 * Builds small scenes for the exchange tests. AddMeshObject creates a geometry and fills its
 * vertex and polygon tables. It then links the tables to the geometry and puts the geometry on a
 * new 3D object. A texture coordinate table and a material are added only when the caller supplies
 * them. The other helpers either wrap AddMeshObject or create a named material or a transform
 * holding a given matrix, all through the document's Create calls.
 */
#pragma once
// Small scene builders shared by the exchange tests.

#include <utility>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "platform/vector3.h"

namespace Tavrin::Testing {

// The pieces AddMeshObject created, handed back so a test can inspect or change each table;
// textureCoordinates stays null when no coordinates were given.
struct MeshObject {
  CTavrin3DObject* object = nullptr;
  CTavrinGeometry* geometry = nullptr;
  CTavrinVerticiesTable* vertices = nullptr;
  CTavrinPolygonsTable* polygons = nullptr;
  CTavrinTextureCoordinatesTable* textureCoordinates = nullptr;
};

// A 3D object in `document` showing a new geometry with `points` and `polygons` (no normals table),
// texture coordinates when `uvs` is not empty, and `material` when not null.
inline MeshObject AddMeshObject(CTavrinDocument* document, const std::vector<Platform::Vector3d>& points,
                                const std::vector<std::vector<int>>& polygons,
                                const std::vector<std::pair<double, double>>& uvs = {},
                                CTavrinMaterial* material = nullptr) {
  MeshObject mesh;
  mesh.geometry = CTavrinGeometry::Create(document);
  mesh.vertices = CTavrinVerticiesTable::Create(document);
  mesh.polygons = CTavrinPolygonsTable::Create(document);
  for (const Platform::Vector3d& p : points) mesh.vertices->AddVertex(p.x, p.y, p.z);
  for (const std::vector<int>& polygon : polygons) {
    // Each inner vector holds one polygon's indices into the vertex table filled above, passed
    // with its count; the three trailing arguments are the same for every polygon.
    mesh.polygons->AddPolygon(polygon.data(), static_cast<int>(polygon.size()), false, 0, 0);
  }
  mesh.geometry->SetVerticesTable(mesh.vertices);
  mesh.geometry->SetPolygonsTable(mesh.polygons);
  mesh.object = CTavrin3DObject::Create(document);
  mesh.object->SetGeometry(mesh.geometry);
  // An empty uvs leaves the object with no texture coordinate table at all, not an empty one.
  if (!uvs.empty()) {
    mesh.textureCoordinates = CTavrinTextureCoordinatesTable::Create(document);
    for (const auto& [u, v] : uvs) mesh.textureCoordinates->AddTextureCoordinate(u, v);
    mesh.object->SetTextureCoordinatesTable(mesh.textureCoordinates);
  }
  if (material) mesh.object->SetMaterial(material);
  return mesh;
}

// A triangle in the z = 0 plane, counter-clockwise seen from +z.
inline MeshObject AddTriangleObject(CTavrinDocument* document, CTavrinMaterial* material = nullptr) {
  // Walking the points 0, 1, 2 goes along +x and then toward +y, which is counter-clockwise seen
  // from +z.
  return AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {}, material);
}

inline CTavrinMaterial* AddMaterial(CTavrinDocument* document, const CTavrinString& name) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  material->SetName(name);
  return material;
}

inline CTavrinTransform* MakeTransform(CTavrinDocument* document, const CTavrinMatrix& matrix) {
  CTavrinTransform* transform = CTavrinTransform::Create(document);
  transform->SetMatrix(matrix);
  return transform;
}

}  // namespace Tavrin::Testing
