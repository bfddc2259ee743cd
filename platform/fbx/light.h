#pragma once
// A light attribute. Directional and spot lights shine along the node's -Y axis.

#include "platform/fbx/node_attribute.h"
#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

enum class LightType : int { Point = 0, Directional = 1, Spot = 2 };

class Light : public NodeAttribute {
 public:
  AttributeType GetAttributeType() const override { return AttributeType::Light; }

  void SetLightType(LightType type) { type_ = type; }
  LightType GetLightType() const { return type_; }
  // Red, green, blue ("Color").
  void SetColor(const Double3& rgb) { color_ = rgb; }
  const Double3& GetColor() const { return color_; }
  // Written as given ("Intensity"); readers commonly take 100 as full strength.
  void SetIntensity(double intensity) { intensity_ = intensity; }
  double GetIntensity() const { return intensity_; }
  // The spot cone's full angle in degrees ("Cone angle", also written as "OuterAngle").
  void SetConeAngle(double degrees) { coneAngle_ = degrees; }
  double GetConeAngle() const { return coneAngle_; }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  Light(std::string_view name, std::int64_t id) : NodeAttribute(name, id) {}

  LightType type_ = LightType::Point;
  Double3 color_{1.0, 1.0, 1.0};
  double intensity_ = 100.0;
  double coneAngle_ = 45.0;
};

}  // namespace Tavrin::Platform::Fbx
