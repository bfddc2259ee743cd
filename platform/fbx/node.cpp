/*
 * Keeps the two-way links of the scene graph in step: a node and its attribute point at each
 * other, and a child and its parent list each other. A node's materials form an ordered list
 * without repeats, and each material's position in it is the index AddMaterial returns.
 * HasOwnProperty names the properties that a node's own file record already holds, so user
 * properties cannot reuse those names.
 */
#include "platform/fbx/node.h"

#include <algorithm>
#include <array>

#include "platform/fbx/node_attribute.h"

namespace Tavrin::Platform::Fbx {

bool Node::SetNodeAttribute(NodeAttribute* attribute) {
  // An attribute held by a different node is refused rather than taken over, so that node's
  // attribute_ never points at an attribute whose node_ points elsewhere.
  if (attribute && attribute->node_ && attribute->node_ != this) return false;
  if (attribute_) attribute_->node_ = nullptr;
  attribute_ = attribute;
  if (attribute_) attribute_->node_ = this;
  return true;
}

bool Node::AddChild(Node* child) {
  if (!child) return false;
  // Walking up from this node catches both child == this and child being an ancestor, either of
  // which would make a cycle.
  for (const Node* n = this; n; n = n->parent_) {
    if (n == child) return false;
  }
  if (child->parent_) {
    auto& siblings = child->parent_->children_;
    // Relies on the child being in its old parent's list, which this method keeps in step with
    // parent_.
    siblings.erase(std::find(siblings.begin(), siblings.end(), child));
  }
  child->parent_ = this;
  children_.push_back(child);
  return true;
}

int Node::AddMaterial(PhongMaterial* material) {
  if (!material || std::find(materials_.begin(), materials_.end(), material) != materials_.end()) {
    return -1;
  }
  materials_.push_back(material);
  // The index is the position after the append; for example, the third material added answers 2.
  return static_cast<int>(materials_.size()) - 1;
}

bool Node::HasOwnProperty(std::string_view name) const {
  static constexpr std::array<std::string_view, 6> kNames = {
      "Lcl Translation", "Lcl Rotation", "Lcl Scaling", "RotationActive", "PostRotation",
      "Visibility"};
  return std::find(kNames.begin(), kNames.end(), name) != kNames.end();
}

}  // namespace Tavrin::Platform::Fbx
