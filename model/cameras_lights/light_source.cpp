#include "model/cameras_lights/light_source.h"

namespace Tavrin {

CTavrinLightSource::CTavrinLightSource() : CTavrinSceneNode(true) {}

CTavrinLightSource* CTavrinLightSource::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinLightSource;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinLightSource::GetTypeName() const { return u"Light Source"; }

}  // namespace Tavrin
