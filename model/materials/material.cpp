#include "model/materials/material.h"

namespace Tavrin {

CTavrinMaterial* CTavrinMaterial::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinMaterial;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinMaterial::GetTypeName() const { return u"Material"; }

}  // namespace Tavrin
