#include "model/materials/material_group.h"

namespace Tavrin {

CTavrinMaterialGroup* CTavrinMaterialGroup::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinMaterialGroup;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinMaterialGroup::GetTypeName() const { return u"MaterialGroup"; }

}  // namespace Tavrin
