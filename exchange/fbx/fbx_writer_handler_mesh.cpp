// The mesh step of the FBX export: control points, one layer of normals, texture coordinates, the
// diffuse texture and the material, and the polygons of a 3D object.

#include "exchange/fbx/fbx_writer_handler.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"
#include "platform/fbx/fbx.h"

namespace Tavrin {

namespace Fbx = Platform::Fbx;

namespace {

// The tables of an object that take part: null where a table is missing or hidden, all null when
// the geometry is missing or hidden.
struct MeshTables {
  const CTavrinVerticiesTable* vertices = nullptr;
  const CTavrinVerticiesNormalsTable* normals = nullptr;
  const CTavrinPolygonsTable* polygons = nullptr;
  const CTavrinTextureCoordinatesTable* coordinates = nullptr;

  explicit MeshTables(const CTavrin3DObject* object) {
    const CTavrinGeometry* geometry = object->GetGeometry();
    if (!geometry || geometry->IsHidden()) return;
    vertices = Visible(geometry->GetVerticesTable());
    normals = Visible(geometry->GetNormalsTable());
    polygons = Visible(geometry->GetPolygonsTable());
    coordinates = Visible(object->GetTextureCoordinatesTable());
  }

  template <class Table>
  static const Table* Visible(const Table* table) {
    return table && !table->IsHidden() ? table : nullptr;
  }
};

template <class Table>
unsigned SizeOf(const Table* table) {
  return table ? table->GetSize() : 0;
}

// Whether the first three corners wind clockwise about the normal stored at the first corner.
bool RunsAgainstNormal(const CTavrinVerticiesTable& vertices, const CTavrinVerticiesNormalsTable& normals,
                       const CTavrinPolygonIndices& corners) {
  // Each Get may overwrite the element the previous one answered: copy at once.
  const Platform::Vector3d a = vertices.GetVertex(static_cast<unsigned>(corners[0])).Point();
  const Platform::Vector3d b = vertices.GetVertex(static_cast<unsigned>(corners[1])).Point();
  const Platform::Vector3d c = vertices.GetVertex(static_cast<unsigned>(corners[2])).Point();
  const Platform::Vector3d n = normals.GetVertex(static_cast<unsigned>(corners[0])).Point();
  return Platform::Dot(Platform::Cross(b - a, c - b), n) < 0.0;
}

}  // namespace

void CTavrinFBXWriterHandler::FillMesh(Fbx::Mesh* mesh, Fbx::Node* node, CTavrin3DObject* object) {
  const MeshTables tables(object);
  const unsigned vertexCount = SizeOf(tables.vertices);
  const unsigned normalCount = SizeOf(tables.normals);
  const unsigned coordinateCount = SizeOf(tables.coordinates);
  const unsigned polygonCount = SizeOf(tables.polygons);

  mesh->InitControlPoints(static_cast<int>(vertexCount));
  Fbx::Double3* points = mesh->GetControlPoints();
  for (unsigned i = 0; i < vertexCount; ++i) {
    const CTavrin3DVertex& vertex = tables.vertices->GetVertex(i);
    points[i] = {vertex.X(), vertex.Y(), vertex.Z()};
  }

  if (!mesh->GetLayer(0)) mesh->CreateLayer();
  Fbx::Layer* layer = mesh->GetLayer(0);
  Fbx::LayerElementNormal* normals = nullptr;
  if (normalCount > 0) {
    normals = mesh->CreateElementNormal("");
    normals->SetMappingMode(Fbx::MappingMode::ByControlPoint);
    normals->SetReferenceMode(Fbx::ReferenceMode::Direct);
    layer->SetNormals(normals);
  }
  Fbx::LayerElementUV* coordinates = nullptr;
  if (coordinateCount > 0) {
    coordinates = mesh->CreateElementUV("DiffuseUV");
    coordinates->SetMappingMode(Fbx::MappingMode::ByControlPoint);
    coordinates->SetReferenceMode(Fbx::ReferenceMode::Direct);
    layer->SetUVs(coordinates);
  }
  Fbx::LayerElementTexture* textures = mesh->CreateElementTexture("Diffuse Texture");
  textures->SetMappingMode(Fbx::MappingMode::ByPolygon);
  textures->SetReferenceMode(Fbx::ReferenceMode::IndexToDirect);
  layer->SetDiffuseTextures(textures);
  Fbx::LayerElementMaterial* materials = mesh->CreateElementMaterial("");
  materials->SetMappingMode(Fbx::MappingMode::ByPolygon);
  materials->SetReferenceMode(Fbx::ReferenceMode::IndexToDirect);
  layer->SetMaterials(materials);

  // A mirroring placement turns the faces inside out; negated normals keep them facing outwards.
  const bool mirrored = object->GetWorldMatrix(true).GetXform().Determinant() < 0.0;
  if (normals) {
    const double sign = mirrored ? -1.0 : 1.0;
    normals->GetDirectArray().Reserve(static_cast<int>(normalCount));
    for (unsigned i = 0; i < normalCount; ++i) {
      const CTavrin3DVertex& normal = tables.normals->GetVertex(i);
      normals->GetDirectArray().Add({sign * normal.X(), sign * normal.Y(), sign * normal.Z()});
    }
  }
  if (coordinates) {
    coordinates->GetDirectArray().Reserve(static_cast<int>(coordinateCount));
    for (unsigned i = 0; i < coordinateCount; ++i) {
      const CTavrinTextureCoordinate& uv = tables.coordinates->GetTextureCoordinate(i);
      coordinates->GetDirectArray().Add({uv.u, uv.v});
    }
  }

  // The object's one material is the first of its node's materials; a material that is not
  // written (a hidden one) gives none.
  int materialIndex = -1;
  int textureIndex = -1;
  if (const CTavrinMaterial* material = object->GetMaterial()) {
    if (const auto found = materialPositions_.find(material);
        found != materialPositions_.end() && found->second < materialCount_) {
      const int position = found->second;
      if (Fbx::Texture* texture = textures_[position]) textureIndex = textures->GetDirectArray().Add(texture);
      materialIndex = node->AddMaterial(phongMaterials_[position]);
    }
  }

  if (polygonCount == 0) return;
  std::size_t cornerCount = 0;
  for (unsigned p = 0; p < polygonCount; ++p) {
    if (const CTavrinPolygon* polygon = tables.polygons->GetPolygon(p)) cornerCount += polygon->indices.Size();
  }
  mesh->ReservePolygons(static_cast<int>(polygonCount), static_cast<int>(cornerCount));
  materials->GetIndexArray().Reserve(static_cast<int>(polygonCount));
  textures->GetIndexArray().Reserve(static_cast<int>(polygonCount));
  for (unsigned p = 0; p < polygonCount; ++p) {
    // Every polygon gets its per-polygon entries, so that they stay in step with the polygons; one
    // without corners is left out of the file together with them.
    mesh->BeginPolygon(materialIndex, textureIndex);
    if (const CTavrinPolygon* polygon = tables.polygons->GetPolygon(p)) {
      const CTavrinPolygonIndices& corners = polygon->indices;
      const bool reverse =
          normalCount > 0 && tables.vertices && corners.Size() > 2 &&
          RunsAgainstNormal(*tables.vertices, *tables.normals, corners);
      if (reverse) {
        for (int k = corners.Size() - 1; k >= 0; --k) mesh->AddPolygon(corners[k]);
      } else {
        for (int corner : corners) mesh->AddPolygon(corner);
      }
    }
    mesh->EndPolygon();
  }
}

}  // namespace Tavrin
