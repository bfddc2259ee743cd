#include "model/scene/normal_orientation.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

namespace {

// One 3D object with the normals table its geometry uses and how its normals lie against its faces.
struct NormalsUse {
  CTavrinVerticiesNormalsTable* table;
  CTavrin3DObject* object;
  bool inverted;
};

// The objects that use one normals table, by how their normals lie against their faces; each list
// in handle order without repeats.
struct NormalsGroup {
  CTavrinVerticiesNormalsTable* table = nullptr;
  std::vector<CTavrin3DObject*> inverted;
  std::vector<CTavrin3DObject*> agreeing;
};

// Gives the inverted objects' geometries a negated copy of the group's table; their other users
// keep the old table through one new geometry per old geometry.
CTavrinVerticiesNormalsTable* SplitGroup(const NormalsGroup& group) {
  CTavrinVerticiesNormalsTable* old = group.table;
  CTavrinVerticiesNormalsTable* negated = CTavrinVerticiesNormalsTable::Create(old->GetID().GetDocument());
  negated->Reserve(old->GetSize());
  for (unsigned i = 0; i < old->GetSize(); ++i) {
    const CTavrin3DVertex& v = old->GetVertex(i);
    negated->AddVertex(v.X(), v.Y(), v.Z());
  }
  negated->Negate();

  const CTavrinEntityHandleOrder order;
  std::vector<CTavrinGeometry*> geometries;
  for (CTavrin3DObject* object : group.inverted) {
    if (CTavrinGeometry* geometry = object->GetGeometry()) geometries.push_back(geometry);
  }
  std::sort(geometries.begin(), geometries.end(), order);
  geometries.erase(std::unique(geometries.begin(), geometries.end()), geometries.end());
  for (CTavrinGeometry* geometry : geometries) {
    geometry->SetNormalsTable(negated);
    CTavrinGeometry* keeper = nullptr;
    for (CTavrin3DObject* user : geometry->GetUserObjects()) {
      if (!user || std::binary_search(group.inverted.begin(), group.inverted.end(), user, order)) continue;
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

  // The normals are computed in object order (a computation may make a table); the uses are then
  // sorted by the table's handle and the object's, so that the groups are handled in the same order
  // in every run.
  std::vector<NormalsUse> uses;
  uses.reserve(objects.size());
  for (CTavrin3DObject* object : objects) {
    CTavrinGeometry* geometry = object->GetGeometry();
    if (!geometry) continue;
    geometry->ComputeVertexNormals(false);
    CTavrinVerticiesNormalsTable* table = geometry->GetNormalsTable();
    if (!table) continue;
    uses.push_back({table, object, object->HasInvertedNormals()});
  }
  const CTavrinEntityHandleOrder order;
  std::sort(uses.begin(), uses.end(), [&](const NormalsUse& a, const NormalsUse& b) {
    if (a.table != b.table) return order(a.table, b.table);
    return order(a.object, b.object);
  });
  uses.erase(std::unique(uses.begin(), uses.end(),
                         [](const NormalsUse& a, const NormalsUse& b) { return a.object == b.object; }),
             uses.end());

  std::vector<CTavrinVerticiesNormalsTable*> changed;
  NormalsGroup group;
  for (std::size_t first = 0; first < uses.size();) {
    group.table = uses[first].table;
    group.inverted.clear();
    group.agreeing.clear();
    std::size_t next = first;
    for (; next < uses.size() && uses[next].table == group.table; ++next) {
      (uses[next].inverted ? group.inverted : group.agreeing).push_back(uses[next].object);
    }
    first = next;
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
