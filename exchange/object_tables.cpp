/*
 * Collects per-object parallel lists of world matrix, geometry, tables, material index and used
 * vertex indices, so all share the position AddObject returns. Light sources and their matrices
 * form their own parallel lists. Materials, lights and decals are deduplicated through maps and
 * sets, keeping the order they were first seen. The constructor reserves material position 0 for
 * objects without one, and Clear empties every list, that entry included. GetElementCounts reads
 * the per-object lists for one table type.
 */
#include "exchange/object_tables.h"

#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/core/resolve.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "platform/huge_pages.h"

namespace Tavrin {

CTavrinObjectTables::CTavrinObjectTables() {
  // Position 0 stands for having no material, so the first real material gets index 1.
  materials.push_back(nullptr);
  materialIndices[nullptr] = 0;
}

int CTavrinObjectTables::AddObject(CTavrin3DObject* object, const CTavrinMatrix& world) {
  CTavrinEntity* decal = object->GetDecalID().GetEntity();
  CTavrinMaterial* material = ResolveAs<CTavrinMaterial>(object->GetMaterialID());
  CTavrinGeometry* geometry = ResolveAs<CTavrinGeometry>(object->GetGeometryID());
  CTavrinVerticiesTable* vertices = nullptr;
  CTavrinVerticiesNormalsTable* normals = nullptr;
  CTavrinPolygonsTable* polygons = nullptr;
  if (geometry) {
    vertices = ResolveAs<CTavrinVerticiesTable>(geometry->GetVerticesTableID());
    normals = ResolveAs<CTavrinVerticiesNormalsTable>(geometry->GetNormalsTableID());
    polygons = ResolveAs<CTavrinPolygonsTable>(geometry->GetPolygonsTableID());
  }
  CTavrinTextureCoordinatesTable* textureCoordinates =
      ResolveAs<CTavrinTextureCoordinatesTable>(object->GetTextureCoordinatesTableID());

  // Every object gets an entry, empty when it has no polygons, so usedVertexIndices stays parallel
  // to the other lists.
  std::vector<int>& used = usedVertexIndices.emplace_back();
  if (polygons) {
    // SplitQuads runs on the shared polygons table before the used indices are collected from it.
    polygons->SplitQuads();
    CollectUsedVertexIndices(polygons, used);
  }

  Platform::GrowOnHugePages(objectMatrices);
  objectMatrices.push_back(world);
  geometries.push_back(geometry);
  textureCoordinatesTables.push_back(textureCoordinates);
  verticesTables.push_back(vertices);
  normalsTables.push_back(normals);
  polygonsTables.push_back(polygons);

  // A material seen before keeps its first index: two objects sharing one material both get, say,
  // 1.
  if (material && materialIndices.find(material) == materialIndices.end()) {
    materialIndices[material] = static_cast<int>(materials.size());
    materials.push_back(material);
  }
  const auto entry = materialIndices.find(material);
  // Only after Clear can the null pointer be missing; such an object falls back on position 0.
  objectMaterialIndices.push_back(entry != materialIndices.end() ? entry->second : 0);

  // insert(...).second is true only the first time, so each decal is listed once, in first-seen
  // order.
  if (decal && seenDecals.insert(decal).second) decals.push_back(decal);

  // The position is that of the entries just pushed. An object added twice maps to its latest
  // position.
  const int position = static_cast<int>(objectMaterialIndices.size()) - 1;
  objectIndices[object] = position;
  objects.push_back(object);
  return position;
}

int CTavrinObjectTables::AddLightSource(CTavrinLightSource* lightSource, const CTavrinMatrix& world) {
  // A null light source adds nothing and answers 0.
  if (!lightSource) return 0;
  lightSourceMatrices.push_back(world);
  lightSources.push_back(lightSource);
  CTavrinLight* light = ResolveAs<CTavrinLight>(lightSource->GetLightID());
  // Each light is listed once, however many light sources refer to it.
  if (light && seenLights.insert(light).second) lights.push_back(light);
  return static_cast<int>(lightSources.size()) - 1;
}

std::vector<int> CTavrinObjectTables::GetElementCounts(int typeCode) const {
  std::vector<int> counts;
  const std::size_t n = objects.size();
  counts.reserve(n);
  // Vertex-like tables report how many vertex indices the object uses rather than their own size,
  // and 0 when the table is missing or empty.
  auto usedCountWhen = [&](std::size_t i, bool present) {
    return present ? static_cast<int>(usedVertexIndices[i].size()) : 0;
  };
  switch (typeCode) {
    case EntityType::kVerticiesTable:
      for (std::size_t i = 0; i < n; ++i) counts.push_back(usedCountWhen(i, verticesTables[i] && verticesTables[i]->GetSize() > 0));
      break;
    case EntityType::kVerticiesNormalsTable:
      for (std::size_t i = 0; i < n; ++i) counts.push_back(usedCountWhen(i, normalsTables[i] && normalsTables[i]->GetSize() > 0));
      break;
    case EntityType::kTextureCoordinatesTable:
      for (std::size_t i = 0; i < n; ++i) {
        counts.push_back(usedCountWhen(i, textureCoordinatesTables[i] && textureCoordinatesTables[i]->GetSize() > 0));
      }
      break;
    case EntityType::kPolygonsTable:
      // The polygon count is the table's size as it stands after SplitQuads.
      for (std::size_t i = 0; i < n; ++i) counts.push_back(polygonsTables[i] ? static_cast<int>(polygonsTables[i]->GetSize()) : 0);
      break;
    default:
      // Other type codes give an empty list, not one zero per object.
      break;
  }
  return counts;
}

// Every list, map and set is emptied, including the null-material entry the constructor made.
void CTavrinObjectTables::Clear() {
  objectMatrices.clear();
  materials.clear();
  objectMaterialIndices.clear();
  geometries.clear();
  textureCoordinatesTables.clear();
  verticesTables.clear();
  normalsTables.clear();
  polygonsTables.clear();
  objects.clear();
  lightSources.clear();
  lights.clear();
  lightSourceMatrices.clear();
  decals.clear();
  usedVertexIndices.clear();
  objectIndices.clear();
  materialIndices.clear();
  seenLights.clear();
  seenDecals.clear();
}

}  // namespace Tavrin
