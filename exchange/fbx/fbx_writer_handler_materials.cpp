// The material step of the FBX export: a Phong material, with its diffuse texture, per visible
// material of the document.

#include <memory>

#include "exchange/fbx/fbx_writer_handler.h"
#include "model/core/document.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "platform/fbx/fbx.h"

namespace Tavrin {

namespace Fbx = Platform::Fbx;

namespace {

// Takes red, green and blue only; the material's alpha is written separately, as transparency and
// as a user property.
Fbx::Double3 Rgb(const CTavrinColor& color) { return {color.r, color.g, color.b}; }

}  // namespace

bool CTavrinFBXWriterHandler::BuildMaterials(CTavrinDocument* document) {
  if (!document) return false;
  // Hidden materials stay out; visible ones that no object uses are written too.
  document->CollectMaterials(materials_, true, false);
  for (CTavrinMaterial* material : materials_) {
    if (!material) continue;
    // A material with no general form is skipped and gets no position, so meshes that use it are
    // written with material index -1.
    const std::unique_ptr<CTavrinBasicGeneralMaterial> general(material->GetBasicMaterial()->ToGeneralMaterial());
    if (!general) continue;
    Fbx::PhongMaterial* phong =
        manager_->Create<Fbx::PhongMaterial>(UniqueName(materialNameTable_, *material->GetName(), u"material"));
    const double alpha = general->GetAlpha();
    phong->SetEmissiveColor(Rgb(general->GetEmissionColor()));
    phong->SetAmbientColor(Rgb(general->GetAmbientColor()));
    phong->SetDiffuseColor(Rgb(general->GetDiffuseColor()));
    phong->SetSpecularColor(Rgb(general->GetSpecularColor()));
    // Transparency is the complement of alpha: an alpha of 0.75 gives 0.25.
    phong->SetTransparencyFactor(1.0 - alpha);
    if (Fbx::UserProperty* opacity = phong->CreateUserProperty("TavrinOpacity", "TavrinOpacity")) {
      opacity->SetFlag(Fbx::PropertyFlag::User, true);
      opacity->SetFlag(Fbx::PropertyFlag::Animatable, false);
      opacity->Set(alpha);
    }
    phong->SetShadingModel("Phong");

    Fbx::Texture* texture = nullptr;
    const CTavrinString& fileName = general->GetDiffuseTexture().GetFileName();
    if (!fileName.IsEmpty()) {
      texture = manager_->Create<Fbx::Texture>("Diffuse Texture");
      texture->SetFileName(fileName.ToUtf8());
      texture->SetTextureUse(Fbx::TextureUse::Standard);
      texture->SetMappingType(Fbx::TextureMapping::UV);
      texture->SetMaterialUse(Fbx::MaterialUse::ModelMaterial);
      texture->SetSwapUV(false);
      texture->SetTranslation({0.0, 0.0});
      texture->SetScale({1.0, 1.0});
      texture->SetRotation({0.0, 0.0, 0.0});
      // The texture reads the meshes' "DiffuseUV" coordinates.
      texture->SetUVSet("DiffuseUV");
    }
    // The position, the texture slot and the Phong material are recorded together so that the
    // three lists stay in step; a null slot means no texture in FillMesh.
    materialPositions_.emplace(material, static_cast<int>(phongMaterials_.size()));
    textures_.push_back(texture);
    phongMaterials_.push_back(phong);
  }
  // FillMesh checks positions against this count.
  materialCount_ = static_cast<int>(phongMaterials_.size());
  return true;
}

}  // namespace Tavrin
