#include "model/scene/transform.h"

namespace Tavrin {

CTavrinTransform* CTavrinTransform::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinTransform;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinTransform::GetTypeName() const { return u"Transform"; }

}  // namespace Tavrin
