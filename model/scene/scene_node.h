#pragma once
// CTavrinSceneNode: the base of every entity that takes part in the scene graph.

#include "model/core/entity.h"

namespace Tavrin {

// Kind 0 Part, 1 Assembly, 2 Transform (at construction); any other value reads as Node. The kind
// name is the type name of the node classes that do not name themselves.
class CTavrinSceneNode : public CTavrinEntity {
 public:
  static constexpr int kPart = 0;
  static constexpr int kAssembly = 1;
  static constexpr int kTransformKind = 2;

  // `hasGeometry`: whether the node offers "Hide Geometry"; the hide-geometry flag starts as its
  // negation.
  explicit CTavrinSceneNode(bool hasGeometry);

  // "Part", "Assembly", "Transform" or "Node" by kind.
  CTavrinString GetTypeName() const override;

  int GetKind() const { return kind_; }
  void SetKind(int kind) { kind_ = kind; }
  bool IsGeometryHideable() const { return geometryHideable_; }
  bool GetHideGeometry() const { return hideGeometry_; }

 private:
  int kind_ = kTransformKind;
  bool geometryHideable_;
  bool hideGeometry_;
};

// True for an entity of a scene-node class (null: false). Resolving a handle as a node is
// ResolveAs<CTavrinSceneNode>.
inline bool IsSceneNode(const CTavrinEntity* entity) { return dynamic_cast<const CTavrinSceneNode*>(entity) != nullptr; }

}  // namespace Tavrin
