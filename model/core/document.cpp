/*
 * Implements the scene database: each entity is kept in the vector of lists_ picked by the bit
 * position of its single-bit EntityType code. Prototypes come from a table of factory functions
 * that is checked at compile time to name each type once, and clearing walks a second fixed table
 * that sets the order of destruction. Every typed getter goes through one cast helper that relies
 * on AddEntity having sorted entities by GetType. The recursive queries follow document instances
 * into other documents through the registry and stop at repeats with function-level static sets,
 * which every document shares. Root-based queries (bounds, hiding, copying, remapping) all start
 * from CollectRootNodes.
 */
#include "model/core/document.h"

#include <bit>
#include <cassert>
#include <cstddef>
#include <utility>

#include "model/scene/bspline.h"
#include "model/cameras_lights/camera.h"
#include "model/scene/char_3d.h"
#include "model/materials/decal.h"
#include "model/scene/document_instance.h"
#include "model/core/document_registry.h"
#include "model/core/entity.h"
#include "model/geometry/geometry.h"
#include "model/materials/image.h"
#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/materials/material.h"
#include "model/materials/material_group.h"
#include "model/scene/object_3d.h"
#include "model/geometry/polygons_table.h"
#include "model/scene/string_3d.h"
#include "model/scene/string_3d_info.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/normal_orientation.h"
#include "model/scene/scene_node.h"
#include "platform/huge_pages.h"

