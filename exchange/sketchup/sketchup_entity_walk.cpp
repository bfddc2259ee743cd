#include "exchange/sketchup/sketchup_entity_walk.h"

#include <algorithm>
#include <cstddef>
#include <functional>
#include <utility>
#include <vector>

#include "exchange/sketchup/sketchup_face_mesh.h"
#include "exchange/sketchup/sketchup_materials.h"
#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "platform/com/component_call.h"

namespace Tavrin::Detail {
namespace {

using namespace Platform::Com;

// One container: its faces, then its groups, then its component instances. `parent` is null at the
// top level and in the first pass; the material and texture index are those passed down by the
// enclosing groups and instances (null and kNoSkpTexture at the top).
void ReadSkpEntities(CTavrinSketchUpReaderData& data, SketchUpEntities* entities, CTavrinTransformNode* parent,
                     SketchUpMaterial* material, std::int32_t textureIndex);

// The 3D object collecting the faces of one material in the container being read (a null material:
// the faces without material), with the points and polygons of its faces read but not yet appended.
struct CTavrinSkpFaceObject {
  CTavrinMaterial* material;
  CTavrin3DObject* object;
  unsigned points;
  unsigned polygons;
};

// The face objects of the container being read, sorted by material address (only looked up, never
// walked in this order). Each container's faces start by emptying it; the storage is reused.
std::vector<CTavrinSkpFaceObject>& FaceObjects() {
  static std::vector<CTavrinSkpFaceObject> objects;
  return objects;
}

// The faces of a container are read in batches of at most this many: their meshes are requested
// first, so that each object's tables grow once per batch to their exact new size, then appended.
// The batch bounds how many meshes are held at once.
constexpr std::size_t kFacesPerBatch = 256;

std::int32_t CountOf(SketchUpCollection* collection) {
  std::int32_t count = 0;
  TAVRIN_COM_RAW(collection, SketchUpCollection, GetCount, &count);
  return count;
}

// Item `index` of the collection as its typed interface (null when the collection answers none).
template <class Item>
ComPtr<Item> ItemOf(SketchUpCollection* collection, std::int32_t index) {
  IUnknown* item = nullptr;
  TAVRIN_COM_RAW(collection, SketchUpCollection, GetItem, index, &item);
  return ComPtr<Item>(static_cast<Item*>(item));
}

bool IsVisible(SketchUpElement* element) {
  std::int32_t visible = 0;
  TAVRIN_COM_RAISING(element, SketchUpElement, IsVisible, &visible);
  return visible != 0;
}

CTavrinString TextOf(const BstrHolder& text) {
  return text.Get() == nullptr ? CTavrinString() : CTavrinString(std::u16string(text.Get(), text.Length()));
}

// A new 3D object of the scene with an empty geometry (vertices, normals and polygons tables), an
// empty texture-coordinates table and the material, placed under `parent`.
CTavrin3DObject* MakeFaceObject(CTavrinSketchUpReaderData& data, CTavrinMaterial* material,
                                CTavrinTransformNode* parent) {
  CTavrin3DObject* object = CTavrin3DObject::Create(data.scene);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(data.scene);
  geometry->SetVerticesTable(CTavrinVerticiesTable::Create(data.scene));
  geometry->SetNormalsTable(CTavrinVerticiesNormalsTable::Create(data.scene));
  geometry->SetPolygonsTable(CTavrinPolygonsTable::Create(data.scene));
  object->SetGeometry(geometry);
  object->SetTextureCoordinatesTable(CTavrinTextureCoordinatesTable::Create(data.scene));
  object->SetMaterial(material);
  object->SetParent(parent);
  return object;
}

std::uint32_t MeshCount(SketchUpMesh* mesh, HRESULT (SketchUpMesh::*call)(std::int32_t*), const char* name) {
  std::int32_t count = 0;
  RaisingCall(mesh, call, name, &count);
  return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

// Appends the batch's meshes to their objects' tables, each object's tables first grown once to
// their new size.
void FlushFaces(CTavrinSketchUpReaderData& data) {
  for (CTavrinSkpFaceObject& entry : FaceObjects()) {
    if (entry.points == 0 && entry.polygons == 0) continue;
    CTavrinGeometry* geometry = entry.object->GetGeometry();
    const unsigned points = geometry->GetVerticesTable()->GetSize() + entry.points;
    geometry->GetVerticesTable()->Reserve(points);
    geometry->GetNormalsTable()->Reserve(points);
    entry.object->GetTextureCoordinatesTable()->Reserve(points);
    CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
    polygons->Reserve(polygons->GetSize() + entry.polygons);
    entry.points = 0;
    entry.polygons = 0;
  }
  for (const CTavrinSkpPendingFace& face : data.pendingFaces) {
    CTavrinGeometry* geometry = face.object->GetGeometry();
    ReadSkpMesh(*geometry, face.mesh.Get(), data.meshScratch);
    CTavrinTextureCoordinatesTable* coordinates = face.object->GetTextureCoordinatesTable();
    const unsigned vertexCount = geometry->GetVerticesTable()->GetSize();
    if (face.front) {
      ReadSkpFrontUVs(face.mesh.Get(), *coordinates, vertexCount, data.meshScratch);
    } else {
      ReadSkpBackUVs(face.mesh.Get(), *coordinates, vertexCount, data.meshScratch);
    }
  }
  data.pendingFaces.clear();
}

void ReadSkpFace(CTavrinSketchUpReaderData& data, SketchUpFace* face, CTavrinTransformNode* parent,
                 SketchUpMaterial* inherited, std::int32_t inheritedIndex) {
  const ComPtr<SketchUpElement> element = QueryRaw<SketchUpElement>(face);
  if (!IsVisible(element.Get())) return;

  const CTavrinSkpFaceMaterial chosen = GetSkpFaceMaterial(data, face, inherited, inheritedIndex);
  if (data.firstPass) return;

  CTavrinMaterial* material = ReadSkpMaterial(data, chosen.material.Get(), chosen.textureIndex);
  std::vector<CTavrinSkpFaceObject>& objects = FaceObjects();
  auto entry = std::lower_bound(objects.begin(), objects.end(), material,
                                [](const CTavrinSkpFaceObject& e, const CTavrinMaterial* m) {
                                  return std::less<const CTavrinMaterial*>()(e.material, m);
                                });
  if (entry == objects.end() || entry->material != material) {
    CTavrin3DObject* object = MakeFaceObject(data, material, parent);
    entry = objects.insert(entry, CTavrinSkpFaceObject{material, object, 0, 0});
  }

  ComPtr<SketchUpMesh> mesh = GetSkpFaceMesh(data, face, chosen.textureIndex);
  const std::uint32_t points = MeshCount(mesh.Get(), &SketchUpMesh::GetPointCount, "GetPointCount");
  const std::uint32_t polygons = MeshCount(mesh.Get(), &SketchUpMesh::GetPolygonCount, "GetPolygonCount");
  // The side whose coordinates count: the front when the face shows its own front material (or
  // shows none and inherits none), else the back.
  const bool front = IsSameObject(chosen.material.Get(), chosen.front.Get());
  data.pendingFaces.push_back(CTavrinSkpPendingFace{entry->object, std::move(mesh), front});
  entry->points += points;
  entry->polygons += polygons;
}

void ReadSkpFaces(CTavrinSketchUpReaderData& data, SketchUpEntities* entities, CTavrinTransformNode* parent,
                  SketchUpMaterial* material, std::int32_t textureIndex) {
  ComPtr<SketchUpCollection> faces;
  TAVRIN_COM_RAW(entities, SketchUpEntities, GetFaces, faces.Receive());
  const std::int32_t count = CountOf(faces.Get());
  FaceObjects().clear();
  // The meshes held go with the batch, whether it was appended or an error ended it.
  struct PendingRelease {
    std::vector<CTavrinSkpPendingFace>& faces;
    ~PendingRelease() { faces.clear(); }
  } release{data.pendingFaces};
  for (std::int32_t index = 0; index < count; ++index) {
    const ComPtr<SketchUpFace> face = ItemOf<SketchUpFace>(faces.Get(), index);
    ReadSkpFace(data, face.Get(), parent, material, textureIndex);
    if (data.pendingFaces.size() >= kFacesPerBatch) FlushFaces(data);
  }
  FlushFaces(data);
}

// A new transform of the scene holding the component's matrix (given column by column).
CTavrinTransform* ReadSkpTransform(CTavrinSketchUpReaderData& data, SketchUpTransform* transform) {
  double values[16] = {};
  TAVRIN_COM_RAISING(transform, SketchUpTransform, GetMatrix, values);
  CTavrinTransform* result = CTavrinTransform::Create(data.scene);
  CTavrinMatrix matrix;
  for (int i = 0; i < 16; ++i) matrix.GetXform().m[i % 4][i / 4] = values[i];
  result->SetMatrix(matrix);
  return result;
}

// What a group and a component instance differ in.
struct GroupKind {
  using Item = SketchUpGroup;
  static void GetCollection(SketchUpEntities* entities, ComPtr<SketchUpCollection>& collection) {
    TAVRIN_COM_RAW(entities, SketchUpEntities, GetGroups, collection.Receive());
  }
  static void GetTransform(Item* item, ComPtr<SketchUpTransform>& transform) {
    TAVRIN_COM_RAISING(item, SketchUpGroup, GetTransform, transform.Receive());
  }
  static void GetName(Item* item, BstrHolder& name) { TAVRIN_COM_RAISING(item, SketchUpGroup, GetName, name.Receive()); }
  static std::int32_t LoadTexture(CTavrinSketchUpReaderData& data, Item* item) {
    std::int32_t loaded = 0, index = 0;
    TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, LoadGroup, item, &loaded);
    TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, GetGroupTextureIndex, item, &index);
    return index;
  }
  static ComPtr<SketchUpEntities> Contents(Item* item) {
    ComPtr<IUnknown> entities;
    TAVRIN_COM_RAISING(item, SketchUpGroup, GetEntities, entities.Receive());
    return QueryRaw<SketchUpEntities>(entities.Get());
  }
};

struct InstanceKind {
  using Item = SketchUpComponentInstance;
  static void GetCollection(SketchUpEntities* entities, ComPtr<SketchUpCollection>& collection) {
    TAVRIN_COM_RAW(entities, SketchUpEntities, GetComponentInstances, collection.Receive());
  }
  static void GetTransform(Item* item, ComPtr<SketchUpTransform>& transform) {
    TAVRIN_COM_RAISING(item, SketchUpComponentInstance, GetTransform, transform.Receive());
  }
  static void GetName(Item* item, BstrHolder& name) {
    TAVRIN_COM_RAISING(item, SketchUpComponentInstance, GetName, name.Receive());
  }
  static std::int32_t LoadTexture(CTavrinSketchUpReaderData& data, Item* item) {
    std::int32_t loaded = 0, index = 0;
    TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriterEx, LoadComponentInstance, item, &loaded);
    TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, item,
                       &index);
    return index;
  }
  static ComPtr<SketchUpEntities> Contents(Item* item) { return QueryRaw<SketchUpEntities>(item); }
};

