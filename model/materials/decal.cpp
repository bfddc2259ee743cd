#include "model/materials/decal.h"

namespace Tavrin {

CTavrinDecal* CTavrinDecal::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinDecal;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinDecal::GetTypeName() const { return u"Decal"; }

}  // namespace Tavrin