namespace Tavrin {

namespace {

// The list of an EntityType code; -1 for a code that is none of the twenty.
int ListOf(int type) { return EntityType::IsEntityType(type) ? std::countr_zero(static_cast<unsigned>(type)) : -1; }

// The lists a document empties, in the order in which their entities are destroyed.
constexpr int kClearOrder[] = {
    EntityType::kCamera,         EntityType::k3DObject,         EntityType::kGeometry,
    EntityType::kMaterial,       EntityType::kTextureCoordinatesTable, EntityType::kTransform,
    EntityType::kImage,          EntityType::kVerticiesTable,   EntityType::kVerticiesNormalsTable,
    EntityType::kPolygonsTable,  EntityType::kTransformNode,    EntityType::kDocumentInstance,
    EntityType::kDecal,          EntityType::kLightSource,      EntityType::kLight,
    EntityType::kBSpline,        EntityType::kChar3D,           EntityType::kString3D,
    EntityType::kString3DInfo,   EntityType::kMaterialGroup};
// Only the length is checked here, so ClearDocument empties every list only while this table lists
// each of the twenty codes.
static_assert(std::size(kClearOrder) == EntityType::kCount);

// The prototype of every entity class, in the order RegisterPrototypes creates them; each lands at
// position 0 of its list.
struct CTavrinPrototype {
  // The code the factory's entity must report; RegisterPrototypes asserts the match.
  int type;
  CTavrinEntity* (*create)(CTavrinDocument* document);
};

template <typename T>
CTavrinEntity* MakePrototype(CTavrinDocument* document) {
  // Adds nothing to the document itself: the entity reaches its list only if T::Create registers
  // it.
  return T::Create(document);
}
// The light prototype holds a point light.
CTavrinEntity* MakeLightPrototype(CTavrinDocument* document) {
  return CTavrinLight::Create(document, u"CTavrinBasicPointLight");
}
constexpr CTavrinPrototype kPrototypes[] = {
    {EntityType::kTransform, &MakePrototype<CTavrinTransform>},
    {EntityType::kTransformNode, &MakePrototype<CTavrinTransformNode>},
    {EntityType::k3DObject, &MakePrototype<CTavrin3DObject>},
    {EntityType::kGeometry, &MakePrototype<CTavrinGeometry>},
    {EntityType::kMaterial, &MakePrototype<CTavrinMaterial>},
    {EntityType::kVerticiesTable, &MakePrototype<CTavrinVerticiesTable>},
    {EntityType::kVerticiesNormalsTable, &MakePrototype<CTavrinVerticiesNormalsTable>},
    {EntityType::kPolygonsTable, &MakePrototype<CTavrinPolygonsTable>},
    {EntityType::kTextureCoordinatesTable, &MakePrototype<CTavrinTextureCoordinatesTable>},
    {EntityType::kCamera, &MakePrototype<CTavrinCamera>},
    {EntityType::kImage, &MakePrototype<CTavrinImage>},
    {EntityType::kDocumentInstance, &MakePrototype<CTavrinDocumentInstance>},
    {EntityType::kDecal, &MakePrototype<CTavrinDecal>},
    {EntityType::kLightSource, &MakePrototype<CTavrinLightSource>},
    {EntityType::kLight, &MakeLightPrototype},
    {EntityType::kBSpline, &MakePrototype<CTavrinBSpline>},
    {EntityType::kChar3D, &MakePrototype<CTavrinChar3D>},
    {EntityType::kString3D, &MakePrototype<CTavrinString3D>},
    {EntityType::kString3DInfo, &MakePrototype<CTavrinString3DInfo>},
    {EntityType::kMaterialGroup, &MakePrototype<CTavrinMaterialGroup>},
};
static_assert(std::size(kPrototypes) == EntityType::kCount);

// True when the table names every EntityType code exactly once.
constexpr bool NamesEveryTypeOnce(const CTavrinPrototype (&prototypes)[EntityType::kCount]) {
  // One bit per code seen so far; a code met a second time finds its bit already set. With the
  // table's length equal to kCount, twenty distinct codes cover every type.
  unsigned seen = 0;
  for (const CTavrinPrototype& prototype : prototypes) {
    const auto bit = static_cast<unsigned>(prototype.type);
    if (!EntityType::IsEntityType(prototype.type) || (seen & bit) != 0) return false;
    seen |= bit;
  }
  return true;
}
// Evaluated at compile time, so a duplicated or foreign code in the table stops the build.
static_assert(NamesEveryTypeOnce(kPrototypes));

// The typed getters' one body. Every list holds only entities of its own type (AddEntity places
// them by GetType), so the cast is exact.
template <typename T>
T* EntityAt(const CTavrinDocument& document, int type, unsigned index) {
  return static_cast<T*>(document.GetEntityOfType(type, index));
}

}  // namespace

// The document is deleted here only if a step up to and including registration throws. The
// prototypes are made after it is registered.
CTavrinDocument* CTavrinDocument::CreateDocument(bool withPrototypes) {
  auto* document = new CTavrinDocument;
  try {
    document->uuid_ = CTavrinUuid::Create();
    CTavrinDocumentRegistry::GetRegistry()->RegisterDocument(document);
  } catch (...) {
    // Memory ran out before the registry held it.
    delete document;
    throw;
  }
  // Without prototypes, the first entity added to each list takes position 0, which the queries
  // that start at 1 skip.
  if (withPrototypes) document->RegisterPrototypes();
  return document;
}

CTavrinDocument::~CTavrinDocument() { ClearDocument(); }

// The position is counted with the prototype: a list holding the prototype and two entities grows
// to four and answers 3. A first entity in an empty list answers 0, the same as the failure
// answer, so the number alone does not separate them.
unsigned CTavrinDocument::AddEntity(CTavrinEntity* entity) {
  if (!entity) return 0;
  const int list = ListOf(entity->GetType());
  if (list < 0) return 0;
  lists_[list].push_back(entity);
  return static_cast<unsigned>(lists_[list].size() - 1);
}

CTavrinEntity* CTavrinDocument::GetEntityOfType(int type, unsigned index) const {
  // ListOf rejects foreign codes before lists_ is indexed, so any int may be passed as the type.
  const int list = ListOf(type);
  if (list < 0 || index >= lists_[list].size()) return nullptr;
  return lists_[list][index];
}

unsigned CTavrinDocument::GetEntityCount(int type) const {
  const int list = ListOf(type);
  return list < 0 ? 0 : static_cast<unsigned>(lists_[list].size());
}

CTavrinTransformNode* CTavrinDocument::GetTransformNode(unsigned index) const {
  return EntityAt<CTavrinTransformNode>(*this, EntityType::kTransformNode, index);
}
CTavrin3DObject* CTavrinDocument::Get3DObject(unsigned index) const {
  return EntityAt<CTavrin3DObject>(*this, EntityType::k3DObject, index);
}
CTavrinGeometry* CTavrinDocument::GetGeometry(unsigned index) const {
  return EntityAt<CTavrinGeometry>(*this, EntityType::kGeometry, index);
}
CTavrinMaterial* CTavrinDocument::GetMaterial(unsigned index) const {
  return EntityAt<CTavrinMaterial>(*this, EntityType::kMaterial, index);
}
CTavrinTransform* CTavrinDocument::GetTransform(unsigned index) const {
  return EntityAt<CTavrinTransform>(*this, EntityType::kTransform, index);
}
CTavrinVerticiesTable* CTavrinDocument::GetVerticiesTable(unsigned index) const {
  return EntityAt<CTavrinVerticiesTable>(*this, EntityType::kVerticiesTable, index);
}
CTavrinVerticiesNormalsTable* CTavrinDocument::GetVerticiesNormalsTable(unsigned index) const {
  return EntityAt<CTavrinVerticiesNormalsTable>(*this, EntityType::kVerticiesNormalsTable, index);
}
CTavrinPolygonsTable* CTavrinDocument::GetPolygonsTable(unsigned index) const {
  return EntityAt<CTavrinPolygonsTable>(*this, EntityType::kPolygonsTable, index);
}
CTavrinTextureCoordinatesTable* CTavrinDocument::GetTextureCoordinatesTable(unsigned index) const {
  return EntityAt<CTavrinTextureCoordinatesTable>(*this, EntityType::kTextureCoordinatesTable, index);
}
CTavrinCamera* CTavrinDocument::GetCamera(unsigned index) const {
  return EntityAt<CTavrinCamera>(*this, EntityType::kCamera, index);
}
CTavrinImage* CTavrinDocument::GetImage(unsigned index) const {
  return EntityAt<CTavrinImage>(*this, EntityType::kImage, index);
}
CTavrinDocumentInstance* CTavrinDocument::GetDocumentInstance(unsigned index) const {
  return EntityAt<CTavrinDocumentInstance>(*this, EntityType::kDocumentInstance, index);
}
CTavrinDecal* CTavrinDocument::GetDecal(unsigned index) const {
  return EntityAt<CTavrinDecal>(*this, EntityType::kDecal, index);
}
CTavrinLightSource* CTavrinDocument::GetLightSource(unsigned index) const {
  return EntityAt<CTavrinLightSource>(*this, EntityType::kLightSource, index);
}
CTavrinLight* CTavrinDocument::GetLight(unsigned index) const {
  return EntityAt<CTavrinLight>(*this, EntityType::kLight, index);
}
CTavrinBSpline* CTavrinDocument::GetBSpline(unsigned index) const {
  return EntityAt<CTavrinBSpline>(*this, EntityType::kBSpline, index);
}
CTavrinChar3D* CTavrinDocument::GetChar3D(unsigned index) const {
  return EntityAt<CTavrinChar3D>(*this, EntityType::kChar3D, index);
}
CTavrinString3D* CTavrinDocument::GetString3D(unsigned index) const {
  return EntityAt<CTavrinString3D>(*this, EntityType::kString3D, index);
}
CTavrinString3DInfo* CTavrinDocument::GetString3DInfo(unsigned index) const {
  return EntityAt<CTavrinString3DInfo>(*this, EntityType::kString3DInfo, index);
}
CTavrinMaterialGroup* CTavrinDocument::GetMaterialGroup(unsigned index) const {
  return EntityAt<CTavrinMaterialGroup>(*this, EntityType::kMaterialGroup, index);
}

void CTavrinDocument::RegisterPrototypes() {
  for (const CTavrinPrototype& prototype : kPrototypes) {
    // Only the assert reads made, hence the attribute for builds that compile the assert out.
    [[maybe_unused]] const CTavrinEntity* made = prototype.create(this);
    assert(made->GetType() == prototype.type);
  }
  // Index 0 holds this call's prototype only when the lists were empty before the call. On a
  // document that already has cameras or images, the first existing ones become the defaults.
  SetDefaultCamera(GetCamera(0));
  SetDefaultImage(GetImage(0));
  // The document counts as unnormalised whatever the flag held before, so NormalizeSceneGraph will
  // run on it.
  normalised_ = false;
}

void CTavrinDocument::ClearDocument() {
  // Reset before the entities are destroyed; the default image handle is left as it is.
  defaultCamera_ = CTavrinID();
  for (int type : kClearOrder) ClearList(type);
}

void CTavrinDocument::ClearList(int type) {
  // Every code in kClearOrder is valid, so ListOf never answers -1 here.
  std::vector<CTavrinEntity*>& list = lists_[ListOf(type)];
  // By index, not by reference: a destructor may append to this list (and move it), and what it adds
  // is destroyed in turn. An entity's position is emptied before it is destroyed, so that a destructor
  // that looks into this list meets no destroyed entity.
  for (std::size_t i = 0; i < list.size(); ++i) {
    CTavrinEntity* entity = std::exchange(list[i], nullptr);
    delete entity;
  }
  // Worked case: with three entries, destroying entry 1 appends a fourth. size() is read again
  // each round, so index 3 is reached and destroyed, and clear then drops only nulls.
  list.clear();
}

void CTavrinDocument::SetDefaultCamera(CTavrinCamera* camera) {
  if (camera) defaultCamera_ = camera->GetID();
}

void CTavrinDocument::SetDefaultImage(CTavrinImage* image) {
  // The handle is stored rather than the pointer; GetDefaultImage resolves it on every call.
  if (image) defaultImage_ = image->GetID();
}

CTavrinImage* CTavrinDocument::GetDefaultImage() {
  // Index 0 stands for an unset handle, which is how the prototype image's handle reads after
  // RegisterPrototypes.
  if (defaultImage_.GetIndex() == 0) return CTavrinImage::Create(this);
  // dynamic_cast turns a handle that resolves to no entity, or to one that is not an image, into
  // null.
  return dynamic_cast<CTavrinImage*>(defaultImage_.GetEntity());
}

void CTavrinDocument::CollectMaterials(std::vector<CTavrinMaterial*>& materials, bool skipHidden, bool skipUnused) {
  // depth tells the outermost call (0) from nested ones. visited lasts across the nested calls and
  // is reset only when an outermost call starts.
  static int depth = 0;
  static std::set<const CTavrinDocument*> visited;
  if (depth == 0) {
    visited.clear();
    // A document that instances itself, directly or through others, contributes its materials once.
    visited.insert(this);
  }
  ++depth;
  const unsigned count = GetEntityCount(EntityType::kMaterial);
  // Starts at 1 to skip the prototype.
  for (unsigned i = 1; i < count; ++i) {
    CTavrinMaterial* material = GetMaterial(i);
    if (!material || (skipHidden && material->IsHidden()) || (skipUnused && material->GetVisibleUserCount() == 0)) {
      continue;
    }
    materials.push_back(material);
  }
  const unsigned instances = GetEntityCount(EntityType::kDocumentInstance);
  for (unsigned i = 1; i < instances; ++i) {
    const CTavrinDocumentInstance* instance = GetDocumentInstance(i);
    if (!instance) continue;
    CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->GetDocumentUuid());
    // insert answers false for a document already seen, so a document named by two instances, or
    // one that instances the outermost document, contributes once.
    if (!instanced || !visited.insert(instanced).second) continue;
    instanced->CollectMaterials(materials, skipHidden, skipUnused);
  }
  // Balances the increment, so the next outermost call resets visited.
  --depth;
}

