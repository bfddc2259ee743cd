#pragma once
// A node of the scene: a local transform, an optional attribute, materials and children.

#include <vector>

#include "platform/fbx/object.h"
#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

class NodeAttribute;
class PhongMaterial;

// The local matrix is T * R * Rpost^-1 * S: translation, the Euler rotation in degrees applied
// X first, then Y, then Z (the file's XYZ order), the inverse post-rotation when rotation is
// active, and the scaling.
//
// Behavior and limitations:
// - A node has at most one parent; AddChild moves a node that has another parent.
// - An attribute belongs to one node at a time.
class Node : public Object {
 public:
  void SetLclTranslation(const Double3& t) { translation_ = t; }
  void SetLclRotation(const Double3& degrees) { rotation_ = degrees; }
  void SetLclScaling(const Double3& s) { scaling_ = s; }
  const Double3& GetLclTranslation() const { return translation_; }
  const Double3& GetLclRotation() const { return rotation_; }
  const Double3& GetLclScaling() const { return scaling_; }

  // Whether the pre- and post-rotation take part in the transform (off by default).
  void SetRotationActive(bool active) { rotationActive_ = active; }
  bool GetRotationActive() const { return rotationActive_; }
  // The post-rotation in degrees (Euler XYZ); written whenever it is not zero.
  void SetPostRotation(const Double3& degrees) { postRotation_ = degrees; }
  const Double3& GetPostRotation() const { return postRotation_; }

  void SetVisibility(bool visible) { visible_ = visible; }
  bool GetVisibility() const { return visible_; }

  // Attaches the attribute (null detaches). Answers false, changing nothing, when the attribute
  // already belongs to another node. A replaced attribute is detached.
  bool SetNodeAttribute(NodeAttribute* attribute);
  NodeAttribute* GetNodeAttribute() const { return attribute_; }

  // Answers false, changing nothing, for null, this node or one of its ancestors.
  bool AddChild(Node* child);
  int GetChildCount() const { return static_cast<int>(children_.size()); }
  Node* GetChild(int index) const { return children_.at(index); }
  Node* GetParent() const { return parent_; }

  // Answers the material's index in this node's list, or -1 (and adds nothing) when it is null
  // or already there. The polygons of the node's mesh refer to materials by this index.
  int AddMaterial(PhongMaterial* material);
  int GetMaterialCount() const { return static_cast<int>(materials_.size()); }
  PhongMaterial* GetMaterial(int index) const { return materials_.at(index); }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  Node(std::string_view name, std::int64_t id) : Object(name, id) {}

  Double3 translation_;
  Double3 rotation_;
  Double3 scaling_{1.0, 1.0, 1.0};
  Double3 postRotation_;
  bool rotationActive_ = false;
  bool visible_ = true;
  NodeAttribute* attribute_ = nullptr;
  Node* parent_ = nullptr;
  std::vector<Node*> children_;
  std::vector<PhongMaterial*> materials_;
};

}  // namespace Tavrin::Platform::Fbx
