#include "model/cameras_lights/light.h"

namespace Tavrin {

CTavrinLight* CTavrinLight::Create(CTavrinDocument* document, [[maybe_unused]] CTavrinString className) {
  // No basic-light kind is known yet, so every light is made as for an unknown class name: without one.
  auto* light = new CTavrinLight;
  RegisterInDocument(light, document);
  return light;
}

CTavrinString CTavrinLight::GetTypeName() const { return u"Light"; }

}  // namespace Tavrin
