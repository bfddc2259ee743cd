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
#include "model/core/document_registry.h"
#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/decal.h"
#include "model/materials/material.h"
#include "model/scene/char_3d.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "model/scene/string_3d.h"
#include "model/scene/string_3d_info.h"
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

// One handle an entity holds: what it is for, the class codes it may name, and whether the entity
// it names keeps this holder in a user set (transforms, geometries, tables, materials, decals, lights,
// 3D-text infos).
struct Link {
  const char* what;
  const CTavrinID* handle;
  int expectedTypes;
  bool counted;
};

inline std::vector<Link> LinksOf(CTavrinEntity* entity) {
  std::vector<Link> links;
  if (auto* node = dynamic_cast<CTavrinSceneNode*>(entity)) {
    links.push_back({"parent", &node->GetParentID(), 0, false});
    links.push_back({"transform", &node->GetTransformID(), EntityType::kTransform, true});
    for (const CTavrinID& child : node->GetChildrenIDs()) links.push_back({"child", &child, 0, false});
  }
  if (auto* object = dynamic_cast<CTavrin3DObject*>(entity)) {
    links.push_back({"geometry", &object->GetGeometryID(), EntityType::kGeometry, true});
    links.push_back({"material", &object->GetMaterialID(), EntityType::kMaterial, true});
    links.push_back({"texture coordinates", &object->GetTextureCoordinatesTableID(),
                     EntityType::kTextureCoordinatesTable, true});
    links.push_back({"decal", &object->GetDecalID(), EntityType::kDecal, true});
    links.push_back({"decal transform", &object->GetDecalTransformID(), EntityType::kTransform, false});
    links.push_back({"decal texture coordinates", &object->GetDecalTextureCoordinatesID(),
                     EntityType::kTextureCoordinatesTable, false});
  }
  if (auto* source = dynamic_cast<CTavrinLightSource*>(entity)) {
    links.push_back({"light", &source->GetLightID(), EntityType::kLight, true});
  }
  if (auto* character = dynamic_cast<CTavrinChar3D*>(entity)) {
    links.push_back({"owner", &character->GetOwnerID(), EntityType::kString3D, false});
  }
  if (auto* text = dynamic_cast<CTavrinString3D*>(entity)) {
    links.push_back({"info", &text->GetInfoID(), EntityType::kString3DInfo, true});
  }
  if (auto* geometry = dynamic_cast<CTavrinGeometry*>(entity)) {
    links.push_back({"vertices", &geometry->GetVerticesTableID(), EntityType::kVerticiesTable, true});
    links.push_back({"normals", &geometry->GetNormalsTableID(), EntityType::kVerticiesNormalsTable, true});
    links.push_back({"polygons", &geometry->GetPolygonsTableID(), EntityType::kPolygonsTable, false});
  }
  return links;
}

// A set handle must resolve to an entity of its own type code whose own handle is the same.
inline void CheckHandle(std::vector<std::string>& problems, CTavrinEntity* holder, const Link& link) {
  const CTavrinID& handle = *link.handle;
  if (handle.GetIndex() == 0) return;
  CTavrinEntity* target = handle.GetEntity();
  std::ostringstream text;
  if (!target) {
    text << Describe(holder) << ": " << link.what << " handle (type " << handle.GetType() << ", index "
         << handle.GetIndex() << ") resolves to nothing";
  } else if (target->GetType() != handle.GetType() || !(target->GetID() == handle)) {
    text << Describe(holder) << ": " << link.what << " handle resolves to " << Describe(target) << " of another handle";
  } else if (link.expectedTypes != 0 && (handle.GetType() & link.expectedTypes) == 0) {
    text << Describe(holder) << ": " << link.what << " handle names type " << handle.GetType();
  } else {
    return;
  }
  problems.push_back(text.str());
}

// `users` of `owner` (in `document`) must be symmetric: those of this document exactly the entities
// here whose counted links name the owner (`expected`), and each one of another document an entity
// whose counted links name the owner.
inline void CheckUsers(std::vector<std::string>& problems, const CTavrinDocument* document, CTavrinEntity* owner,
                       const CTavrinIDSet& users, const CTavrinIDSet& expected) {
  CTavrinIDSet local;
  for (const CTavrinID& user : users) {
    if (user.GetDocumentUuid() == document->GetUuid()) {
      local.insert(user);
      continue;
    }
    CTavrinEntity* entity = user.GetEntity();
    bool linked = false;
    if (entity) {
      for (const Link& link : LinksOf(entity)) linked = linked || (link.counted && *link.handle == owner->GetID());
    }
    if (!linked) {
      problems.push_back(Describe(owner) + ": a user of another document (" + Describe(entity) +
                         ") does not refer to it");
    }
  }
  if (local == expected) return;
  std::ostringstream text;
  text << Describe(owner) << ": " << local.size() << " users of its document recorded, " << expected.size()
       << " entities refer to it (or other ones)";
  problems.push_back(text.str());
}

}  // namespace DocumentChecks