void CTavrinDocument::AddInstancer(CTavrinDocumentInstance* instance) {
  if (instance) instancers_.insert(instance->GetID());
}

void CTavrinDocument::RemoveInstancer(CTavrinDocumentInstance* instance) {
  if (instance) instancers_.erase(instance->GetID());
}

void CTavrinDocument::CollectInstancers(std::vector<CTavrinDocumentInstance*>& instancers) const {
  instancers.clear();
  // A handle that no longer resolves, or that resolves to another type, is skipped but stays in
  // instancers_.
  for (const CTavrinID& handle : instancers_) {
    CTavrinEntity* entity = handle.GetEntity();
    if (entity && entity->GetType() == EntityType::kDocumentInstance) {
      instancers.push_back(static_cast<CTavrinDocumentInstance*>(entity));
    }
  }
}

void CTavrinDocument::ComputeAllVertexNormals(bool force) {
  static int depth = 0;
  static std::set<const CTavrinDocument*> visited;
  if (depth == 0) visited.clear();
  ++depth;
  const unsigned geometries = GetEntityCount(EntityType::kGeometry);
  for (unsigned i = 1; i < geometries; ++i) {
    if (CTavrinGeometry* geometry = GetGeometry(i)) geometry->ComputeVertexNormals(force);
  }
  const unsigned instances = GetEntityCount(EntityType::kDocumentInstance);
  for (unsigned i = 1; i < instances; ++i) {
    const CTavrinDocumentInstance* instance = GetDocumentInstance(i);
    if (!instance) continue;
    CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->GetDocumentUuid());
    // Each instanced document is entered at most once per outermost call, however many instances
    // name it.
    if (!instanced || !visited.insert(instanced).second) continue;
    instanced->ComputeAllVertexNormals(force);
  }
  --depth;
}

