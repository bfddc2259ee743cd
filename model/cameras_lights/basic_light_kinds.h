#pragma once
// The plain kinds of basic light: point, directional, sun, area and spot. The IES light has its own
// header.

#include "model/cameras_lights/basic_light.h"

namespace Tavrin {

// Light from a point in every direction. Members: 0 "Color", 1 "Power"; nothing of its own.
class CTavrinBasicPointLight : public CTavrinBasicLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicPointLight";
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  void ResetToDefaults() override {}  // nothing to reset
  CTavrinBasicLight* Clone() const override;
  CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const override;
};

// Parallel light. Members: 0 "Color", 1 "Power". Interpolates with any directional light, the sun
// included, and answers a directional light.
class CTavrinBasicDirectionalLight : public CTavrinBasicLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicDirectionalLight";
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  void ResetToDefaults() override {}  // nothing to reset
  CTavrinBasicLight* Clone() const override;
  CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const override;
};

// The sun: a directional light that shows no members (the count is 0). Its Interpolate is the
// directional light's and answers a directional light.
class CTavrinBasicSunLight : public CTavrinBasicDirectionalLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicSunLight";
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  CTavrinBasicLight* Clone() const override;
};

// Light from a surface. Members: 0 "Color", 1 "Power".
class CTavrinBasicAreaLight : public CTavrinBasicLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicAreaLight";
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  void ResetToDefaults() override {}  // nothing to reset
  CTavrinBasicLight* Clone() const override;
  CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const override;
};

// A cone of light. Members: 0 "Color", 1 "Power", 2 "Blend", 3 "ConeAngle" (degrees), all but the
// colour Doubles. New and reset: blend 0.5, cone angle 30 (reset also restores colour and power).
// The record appends Double blend and Double cone angle.
class CTavrinBasicSpotLight : public CTavrinBasicLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicSpotLight";
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  void ResetToDefaults() override;
  CTavrinBasicLight* Clone() const override;
  CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const override;

  double GetBlend() const { return blend_; }
  void SetBlend(double blend) { blend_ = blend; }
  double GetConeAngle() const { return coneAngle_; }
  void SetConeAngle(double degrees) { coneAngle_ = degrees; }

 private:
  double blend_ = 0.5;
  double coneAngle_ = 30.0;
};

}  // namespace Tavrin
