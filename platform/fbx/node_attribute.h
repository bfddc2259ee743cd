#pragma once
// What a node is: the base of meshes, markers, cameras and lights, and the marker itself.

#include "platform/fbx/object.h"

namespace Tavrin::Platform::Fbx {

class Node;

enum class AttributeType { Mesh, Marker, Camera, Light };

class NodeAttribute : public Object {
 public:
  virtual AttributeType GetAttributeType() const = 0;
  // The node the attribute is attached to, or null.
  Node* GetNode() const { return node_; }

 protected:
  NodeAttribute(std::string_view name, std::int64_t id) : Object(name, id) {}

 private:
  friend class Node;
  Node* node_ = nullptr;
};

// A node that stands for a position only (a group, an instance, an empty object).
class Marker : public NodeAttribute {
 public:
  AttributeType GetAttributeType() const override { return AttributeType::Marker; }

 private:
  friend class Manager;
  Marker(std::string_view name, std::int64_t id) : NodeAttribute(name, id) {}
};

}  // namespace Tavrin::Platform::Fbx