void CTavrinDocument::CollectSceneNodes(std::vector<CTavrinSceneNode*>& nodes, bool includeInstanced) const {
  // The documents being collected on the way down to this one: a cycle of instances ends here.
  static std::set<const CTavrinDocument*> active;
  // active holds only the documents on the current chain of calls, and each is erased on return. A
  // document named by two separate instances is therefore entered, and its nodes appended, once
  // per instance; only a cycle is cut.
  if (!active.insert(this).second) return;
  static constexpr int kSceneNodeLists[] = {EntityType::kCamera,      EntityType::kTransformNode, EntityType::k3DObject,
                                            EntityType::kLightSource, EntityType::kBSpline,       EntityType::kChar3D,
                                            EntityType::kString3D,    EntityType::kDocumentInstance};
  for (int type : kSceneNodeLists) {
    const std::vector<CTavrinEntity*>& list = lists_[ListOf(type)];
    for (std::size_t i = 1; i < list.size(); ++i) {
      // Every list in kSceneNodeLists holds scene node classes, and the static cast depends on
      // that.
      auto* node = static_cast<CTavrinSceneNode*>(list[i]);
      if (!node) continue;
      nodes.push_back(node);
      // The instance node itself is appended before the nodes of the document it names.
      if (!includeInstanced || type != EntityType::kDocumentInstance) continue;
      const CTavrinUuid& uuid = static_cast<const CTavrinDocumentInstance*>(node)->GetDocumentUuid();
      if (const CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(uuid)) {
        instanced->CollectSceneNodes(nodes, true);
      }
    }
  }
  active.erase(this);
}

