#include "model/scene/char_3d.h"

namespace Tavrin {

CTavrinChar3D::CTavrinChar3D() : CTavrin3DObject() {}

CTavrinChar3D* CTavrinChar3D::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinChar3D;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinChar3D::GetTypeName() const { return u"3DChar"; }

}  // namespace Tavrin
