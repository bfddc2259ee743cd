#pragma once
// A camera attribute. It looks along the node's +X axis with +Y up.

#include "platform/fbx/node_attribute.h"

namespace Tavrin::Platform::Fbx {

class Camera : public NodeAttribute {
 public:
  AttributeType GetAttributeType() const override { return AttributeType::Camera; }

  // Horizontal field of view in degrees ("FieldOfView").
  void SetFieldOfView(double degrees) { fieldOfView_ = degrees; }
  double GetFieldOfView() const { return fieldOfView_; }
  void SetNearPlane(double distance) { nearPlane_ = distance; }
  double GetNearPlane() const { return nearPlane_; }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  Camera(std::string_view name, std::int64_t id) : NodeAttribute(name, id) {}

  double fieldOfView_ = 40.0;
  double nearPlane_ = 10.0;
};

}  // namespace Tavrin::Platform::Fbx
