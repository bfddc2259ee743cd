#include "model/scene/normal_orientation.h"

#include <map>

#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

namespace {

// The objects that use one normals table, by how their normals lie against their faces.
struct NormalsGroup {
  CTavrinVerticiesNormalsTable* table = nullptr;
  CTavrinEntitySet inverted;
  CTavrinEntitySet agreeing;
};

// Gives the inverted objects' geometries a negated copy of the group's table; their other users
// keep the old table through one new geometry per old geometry.
CTavrinVerticiesNormalsTable* SplitGroup(const NormalsGroup& group) {
  CTavrinVerticiesNormalsTable* old = group.table;
  CTavrinVerticiesNormalsTable* negated = CTavrinVerticiesNormalsTable::Create(old->GetID().GetDocument());
  for (unsigned i = 0; i < old->GetSize(); ++i) {
    const CTavrin3DVertex& v = old->GetVertex(i);
    negated->AddVertex(v.X(), v.Y(), v.Z());
  }
  negated->Negate();

  CTavrinEntitySet geometries;
  for (CTavrinEntity* object : group.inverted) {
    if (CTavrinGeometry* geometry = static_cast<CTavrin3DObject*>(object)->GetGeometry()) geometries.insert(geometry);
  }
  for (CTavrinEntity* entity : geometries) {
    auto* geometry = static_cast<CTavrinGeometry*>(entity);
    geometry->SetNormalsTable(negated);
    CTavrinGeometry* keeper = nullptr;
    for (CTavrin3DObject* user : geometry->GetUserObjects()) {
      if (!user || group.inverted.count(user) != 0) continue;
      if (!keeper) {
        keeper = CTavrinGeometry::Create(geometry->GetID().GetDocument());
        keeper->SetVerticesTable(geometry->GetVerticesTable());
        keeper->SetNormalsTable(old);
        keeper->SetPolygonsTable(geometry->GetPolygonsTable());
      }
      user->SetGeometry(keeper);
    }
  }
  return negated;
}

}  // namespace

std::vector<CTavrinVerticiesNormalsTable*> OrientNormalsToPolygons(const std::vector<CTavrinSceneNode*>& roots) {
  std::vector<CTavrin3DObject*> objects;
  for (CTavrinSceneNode* root : roots) {
    if (!root) continue;
    for (CTavrin3DObject* object : root->Collect3DObjects()) objects.push_back(object);
    if (root->GetType() == EntityType::k3DObject) objects.push_back(static_cast<CTavrin3DObject*>(root));
  }

  // Groups by the normals table's handle, so that they are handled in the same order in every run.
  std::map<CTavrinID, NormalsGroup> groups;
  for (CTavrin3DObject* object : objects) {
    CTavrinGeometry* geometry = object->GetGeometry();
    if (!geometry) continue;
    geometry->ComputeVertexNormals(false);
    CTavrinVerticiesNormalsTable* table = geometry->GetNormalsTable();
    if (!table) continue;
    NormalsGroup& group = groups[table->GetID()];
    group.table = table;
    (object->HasInvertedNormals() ? group.inverted : group.agreeing).insert(object);
  }

  std::vector<CTavrinVerticiesNormalsTable*> changed;
  for (const auto& [handle, group] : groups) {
    if (group.inverted.empty()) continue;
    if (group.agreeing.empty()) {
      group.table->Negate();
      changed.push_back(group.table);
      continue;
    }
    CTavrinVerticiesNormalsTable* negated = SplitGroup(group);
    changed.push_back(group.table);
    changed.push_back(negated);
  }
  return changed;
}

}  // namespace Tavrin
