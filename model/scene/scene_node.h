#pragma once
// CTavrinSceneNode: the base of every entity that takes part in the scene graph.

#include <list>
#include <map>
#include <memory>
#include <vector>

#include "model/core/forward.h"
#include "model/core/behavior.h"
#include "model/core/entity.h"
#include "model/core/ref.h"
#include "model/geometry/bounding_box.h"
#include "model/geometry/matrix.h"
#include "model/scene/helper.h"

namespace Tavrin {

// A node refers to its parent, its children and its transform only by handle; every link is resolved
// on use and a link that does not resolve reads as absent.
//
// Behavior and limitations:
// - Kind 0 Part, 1 Assembly, 2 Transform (at construction); any other value reads as Node. The kind
//   name is the type name of the node classes that do not name themselves.
// - The parent and children links are kept on both sides by SetParent; AddChild and RemoveChild
//   change only the parent's list. A node never becomes its own ancestor: SetParent and AddChild
//   refuse the node itself or one of its descendants.
// - The world matrix is T(root) x ... x T(parent) x T(node) of the transforms along the ancestor
//   path, which continues upwards through the first instance of the node's document. The node's own
//   matrix field takes no part in it.
// - A suppressed node is skipped like a hidden one by walks, box gathering and the writers.
class CTavrinSceneNode : public CTavrinEntity {
 public:
  static constexpr int kPart = 0;
  static constexpr int kAssembly = 1;
  static constexpr int kTransformKind = 2;

  // `hasGeometry`: whether the node offers "Hide Geometry"; the hide-geometry flag starts as its
  // negation.
  explicit CTavrinSceneNode(bool hasGeometry);

