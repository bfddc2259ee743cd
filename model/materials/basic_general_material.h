#pragma once
// CTavrinBasicGeneralMaterial: the general appearance: four colours, alpha, a diffuse texture and
// shaders.

#include "model/core/color.h"
#include "model/materials/basic_material.h"
#include "model/materials/shader_holder.h"
#include "model/materials/texture.h"

namespace Tavrin {

// Behavior and limitations:
// - A new one has ambient, specular and emission (0, 0, 0, 1), diffuse grey (0.7, 0.7, 0.7, 1) and
//   alpha 1 (opaque). ResetToDefaults makes the diffuse colour black as well.
// - Reflection: 0 "Ambient Color", 1 "Diffuse Color", 2 "Specular Color", 3 "Emission Color"
//   (Color), 4 "Alpha" (Double), 5 "Texture Filename" (FileName, the diffuse texture's member, which
//   sees the changed flag); the count is 6.
// - The record (no data-members record before it): the four colours (four Doubles each), Double
//   alpha, Int 1 (the number of textures), the diffuse texture's record, the shader holder's record.
//   Load reads exactly one texture record whatever that Int says, and the shader holder's record only
//   from revision 10017 on.
class CTavrinBasicGeneralMaterial : public CTavrinBasicMaterial {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinGeneralMaterial";

  CTavrinBasicGeneralMaterial();
  CTavrinBasicGeneralMaterial(const CTavrinBasicGeneralMaterial& source);
  ~CTavrinBasicGeneralMaterial() override;

  // A new general material with the construction values; the caller owns it.
  static CTavrinBasicGeneralMaterial* CreateGeneralMaterial();

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  CTavrinString GetClassName() const override;  // "CTavrinGeneralMaterial"
  // All colours (0, 0, 0, 1), alpha 1, texture file name and folder emptied with angle 0 and scales 1,
  // shaders reset.
  void ResetToDefaults() override;
  CTavrinBasicMaterial* Clone() const override;
  // A new general material whose colours and alpha are this + t x (other - this), t unclamped, with
  // this material's texture and shaders (the other's when keepOwn is false). Null when `other` is
  // not a general material.
  CTavrinBasicMaterial* Interpolate(const CTavrinBasicMaterial* other, double t, bool keepOwn) override;
  // Takes every value of `other`; a basic material of another class gives its general form. Null
  // and this object itself change nothing.
  void CopyFrom(const CTavrinBasicMaterial* other) override;
  CTavrinBasicGeneralMaterial* ToGeneralMaterial() const override;  // a Clone
  // The diffuse texture, unless its file name is empty and includeEmpty is false.
  void CollectTextures(std::vector<CTavrinTexture*>& textures, bool includeEmpty) override;

  void SetAmbientColor(double r, double g, double b, double a) { ambient_.Set(r, g, b, a); }
  void SetDiffuseColor(double r, double g, double b, double a) { diffuse_.Set(r, g, b, a); }
  void SetSpecularColor(double r, double g, double b, double a) { specular_.Set(r, g, b, a); }
  void SetEmissionColor(double r, double g, double b, double a) { emission_.Set(r, g, b, a); }
  // Index 0 gives the diffuse texture `fileName` (SetFileName(fileName, false)); other indices do
  // nothing.
  void SetTextureFileName(int textureIndex, CTavrinString fileName);

  const CTavrinColor& GetAmbientColor() const { return ambient_; }
  const CTavrinColor& GetDiffuseColor() const { return diffuse_; }
  const CTavrinColor& GetSpecularColor() const { return specular_; }
  const CTavrinColor& GetEmissionColor() const { return emission_; }
  // Opacity: 1 is fully opaque.
  double GetAlpha() const { return alpha_; }
  void SetAlpha(double alpha) { alpha_ = alpha; }
  CTavrinTexture& GetDiffuseTexture() { return diffuseTexture_; }
  const CTavrinTexture& GetDiffuseTexture() const { return diffuseTexture_; }
  CTavrinShaderHolder& GetShaderHolder() { return shaderHolder_; }
  const CTavrinShaderHolder& GetShaderHolder() const { return shaderHolder_; }

 private:
  CTavrinShaderHolder shaderHolder_;
  CTavrinColor ambient_{0.0, 0.0, 0.0, 1.0};
  CTavrinColor diffuse_{0.7, 0.7, 0.7, 1.0};
  CTavrinColor specular_{0.0, 0.0, 0.0, 1.0};
  CTavrinColor emission_{0.0, 0.0, 0.0, 1.0};
  double alpha_ = 1.0;
  CTavrinTexture diffuseTexture_;
};

}  // namespace Tavrin
