#include "model/scene/object_3d.h"

namespace Tavrin {

CTavrin3DObject::CTavrin3DObject() : CTavrinSceneNode(false) {}

CTavrin3DObject* CTavrin3DObject::Create(CTavrinDocument* document) {
  auto* entity = new CTavrin3DObject;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrin3DObject::GetTypeName() const { return u"3DGeom"; }

}  // namespace Tavrin