template <class Kind>
void ReadSkpContainers(CTavrinSketchUpReaderData& data, SketchUpEntities* entities, CTavrinTransformNode* parent,
                       SketchUpMaterial* material, std::int32_t textureIndex) {
  using Item = typename Kind::Item;
  ComPtr<SketchUpCollection> collection;
  Kind::GetCollection(entities, collection);
  const std::int32_t count = CountOf(collection.Get());
  for (std::int32_t index = 0; index < count; ++index) {
    const ComPtr<Item> item = ItemOf<Item>(collection.Get(), index);
    const ComPtr<SketchUpElement> element = QueryRaw<SketchUpElement>(item.Get());
    if (!IsVisible(element.Get())) continue;

    CTavrinTransformNode* node = nullptr;
    if (!data.firstPass) {
      ComPtr<SketchUpTransform> transform;
      Kind::GetTransform(item.Get(), transform);
      CTavrinTransform* placement = ReadSkpTransform(data, transform.Get());
      node = CTavrinTransformNode::Create(data.scene);
      BstrHolder name;
      Kind::GetName(item.Get(), name);
      node->SetName(TextOf(name));
      node->SetTransform(placement);
      node->SetParent(parent);
    }

    ComPtr<SketchUpMaterial> childMaterial;
    std::int32_t childIndex = textureIndex;
    std::int32_t hasMaterial = 0;
    TAVRIN_COM_RAISING(element.Get(), SketchUpElement, HasMaterial, &hasMaterial);
    if (hasMaterial != 0) {
      TAVRIN_COM_RAISING(element.Get(), SketchUpElement, GetMaterial, childMaterial.Receive());
      std::int32_t textured = 0;
      TAVRIN_COM_RAISING(childMaterial.Get(), SketchUpMaterial, HasTexture, &textured);
      if (textured != 0) childIndex = ToSkpTextureIndex(Kind::LoadTexture(data, item.Get()));
    }

    const ComPtr<SketchUpEntities> contents = Kind::Contents(item.Get());
    ReadSkpEntities(data, contents.Get(), node, hasMaterial != 0 ? childMaterial.Get() : material, childIndex);
  }
}

void ReadSkpEntities(CTavrinSketchUpReaderData& data, SketchUpEntities* entities, CTavrinTransformNode* parent,
                     SketchUpMaterial* material, std::int32_t textureIndex) {
  ReadSkpFaces(data, entities, parent, material, textureIndex);
  ReadSkpContainers<GroupKind>(data, entities, parent, material, textureIndex);
  ReadSkpContainers<InstanceKind>(data, entities, parent, material, textureIndex);
}


}  // namespace

void LoadSkpEntityTextures(CTavrinSketchUpReaderData& data, SketchUpEntities* entities) {
  data.firstPass = true;
  ReadSkpEntities(data, entities, nullptr, nullptr, kNoSkpTexture);
}

void BuildSkpEntities(CTavrinSketchUpReaderData& data, SketchUpEntities* entities) {
  data.firstPass = false;
  ReadSkpEntities(data, entities, nullptr, nullptr, kNoSkpTexture);
}

}  // namespace Tavrin::Detail
