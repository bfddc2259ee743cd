#pragma once
// CTavrinSceneNode: the base of every entity that takes part in the scene graph.

#include <list>
#include <vector>

#include "model/core/behavior.h"
#include "model/core/entity.h"
#include "model/geometry/bounding_box.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

class CTavrinDocument;
class CTavrinTransform;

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
  ~CTavrinSceneNode() override;

  // "Part", "Assembly", "Transform" or "Node" by kind.
  CTavrinString GetTypeName() const override;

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
  const std::list<CTavrinID>& GetChildrenIDs() const { return children_; }

  // A copy of the node's own matrix (saved and copied, not used for placement).
  CTavrinMatrix GetMatrix() const { return matrix_; }
  void SetMatrix(const CTavrinMatrix& matrix) { matrix_ = matrix; }

  const CTavrinBehaviorSet& GetBehaviours() const { return behaviours_; }

 private:
  int kind_ = kTransformKind;
  bool suppressed_ = false;
  bool auxiliaryFlag_ = false;
  bool geometryHideable_;
  bool hideGeometry_;
  CTavrinID parent_;
  CTavrinID transform_;
  // A list: handles never move while they are held, so their holder-hidden flags stay put.
  std::list<CTavrinID> children_;
  CTavrinMatrix matrix_;
  CTavrinBehaviorSet behaviours_;
};

// True for an entity of a scene-node class (null: false). Resolving a handle as a node is
// ResolveAs<CTavrinSceneNode>.
inline bool IsSceneNode(const CTavrinEntity* entity) { return dynamic_cast<const CTavrinSceneNode*>(entity) != nullptr; }

}  // namespace Tavrin
