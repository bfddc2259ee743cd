#pragma once
// CheckDocument: the invariants every operation on a document must keep, for tests to assert after
// each build, load, copy and pass.

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/core/document.h"
#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/decal.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"

namespace Tavrin::Testing {

namespace DocumentChecks {

// The twenty type codes.
inline std::vector<int> AllTypes() {
  std::vector<int> types;
  for (int bit = 0; bit < EntityType::kCount; ++bit) types.push_back(1 << bit);
  return types;
}

inline std::string Describe(CTavrinEntity* entity) {
  return entity ? entity->GetName()->ToUtf8() : std::string("(null)");
}

// A set handle must resolve to an entity of its own type code whose own handle is the same.
inline void CheckHandle(std::vector<std::string>& problems, CTavrinEntity* holder, const char* what,
                        const CTavrinID& handle, int expectedType) {
  if (handle.GetIndex() == 0) return;
  CTavrinEntity* target = handle.GetEntity();
  std::ostringstream text;
  if (!target) {
    text << Describe(holder) << ": " << what << " handle (type " << handle.GetType() << ", index " << handle.GetIndex()
         << ") resolves to nothing";
  } else if (target->GetType() != handle.GetType() || !(target->GetID() == handle)) {
    text << Describe(holder) << ": " << what << " handle resolves to " << Describe(target) << " of another handle";
  } else if (expectedType != 0 && (handle.GetType() & expectedType) == 0) {
    text << Describe(holder) << ": " << what << " handle names type " << handle.GetType();
  } else {
    return;
  }
  problems.push_back(text.str());
}

// `users` of `owner` must be exactly the handles in `expected`.
inline void CheckUsers(std::vector<std::string>& problems, CTavrinEntity* owner, const std::set<CTavrinID>& users,
                       const std::set<CTavrinID>& expected) {
  if (users == expected) return;
  std::ostringstream text;
  text << Describe(owner) << ": " << users.size() << " users recorded, " << expected.size()
       << " entities refer to it (or other ones)";
  problems.push_back(text.str());
}

}  // namespace DocumentChecks

// Every problem found in `document`:
// - each entity sits at the position its own handle names, in the list of its type, and its handle
//   names this document;
// - every set handle that an entity holds resolves to an entity of the handle's type, of the class
//   the link expects;
// - user sets are symmetric: a transform's users (and its user count), a geometry's, a vertices or
//   normals table's, a texture-coordinates table's, a material's and a decal's objects, and a
//   light's light sources, are exactly the entities of this document whose handles name it;
// - a node whose parent handle names a node is listed among that node's children.
// Entities of other documents that refer to this document's entities are not counted.
inline std::vector<std::string> CheckDocument(const CTavrinDocument* document) {
  using namespace DocumentChecks;
  std::vector<std::string> problems;
  std::map<CTavrinID, std::set<CTavrinID>> referrers;  // target handle -> handles of the entities naming it
  auto refer = [&referrers](const CTavrinID& target, CTavrinEntity* by) {
    if (target.GetIndex() != 0) referrers[target].insert(by->GetID());
  };
  for (int type : AllTypes()) {
    for (unsigned i = 0; i < document->GetEntityCount(type); ++i) {
      CTavrinEntity* entity = document->GetEntityOfType(type, i);
      if (!entity) {
        problems.push_back("a null entity in list " + std::to_string(type));
        continue;
      }
      const CTavrinID id = entity->GetID();
      if (entity->GetType() != type || id.GetIndex() != i || id.GetType() != type ||
          !(id.GetDocumentUuid() == document->GetUuid())) {
        problems.push_back(Describe(entity) + ": its own handle does not name its place");
      }
      if (i == 0) continue;
      if (auto* node = dynamic_cast<CTavrinSceneNode*>(entity)) {
        CheckHandle(problems, node, "parent", node->GetParentID(), 0);
        CheckHandle(problems, node, "transform", node->GetTransformID(), EntityType::kTransform);
        for (const CTavrinID& child : node->GetChildrenIDs()) CheckHandle(problems, node, "child", child, 0);
        refer(node->GetTransformID(), node);
        if (CTavrinSceneNode* parent = node->GetParent(false)) {
          const std::list<CTavrinID>& siblings = parent->GetChildrenIDs();
          if (std::find(siblings.begin(), siblings.end(), id) == siblings.end()) {
            problems.push_back(Describe(node) + ": not among its parent's children");
          }
        }
      }
      if (auto* object = dynamic_cast<CTavrin3DObject*>(entity)) {
        CheckHandle(problems, object, "geometry", object->GetGeometryID(), EntityType::kGeometry);
        CheckHandle(problems, object, "material", object->GetMaterialID(), EntityType::kMaterial);
        CheckHandle(problems, object, "texture coordinates", object->GetTextureCoordinatesTableID(),
                    EntityType::kTextureCoordinatesTable);
        CheckHandle(problems, object, "decal", object->GetDecalID(), EntityType::kDecal);
        CheckHandle(problems, object, "decal transform", object->GetDecalTransformID(), EntityType::kTransform);
        CheckHandle(problems, object, "decal texture coordinates", object->GetDecalTextureCoordinatesID(),
                    EntityType::kTextureCoordinatesTable);
        refer(object->GetGeometryID(), object);
        refer(object->GetMaterialID(), object);
        refer(object->GetTextureCoordinatesTableID(), object);
        refer(object->GetDecalID(), object);
      }
      if (auto* source = dynamic_cast<CTavrinLightSource*>(entity)) {
        CheckHandle(problems, source, "light", source->GetLightID(), EntityType::kLight);
        refer(source->GetLightID(), source);
      }
      if (auto* geometry = dynamic_cast<CTavrinGeometry*>(entity)) {
        CheckHandle(problems, geometry, "vertices", geometry->GetVerticesTableID(), EntityType::kVerticiesTable);
        CheckHandle(problems, geometry, "normals", geometry->GetNormalsTableID(), EntityType::kVerticiesNormalsTable);
        CheckHandle(problems, geometry, "polygons", geometry->GetPolygonsTableID(), EntityType::kPolygonsTable);
        refer(geometry->GetVerticesTableID(), geometry);
        refer(geometry->GetNormalsTableID(), geometry);
      }
    }
  }
  auto expected = [&referrers](CTavrinEntity* entity) {
    auto found = referrers.find(entity->GetID());
    return found == referrers.end() ? std::set<CTavrinID>() : found->second;
  };
  for (int type : AllTypes()) {
    for (unsigned i = 1; i < document->GetEntityCount(type); ++i) {
      CTavrinEntity* entity = document->GetEntityOfType(type, i);
      if (!entity) continue;
      if (auto* transform = dynamic_cast<CTavrinTransform*>(entity)) {
        CheckUsers(problems, transform, transform->GetUsers(), expected(transform));
        if (transform->GetUserCount() != static_cast<int>(transform->GetUsers().size())) {
          problems.push_back(Describe(transform) + ": user count differs from its users");
        }
      } else if (auto* geometry = dynamic_cast<CTavrinGeometry*>(entity)) {
        CheckUsers(problems, geometry, geometry->GetUsers(), expected(geometry));
      } else if (auto* vectors = dynamic_cast<CTavrin3DVectorsTable*>(entity)) {
        CheckUsers(problems, vectors, vectors->GetUsers(), expected(vectors));
      } else if (auto* coordinates = dynamic_cast<CTavrinTextureCoordinatesTable*>(entity)) {
        CheckUsers(problems, coordinates, coordinates->GetUsers(), expected(coordinates));
      } else if (auto* material = dynamic_cast<CTavrinMaterial*>(entity)) {
        CheckUsers(problems, material, material->GetUsers(), expected(material));
      } else if (auto* decal = dynamic_cast<CTavrinDecal*>(entity)) {
        CheckUsers(problems, decal, decal->GetObjectIDs(), expected(decal));
      } else if (auto* light = dynamic_cast<CTavrinLight*>(entity)) {
        CheckUsers(problems, light, light->GetUsers(), expected(light));
      }
    }
  }
  return problems;
}

// For EXPECT_TRUE(DocumentIsConsistent(document)).
inline ::testing::AssertionResult DocumentIsConsistent(const CTavrinDocument* document) {
  const std::vector<std::string> problems = CheckDocument(document);
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const std::string& problem : problems) failure << "\n  " << problem;
  return failure;
}

}  // namespace Tavrin::Testing
