#include "model/cameras_lights/light.h"

#include "model/cameras_lights/light_source.h"

namespace Tavrin {

CTavrinLight* CTavrinLight::Create(CTavrinDocument* document, [[maybe_unused]] CTavrinString className) {
  // No basic-light kind is known yet, so every light is made as for an unknown class name: without one.
  auto* light = new CTavrinLight;
  RegisterInDocument(light, document);
  return light;
}

CTavrinString CTavrinLight::GetTypeName() const { return u"Light"; }

void CTavrinLight::AddUser(CTavrinLightSource* source) {
  if (source) users_.insert(source->GetID());
}

void CTavrinLight::RemoveUser(CTavrinLightSource* source) {
  if (source) users_.erase(source->GetID());
}

}  // namespace Tavrin