  // "Part", "Assembly", "Transform" or "Node" by kind.
  TypeName::Code GetTypeNameCode() const override;
  CTavrinSceneNode* AsSceneNode() final { return this; }
  // Passes a changed state on to the transform and children handles (their holder-hidden flags).
  void SetHidden(bool hidden) override;
  // Member 1 of a geometry-hideable node is the Bool "Hide Geometry"; the count is 1 or 2.
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  // The record: auxiliary flag, suppressed, the entity record, parent and transform handles, the
  // set children handles (counted), kind, then by revision the matrix, geometry hideable, hide
  // geometry, behaviours and helpers. Load neither touches the parent's children nor the
  // transform's users.
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // Appends the boxes of the visible, unsuppressed children's subtrees, each moved into this node's
  // space by the child's transform. This node's own transform is left to the caller. A set flag bit
  // equal to a class's type code leaves that class's own boxes out (not its children's).
  virtual void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags);
  // A new node of the same class in `target`; the base class cannot copy itself and answers null.
  virtual CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep);
  // After a copy into `document`, replaces the references of the kinds in `mask` by copies living
  // there; the base class has none.
  virtual void RemapAfterClone(CTavrinDocument* document, unsigned mask);

  // The transform link. A node outside the default document that is given a transform of the
  // default document refers to a clone of it made in its own document. Null leaves the node without
  // a transform. Keeps the transform's user count and users in step.
  void SetTransform(CTavrinTransform* transform);
  // Null when unset or when the handle does not name a transform.
  CTavrinTransform* GetTransform() const;

  // Leaves the current parent's children and, for a non-null parent, joins the end of its list.
  // Refuses (changing nothing) a parent that is this node or one of its descendants. Answers a copy
  // of the parent handle as it stands afterwards.
  CTavrinID SetParent(CTavrinSceneNode* parent);
  // The resolved parent; without one and with `viaInstancer`, the first instance (in handle order)
  // that places this node's document. Null when there is none.
  CTavrinSceneNode* GetParent(bool viaInstancer) const;
  // Appends the child's handle to the parent's children (a child already listed is listed again),
  // as a visible holder. Answers false, changing nothing, for a null argument and when the child is
  // the parent itself or one of its ancestors (the parent is found in the child's subtree).
  static bool AddChild(CTavrinSceneNode* parent, CTavrinSceneNode* child);
  // Removes every entry naming the child. Null changes nothing.
  static void RemoveChild(CTavrinSceneNode* parent, CTavrinSceneNode* child);
  // The children that resolve to scene nodes, in list order.
  std::vector<CTavrinSceneNode*> GetChildren() const;
  // Gives `other` this node's name, a copy of the children handles, the parent handle (other is not
  // entered into the parent's children) and a clone of the transform made in this node's document.
  void CopyTo(CTavrinSceneNode* other);

  // The chain from the root down to `node` (the node last), continued upwards through the first
  // instance of each document. The chain ends below an instance that lives in a document the chain
  // has already reached (documents instancing each other in a cycle), and at a node met a second
  // time. Empty for null.
  static std::vector<CTavrinSceneNode*> GetAncestorPath(CTavrinSceneNode* node);
  // The same chain written into `path` (cleared first), reusing its storage.
  static void FillAncestorPath(CTavrinSceneNode* node, std::vector<CTavrinSceneNode*>& path);
  // The product of the transforms of every path node but the last, root first; identity
  // transforms and nodes without one are skipped.
  static CTavrinMatrix ComposeParentPathMatrix(const std::vector<CTavrinSceneNode*>& path);
  // The same including the last node's transform; the identity for an empty path.
  static CTavrinMatrix ComposePathMatrix(const std::vector<CTavrinSceneNode*>& path);
  // T(root) x ... x T(parent), times T(this) when `includeSelf`.
  CTavrinMatrix GetWorldMatrix(bool includeSelf);

  // Adds the matching descendants (children whose type code shares a bit with `mask`, through
  // instanced documents, each document once per outermost call) to `result`; the node itself is
  // not tested. With the mask exactly the geometry code, the geometries of the 3D objects met
  // (the node's own included); with the transform bit, the transforms of the nodes met (the node's
  // own included), each once per outermost call. Hidden and suppressed nodes are not skipped.
  void CollectByTypeMask(CTavrinEntitySet& result, unsigned mask);
  // The 3D objects of the subtree (not the node itself), in handle order.
  std::vector<CTavrin3DObject*> Collect3DObjects();
  // Every descendant reachable through children handles, without the node itself: all children of
  // the node, then the first child's descendants gathered the same way, then the second child's, and
  // so on. A child listed twice is answered twice. Instanced documents are not entered.
  std::vector<CTavrinSceneNode*> CollectSubtree();

  // Copying a subtree into another document takes two passes: CloneTree makes the copies, which still
  // share the source's transforms (and, per class, materials, decals, 3D-text infos); RemapTree then
  // replaces those by copies living in the target document.
  //
  // Copies this visible node and its visible descendants into `target` (null: this node's document)
  // below `newParent` (null: as a root). A node without a transform is first given a new identity
  // transform in its own document, so that source and copy share one to remap. The copy takes the
  // kind, the transform (shared), the suppressed and auxiliary flags, the matrix, the
  // geometry-hideable flag and duplicates of the helper shapes, and is visible. Document instances
  // are copied deeply (see CTavrinDocumentInstance::Clone). Answers null, copying nothing, for a
  // hidden node and when the class cannot copy itself; the parts already copied then stay.
  CTavrinSceneNode* CloneTree(CTavrinDocument* target, CTavrinSceneNode* newParent);
  // After CloneTree into `document` (null: this node's document), for this node and its descendants:
  // with the transform bit in `mask`, the transform becomes its copy in `document`, made once per
  // source transform for the whole process (GetTransformCloneMap); then each node's RemapAfterClone.
  // Answers false, changing nothing, for a mask without any of the material, transform and decal bits.
  bool RemapTree(CTavrinDocument* document, unsigned mask);

  // The process-wide map from a source transform to the clone that copies of subtrees share: a
  // transform is cloned once per target document. Keyed by handle, so that an address reused after
  // a document is cleared never answers a destroyed transform. A stored clone is reused only while it
  // still exists and lives in the document being remapped; otherwise a new one replaces it. It never
  // shrinks; collecting never enters anything into it.
  static std::map<CTavrinID, CTavrinID>& GetTransformCloneMap();

  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  bool IsSuppressed() const { return suppressed_; }
  void SetSuppressed(bool suppressed) { suppressed_ = suppressed; }
  bool GetAuxiliaryFlag() const { return auxiliaryFlag_; }
  void SetAuxiliaryFlag(bool flag) { auxiliaryFlag_ = flag; }
  bool IsGeometryHideable() const { return geometryHideable_; }
  void SetGeometryHideable(bool hideable) { geometryHideable_ = hideable; }
  bool GetHideGeometry() const { return hideGeometry_; }
  void SetHideGeometry(bool hide) { hideGeometry_ = hide; }

  const CTavrinID& GetParentID() const { return parent_; }
  const CTavrinID& GetTransformID() const { return transform_; }
  // The children handles in list order; entries may be unset or stale.
  const CTavrinIDList& GetChildrenIDs() const { return children_; }

  // A copy of the node's own matrix (saved and copied, not used for placement).
  CTavrinMatrix GetMatrix() const { return matrix_; }
  void SetMatrix(const CTavrinMatrix& matrix) { matrix_ = matrix; }

  const CTavrinBehaviorSet& GetBehaviours() const { return behaviours_; }

  // A new holder of a duplicate of `shape`, appended to the helper list (made on first use) with its
  // list position and this node as its owner; null for a null shape.
  CTavrinHelper* AddHelper(const CTavrinRef<CTavrinBasicHelper>& shape);
  // The source's holders in list order (empty without a list).
  static std::vector<CTavrinHelper*> CopyHelpersFrom(const CTavrinSceneNode* source);

 protected:
  // Only the document that lists the node destroys it. Releases the behaviours and helpers; the
  // parent, the children and the transform's users are left as they are.
  ~CTavrinSceneNode() override;

 private:
  // The end of the record: the number of helper holders, then each holder's record.
  bool SaveHelpers(CTavrinArchiveBase& archive);
  bool LoadHelpers(CTavrinArchiveBase& archive);
  // Whether `node` lies in the subtree of `root` (root included), through children handles.
  static bool IsInSubtree(const CTavrinSceneNode* root, const CTavrinSceneNode* node);

  int kind_ = kTransformKind;
  bool suppressed_ = false;
  bool auxiliaryFlag_ = false;
  bool geometryHideable_;
  bool hideGeometry_;
  CTavrinID parent_;
  CTavrinID transform_;
  // A list: handles never move while they are held, so their holder-hidden flags stay put.
  CTavrinIDList children_;
  CTavrinMatrix matrix_;
  CTavrinBehaviorSet behaviours_;
  // Absent until the first helper; the list holds one reference on each holder.
  std::unique_ptr<std::vector<CTavrinRef<CTavrinHelper>>> helpers_;
};

// True for an entity of a scene-node class (null: false). Resolving a handle as a node is
// ResolveAs<CTavrinSceneNode>.
inline bool IsSceneNode(const CTavrinEntity* entity) {
  return entity && const_cast<CTavrinEntity*>(entity)->AsSceneNode() != nullptr;
}

}  // namespace Tavrin