void CTavrinDocument::CollectRootNodes(std::vector<CTavrinSceneNode*>& roots) const {
  std::vector<CTavrinSceneNode*> nodes;
  // With includeInstanced false only this document's nodes are tested, so nodes of instanced
  // documents never become roots here.
  CollectSceneNodes(nodes, false);
  for (CTavrinSceneNode* node : nodes) {
    if (!node->GetParent(false)) roots.push_back(node);
  }
}

void CTavrinDocument::CollectNodesByTypeMask(CTavrinEntitySet& result, unsigned mask) const {
  std::vector<CTavrinSceneNode*> roots;
  CollectRootNodes(roots);
  for (CTavrinSceneNode* root : roots) {
    if ((static_cast<unsigned>(root->GetType()) & mask) != 0) result.insert(root);
    root->CollectByTypeMask(result, mask);
  }
}

void CTavrinDocument::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) const {
  std::vector<CTavrinSceneNode*> roots;
  CollectRootNodes(roots);
  for (CTavrinSceneNode* root : roots) {
    if (root->IsHidden() || root->IsSuppressed()) continue;
    // Marks where this root's boxes begin. With 5 boxes already present and 3 added by the root,
    // only indices 5 to 7 are moved by this root's transform.
    const std::size_t first = boxes.size();
    root->ExpandBoundingBox(boxes, flags);
    TransformBoundingBoxes(root->GetTransform(), first, boxes);
  }
}

