#pragma once
// CTavrinDocument: the scene database, one entity list per EntityType.
//
// The model's subfolders group its classes by topic (core, geometry, scene, materials,
// cameras_lights); the document is the hub they all meet in: it owns every entity and hands out the
// typed lists. core therefore includes every entity type: the document creates a prototype of each
// class (the table in document.cpp) and casts its lists to them. Headers that only name model
// classes include model/core/forward.h.

#include <array>
#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/core/id.h"
#include "model/geometry/bounding_box.h"
#include "model/core/uuid.h"

namespace Tavrin {

// Behavior and limitations:
// - Made only by CreateDocument, which registers it in the process's registry; documents live until
//   the process ends.
// - Owns its entities. They are only appended: an entity's position never changes until the document
//   is cleared. Position 0 of every list holds the class prototype, so the scene starts at 1.
// - Getters answer null for a position past the end of the list.
class CTavrinDocument {
 public:
  // A new document with a new random UUID, registered and made current; with prototypes on request.
  static CTavrinDocument* CreateDocument(bool withPrototypes);

  CTavrinDocument(const CTavrinDocument&) = delete;
  CTavrinDocument& operator=(const CTavrinDocument&) = delete;

  const CTavrinUuid& GetUuid() const { return uuid_; }

  // Appends the entity to the list of its type and answers its position; 0 (and nothing appended) for
  // null or a type code that is none of the twenty. Called by CTavrinEntity::RegisterInDocument.
  unsigned AddEntity(CTavrinEntity* entity);
  // The entity at `index` of the list for `type`; null past the end or for a code that is none of
  // the twenty.
  CTavrinEntity* GetEntityOfType(int type, unsigned index) const;
  // The length of the list for `type` (the prototype included); 0 for a code that is none of the
  // twenty.
  unsigned GetEntityCount(int type) const;

  CTavrinTransformNode* GetTransformNode(unsigned index) const;
  CTavrin3DObject* Get3DObject(unsigned index) const;
  CTavrinGeometry* GetGeometry(unsigned index) const;
  CTavrinMaterial* GetMaterial(unsigned index) const;
  CTavrinTransform* GetTransform(unsigned index) const;
  CTavrinVerticiesTable* GetVerticiesTable(unsigned index) const;
  CTavrinVerticiesNormalsTable* GetVerticiesNormalsTable(unsigned index) const;
  CTavrinPolygonsTable* GetPolygonsTable(unsigned index) const;
  CTavrinTextureCoordinatesTable* GetTextureCoordinatesTable(unsigned index) const;
  CTavrinCamera* GetCamera(unsigned index) const;
  CTavrinImage* GetImage(unsigned index) const;
  CTavrinDocumentInstance* GetDocumentInstance(unsigned index) const;
  CTavrinDecal* GetDecal(unsigned index) const;
  CTavrinLightSource* GetLightSource(unsigned index) const;
  CTavrinLight* GetLight(unsigned index) const;
  CTavrinBSpline* GetBSpline(unsigned index) const;
  CTavrinChar3D* GetChar3D(unsigned index) const;
  CTavrinString3D* GetString3D(unsigned index) const;
  CTavrinString3DInfo* GetString3DInfo(unsigned index) const;
  CTavrinMaterialGroup* GetMaterialGroup(unsigned index) const;

  // Creates one entity of each class, each landing at position 0 of its list, and makes the
  // prototype camera and image the defaults (their handles are therefore unset).
  void RegisterPrototypes();
  // Unsets the default camera and destroys every entity, prototypes included. The UUID, the registry
  // entry, the instancers and the normalised flag stay. An entity that a destructor creates in a list
  // not yet emptied (its own included) is destroyed with it.
  void ClearDocument();

  // The default camera or image becomes a copy of the entity's own handle; null changes nothing.
  void SetDefaultCamera(CTavrinCamera* camera);
  void SetDefaultImage(CTavrinImage* image);
  const CTavrinID& GetDefaultCameraID() const { return defaultCamera_; }
  const CTavrinID& GetDefaultImageID() const { return defaultImage_; }
  // The default image. While the handle is unset (as it is for the prototype image) a new 1280 x
  // 720 image is made in this document and becomes the default; null when the handle is set but
  // names no image.
  CTavrinImage* GetDefaultImage();

  // Appends the materials from position 1 in list order, then those of the documents that document
  // instances name (registered ones, each once per outermost call; this document counts as seen).
  // Leaves out hidden materials when skipHidden is set, and materials that no visible,
  // unsuppressed 3D object uses when skipUnused is set. Not reentrant from another thread: the
  // visited documents are process-wide scratch state.
  void CollectMaterials(std::vector<CTavrinMaterial*>& materials, bool skipHidden, bool skipUnused);

