#pragma once
// A Phong surface material.

#include <string>

#include "platform/fbx/object.h"
#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

// Colours are red, green, blue. Its diffuse texture is tied to it through the mesh layers of the
// nodes that use both (see Mesh).
class PhongMaterial : public Object {
 public:
  void SetEmissiveColor(const Double3& rgb) { emissive_ = rgb; }
  void SetAmbientColor(const Double3& rgb) { ambient_ = rgb; }
  void SetDiffuseColor(const Double3& rgb) { diffuse_ = rgb; }
  void SetSpecularColor(const Double3& rgb) { specular_ = rgb; }
  const Double3& GetEmissiveColor() const { return emissive_; }
  const Double3& GetAmbientColor() const { return ambient_; }
  const Double3& GetDiffuseColor() const { return diffuse_; }
  const Double3& GetSpecularColor() const { return specular_; }

  // 0 opaque, 1 fully transparent.
  void SetTransparencyFactor(double factor) { transparencyFactor_ = factor; }
  double GetTransparencyFactor() const { return transparencyFactor_; }

  // The "ShadingModel" property ("Phong" unless set otherwise).
  void SetShadingModel(std::string_view model) { shadingModel_ = model; }
  const std::string& GetShadingModel() const { return shadingModel_; }

 protected:
  bool HasOwnProperty(std::string_view name) const override;

 private:
  friend class Manager;
  PhongMaterial(std::string_view name, std::int64_t id) : Object(name, id) {}

  Double3 emissive_;
  Double3 ambient_{0.2, 0.2, 0.2};
  Double3 diffuse_{0.8, 0.8, 0.8};
  Double3 specular_{0.2, 0.2, 0.2};
  double transparencyFactor_ = 0.0;
  std::string shadingModel_ = "Phong";
};

}  // namespace Tavrin::Platform::Fbx