// Every problem found in `document`:
// - each entity sits at the position its own handle names, in the list of its type, and its handle
//   names this document;
// - every set handle that an entity holds resolves to an entity of the handle's type, of the class
//   the link expects; with `ownTypes`, every set handle of a type in that mask names an entity of
//   this document (what a copy followed by a remap of those kinds must leave);
// - user sets are symmetric: a transform's users (and its user count), a geometry's, a vertices or
//   normals table's, a texture-coordinates table's, a material's, a decal's objects, a light's light
//   sources and a 3D-text info's users are exactly the entities of this document whose handles name
//   it, plus entities of other documents that name it too; a character's owner handle, when set,
//   names a 3D text;
// - a node whose parent handle names a node is listed among that node's children;
// - a document instance that names a document is among that document's instancers, and every
//   instancer of this document that exists names this document.
inline std::vector<std::string> CheckDocument(const CTavrinDocument* document, unsigned ownTypes = 0) {
  using namespace DocumentChecks;
  std::vector<std::string> problems;
  std::map<CTavrinID, CTavrinIDSet> referrers;  // target handle -> handles of the entities naming it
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
      for (const Link& link : LinksOf(entity)) {
        CheckHandle(problems, entity, link);
        const CTavrinID& handle = *link.handle;
        if (handle.GetIndex() == 0) continue;
        if (link.counted) referrers[handle].insert(id);
        if ((static_cast<unsigned>(handle.GetType()) & ownTypes) != 0 &&
            !(handle.GetDocumentUuid() == document->GetUuid())) {
          problems.push_back(Describe(entity) + ": " + link.what + " handle names another document");
        }
      }
      if (auto* node = dynamic_cast<CTavrinSceneNode*>(entity)) {
        if (CTavrinSceneNode* parent = node->GetParent(false)) {
          const CTavrinIDList& siblings = parent->GetChildrenIDs();
          if (std::find(siblings.begin(), siblings.end(), id) == siblings.end()) {
            problems.push_back(Describe(node) + ": not among its parent's children");
          }
        }
      }
      if (auto* instance = dynamic_cast<CTavrinDocumentInstance*>(entity); instance && instance->GetDocumentUuid().IsSet()) {
        CTavrinDocument* instanced = instance->GetInstancedDocument();
        std::vector<CTavrinDocumentInstance*> instancers;
        if (instanced) instanced->CollectInstancers(instancers);
        if (!instanced) {
          problems.push_back(Describe(instance) + ": names a document that is not registered");
        } else if (std::find(instancers.begin(), instancers.end(), instance) == instancers.end()) {
          problems.push_back(Describe(instance) + ": not among the instancers of the document it names");
        }
      }
    }
  }
  std::vector<CTavrinDocumentInstance*> instancers;
  document->CollectInstancers(instancers);
  for (CTavrinDocumentInstance* instancer : instancers) {
    if (!(instancer->GetDocumentUuid() == document->GetUuid())) {
      problems.push_back(Describe(instancer) + ": listed as an instancer but names another document");
    }
  }
  auto expected = [&referrers](CTavrinEntity* entity) {
    auto found = referrers.find(entity->GetID());
    return found == referrers.end() ? CTavrinIDSet() : found->second;
  };
  for (int type : AllTypes()) {
    for (unsigned i = 1; i < document->GetEntityCount(type); ++i) {
      CTavrinEntity* entity = document->GetEntityOfType(type, i);
      if (!entity) continue;
      if (auto* transform = dynamic_cast<CTavrinTransform*>(entity)) {
        CheckUsers(problems, document, transform, transform->GetUsers(), expected(transform));
        if (transform->GetUserCount() != static_cast<int>(transform->GetUsers().size())) {
          problems.push_back(Describe(transform) + ": user count differs from its users");
        }
      } else if (auto* geometry = dynamic_cast<CTavrinGeometry*>(entity)) {
        CheckUsers(problems, document, geometry, geometry->GetUsers(), expected(geometry));
      } else if (auto* vectors = dynamic_cast<CTavrin3DVectorsTable*>(entity)) {
        CheckUsers(problems, document, vectors, vectors->GetUsers(), expected(vectors));
      } else if (auto* coordinates = dynamic_cast<CTavrinTextureCoordinatesTable*>(entity)) {
        CheckUsers(problems, document, coordinates, coordinates->GetUsers(), expected(coordinates));
      } else if (auto* material = dynamic_cast<CTavrinMaterial*>(entity)) {
        CheckUsers(problems, document, material, material->GetUsers(), expected(material));
      } else if (auto* decal = dynamic_cast<CTavrinDecal*>(entity)) {
        CheckUsers(problems, document, decal, decal->GetObjectIDs(), expected(decal));
      } else if (auto* info = dynamic_cast<CTavrinString3DInfo*>(entity)) {
        CheckUsers(problems, document, info, info->GetUsers(), expected(info));
      } else if (auto* light = dynamic_cast<CTavrinLight*>(entity)) {
        CheckUsers(problems, document, light, light->GetUsers(), expected(light));
      }
    }
  }
  return problems;
}

// For EXPECT_TRUE(DocumentIsConsistent(document)); `ownTypes` as CheckDocument takes it.
inline ::testing::AssertionResult DocumentIsConsistent(const CTavrinDocument* document, unsigned ownTypes = 0) {
  const std::vector<std::string> problems = CheckDocument(document, ownTypes);
  if (problems.empty()) return ::testing::AssertionSuccess();
  ::testing::AssertionResult failure = ::testing::AssertionFailure();
  for (const std::string& problem : problems) failure << "\n  " << problem;
  return failure;
}

}  // namespace Tavrin::Testing