  // The document instances that place this document. Null changes nothing.
  void AddInstancer(CTavrinDocumentInstance* instance);
  void RemoveInstancer(CTavrinDocumentInstance* instance);
  // Empties the list, then adds every instancer handle that resolves to a document instance.
  void CollectInstancers(std::vector<CTavrinDocumentInstance*>& instancers) const;

  // Every geometry from position 1 computes its vertex normals (CTavrinGeometry::
  // ComputeVertexNormals), then every document that a document instance names, once per outermost
  // call. Not reentrant from another thread: the visited documents are process-wide scratch state.
  void ComputeAllVertexNormals(bool force);

  // Scene queries. Each appends to the caller's list, skipping the prototypes.
  //
  // The scene nodes by list: cameras, transform nodes, 3D objects, light sources, B-splines, 3D
  // characters, 3D texts, document instances. With `includeInstanced`, each document instance is
  // followed by the scene nodes of the document it names (a document that instances itself,
  // directly or not, is not entered again inside itself).
  void CollectSceneNodes(std::vector<CTavrinSceneNode*>& nodes, bool includeInstanced) const;
  // Of this document's own scene nodes, in that order, those without a parent that resolves.
  void CollectRootNodes(std::vector<CTavrinSceneNode*>& roots) const;
  // For each root: the root itself when its type code shares a bit with `mask`, then its matching
  // descendants (CTavrinSceneNode::CollectByTypeMask).
  void CollectNodesByTypeMask(CTavrinEntitySet& result, unsigned mask) const;
  // The boxes of the visible, unsuppressed roots' subtrees, each moved by its root's transform. A
  // set flag bit equal to a class's type code leaves that class's own boxes out.
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) const;
  // The union of those boxes; valid exactly when there was one.
  CTavrinBoundingBox GetBoundingBox(unsigned flags) const;
  // true: hides every visible root and marks it auto-hidden. false: shows every auto-hidden root;
  // roots hidden by other means stay hidden.
  void SetRootsHidden(bool hide);
  // A new document (made current, as every new document is) holding copies of the subtrees of the
  // visible roots, in root order, made with CTavrinSceneNode::CloneTree. The copies still share this
  // document's transforms and materials until RemapCopiedDocument.
  CTavrinDocument* CopyDocument();
  // RemapTree(document, mask) on every root of this document, in root order. Answers what the first
  // root's remap answers (true without roots); the other roots' answers are not looked at.
  bool RemapCopiedDocument(CTavrinDocument* document, unsigned mask);
  // Turns every 3D object's vertex normals to agree with the winding of its faces (see
  // OrientNormalsToPolygons); answers the normals tables negated or made.
  std::vector<CTavrinVerticiesNormalsTable*> FixNormalsOrientation();

  // Scene-graph normalisation (model/scene/scene_graph_normalisation.cpp).
  //
  // Brings the graph into part-and-assembly shape: every 3D object below a Part node (objects
  // without a parent go below one new Part transform node), every node above a part or a document
  // instance an Assembly, assemblies wrapping one child under a default name dissolved into it, and
  // transform nodes that lead to no geometry taken out. Nothing is deleted: a node taken out is
  // detached and hidden. Runs once: nothing when the normalised flag is set, which it sets first;
  // instanced documents not yet normalised are normalised on the way.
  void NormalizeSceneGraph();
  // For an Assembly node (anything else, null included, changes nothing): without children it is
  // detached and hidden; with exactly one child and a default name stem (empty, "3DGeom",
  // "Assembly" or "Transform" before the last '~') the child takes the node's placement and its
  // parent, and the node is detached and hidden. A child whose transform other nodes use too gets a
  // copy of it first, so that they stay where they are.
  void CollapseAssemblyNode(CTavrinSceneNode* node);
  // For each visible transform node from position 0: a Part without children, and any node neither
  // Part nor Assembly, is detached and hidden, and its Assembly ancestors are collapsed in turn.
  void RemoveEmptyTransformNodes();

  bool IsNormalised() const { return normalised_; }
  void SetNormalised(bool normalised) { normalised_ = normalised; }

 private:
  CTavrinDocument() = default;
  // Documents are never destroyed: handles and the registry rely on them until the process ends.
  ~CTavrinDocument();
  void ClearList(int type);

  std::array<std::vector<CTavrinEntity*>, 20> lists_;  // by the bit position of the EntityType code
  CTavrinID defaultCamera_;
  CTavrinID defaultImage_;
  CTavrinUuid uuid_;
  bool normalised_ = false;
  CTavrinIDSet instancers_;
};

}  // namespace Tavrin
