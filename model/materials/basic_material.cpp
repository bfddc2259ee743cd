/*
 * Gives the base appearance class empty behaviour: saving and loading read and write nothing and
 * succeed, and blending answers the object itself. CreateBasicMaterial turns a stored class name
 * back into a new object.
 */
#include "model/materials/basic_material.h"

#include "model/materials/basic_general_material.h"

namespace Tavrin {

bool CTavrinBasicMaterial::Save(CTavrinArchiveBase&) { return true; }

bool CTavrinBasicMaterial::Load(CTavrinArchiveBase&) { return true; }

void* CTavrinBasicMaterial::GetDataMember(int index, int*, CTavrinString*, bool) {
  if (index == kDataMemberCountIndex) SetDataMemberCount(0);
  return nullptr;
}

void CTavrinBasicMaterial::ResetToDefaults() {}

CTavrinBasicMaterial* CTavrinBasicMaterial::Interpolate(const CTavrinBasicMaterial*, double, bool) { return this; }

void CTavrinBasicMaterial::CopyFrom(const CTavrinBasicMaterial*) {}

void CTavrinBasicMaterial::CollectTextures(std::vector<CTavrinTexture*>&, bool) {}

CTavrinBasicMaterial* CreateBasicMaterial(const CTavrinString& className) {
  // Only the general class is known here; for any other name the material's Load keeps the general
  // form and skips the record.
  if (className == CTavrinString(CTavrinBasicGeneralMaterial::kClassName)) {
    return CTavrinBasicGeneralMaterial::CreateGeneralMaterial();
  }
  return nullptr;
}

}  // namespace Tavrin
