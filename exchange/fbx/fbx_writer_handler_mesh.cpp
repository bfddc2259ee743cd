// The mesh step of the FBX export: control points, one layer of normals, texture coordinates, the
// diffuse texture and the material, and the polygons of a 3D object.

#include "exchange/fbx/fbx_writer_handler.h"

#include <algorithm>
#include <vector>

#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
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

// Answers the elements of a vectors table as doubles: those inside `known` (already read from the
// table, in order) from there, the others through the table (its default element).
class VectorReader {
 public:
  VectorReader(const CTavrin3DVectorsTable* table, const Fbx::Double3* known, unsigned knownCount, double sign)
      : table_(table), known_(known), knownCount_(knownCount), sign_(sign) {}

  Platform::Vector3d operator()(int position) const {
    const auto at = static_cast<unsigned>(position);
    if (at < knownCount_) {
      const Fbx::Double3& value = known_[at];
      return {sign_ * value.x, sign_ * value.y, sign_ * value.z};
    }
    return table_->GetVertex(at).Point();
  }

 private:
  const CTavrin3DVectorsTable* table_;
  const Fbx::Double3* known_;
  unsigned knownCount_;
  // What the known values were multiplied by (1 or -1), undone on reading: exact.
  double sign_;
};

// Whether the first three corners wind clockwise about the normal stored at the first corner.
bool RunsAgainstNormal(const VectorReader& vertices, const VectorReader& normals,
                       const CTavrinPolygonIndices& corners) {
  const Platform::Vector3d a = vertices(corners[0]);
  const Platform::Vector3d b = vertices(corners[1]);
  const Platform::Vector3d c = vertices(corners[2]);
  const Platform::Vector3d n = normals(corners[0]);
  return Platform::Dot(Platform::Cross(b - a, c - b), n) < 0.0;
}

// Calls use(x, y, z) for the first `count` vectors of the table, in order: straight from the
// OpenSceneGraph array behind the table when it holds them all, else through the table.
template <class Use>
void ForEachVector(const CTavrin3DVectorsTable& table, unsigned count, Use&& use) {
  if (const osg::Vec3Array* array = OsgArrayBehind(&table); array && array->size() == count) {
    for (const osg::Vec3f& value : *array) use(value.x(), value.y(), value.z());
    return;
  }
  for (unsigned i = 0; i < count; ++i) {
    const CTavrin3DVertex& value = table.GetVertex(i);
    use(value.X(), value.Y(), value.Z());
  }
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
  if (tables.vertices) {
    Fbx::Double3* point = points;
    ForEachVector(*tables.vertices, vertexCount, [&](double x, double y, double z) { *point++ = {x, y, z}; });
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
  const double sign = mirrored ? -1.0 : 1.0;
  if (normals) {
    Fbx::LayerArray<Fbx::Double3>& target = normals->GetDirectArray();
    target.Reserve(static_cast<int>(normalCount));
    ForEachVector(*tables.normals, normalCount, [&](double x, double y, double z) { target.Add({sign * x, sign * y, sign * z}); });
  }
  if (coordinates) {
    Fbx::LayerArray<Fbx::Double2>& target = coordinates->GetDirectArray();
    target.Reserve(static_cast<int>(coordinateCount));
    if (const osg::Vec2Array* array = OsgArrayBehind(tables.coordinates); array && array->size() == coordinateCount) {
      for (const osg::Vec2f& uv : *array) target.Add({uv.x(), uv.y()});
    } else {
      for (unsigned i = 0; i < coordinateCount; ++i) {
        const CTavrinTextureCoordinate& uv = tables.coordinates->GetTextureCoordinate(i);
        target.Add({uv.u, uv.v});
      }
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
  tables.polygons->ForEachPolygon(
      [&](const CTavrinPolygon& polygon) { cornerCount += static_cast<std::size_t>(polygon.indices.Size()); });
  mesh->ReservePolygons(static_cast<int>(polygonCount), static_cast<int>(cornerCount));
  materials->GetIndexArray().Reserve(static_cast<int>(polygonCount));
  textures->GetIndexArray().Reserve(static_cast<int>(polygonCount));
  // The facing test reads the control points and normals written above rather than the tables.
  const bool testFacing = normalCount > 0 && tables.vertices;
  const VectorReader vertexReader(tables.vertices, points, vertexCount, 1.0);
  const VectorReader normalReader(tables.normals, normals ? normals->GetDirectArray().Values().data() : nullptr,
                                  normals ? normalCount : 0, sign);
  // Reversed corners: in place for the usual small polygons, on the heap beyond.
  constexpr int kInlineCorners = 8;
  int inlineReversed[kInlineCorners];
  std::vector<int> heapReversed;
  // Every polygon gets its per-polygon entries, so that they stay in step with the polygons; one
  // without corners is left out of the file together with them.
  tables.polygons->ForEachPolygon([&](const CTavrinPolygon& polygon) {
    const CTavrinPolygonIndices& corners = polygon.indices;
    if (testFacing && corners.Size() > 2 && RunsAgainstNormal(vertexReader, normalReader, corners)) {
      int* reversed = inlineReversed;
      if (corners.Size() > kInlineCorners) {
        heapReversed.resize(static_cast<std::size_t>(corners.Size()));
        reversed = heapReversed.data();
      }
      std::reverse_copy(corners.begin(), corners.end(), reversed);
      mesh->AddWholePolygon({reversed, static_cast<std::size_t>(corners.Size())}, materialIndex, textureIndex);
    } else {
      mesh->AddWholePolygon({corners.begin(), corners.end()}, materialIndex, textureIndex);
    }
  });
}

}  // namespace Tavrin