CTavrinBoundingBox CTavrinDocument::GetBoundingBox(unsigned flags) const {
  // One box a visible object: the objects of this document are the usual count (instances of
  // other documents add theirs). Tens of thousands of them lie on huge pages.
  std::vector<CTavrinBoundingBox> boxes;
  // Reserves one slot per entry of the 3D object list, prototype included; further boxes still fit
  // through normal growth.
  Platform::ReserveOnHugePages(boxes, GetEntityCount(EntityType::k3DObject));
  ExpandBoundingBox(boxes, flags);
  CTavrinBoundingBox box;
  for (const CTavrinBoundingBox& part : boxes) box.Expand(part);
  // With no boxes, the default-constructed box is answered and marked invalid.
  box.SetValid(!boxes.empty());
  return box;
}

void CTavrinDocument::SetRootsHidden(bool hide) {
  std::vector<CTavrinSceneNode*> roots;
  CollectRootNodes(roots);
  for (CTavrinSceneNode* root : roots) {
    if (hide && !root->IsHidden()) {
      root->SetHidden(true);
      // The auto-hidden mark records that this call hid the root. A root the user hid before
      // SetRootsHidden(true) is skipped, gets no mark, and stays hidden after
      // SetRootsHidden(false).
      root->SetAutoHidden(true);
    } else if (!hide && root->IsHidden() && root->IsAutoHidden()) {
      root->SetHidden(false);
      root->SetAutoHidden(false);
    }
  }
}

CTavrinDocument* CTavrinDocument::CopyDocument() {
  std::vector<CTavrinSceneNode*> roots;
  // Roots are gathered before the copy exists, and the copy is a separate document, so its nodes
  // never join this list.
  CollectRootNodes(roots);
  CTavrinDocument* copy = CreateDocument(true);
  for (CTavrinSceneNode* root : roots) {
    // A hidden root is left out together with its whole subtree.
    if (!root->IsHidden()) root->CloneTree(copy, nullptr);
  }
  return copy;
}

bool CTavrinDocument::RemapCopiedDocument(CTavrinDocument* document, unsigned mask) {
  std::vector<CTavrinSceneNode*> roots;
  CollectRootNodes(roots);
  bool answer = true;
  for (std::size_t i = 0; i < roots.size(); ++i) {
    const bool remapped = roots[i]->RemapTree(document, mask);
    // Every root is remapped, even after an earlier answer was false.
    if (i == 0) answer = remapped;
  }
  return answer;
}

std::vector<CTavrinVerticiesNormalsTable*> CTavrinDocument::FixNormalsOrientation() {
  std::vector<CTavrinSceneNode*> roots;
  // Only this document's roots are passed; nodes of instanced documents are not reached from here.
  CollectRootNodes(roots);
  return OrientNormalsToPolygons(roots);
}

}  // namespace Tavrin
