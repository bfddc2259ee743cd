#include "model/light.h"

namespace Tavrin {

CTavrinLight* CTavrinLight::Create(CTavrinDocument* document, CTavrinString className) {
  (void)className;  // the basic light made from it comes with the light kinds
  auto* light = new CTavrinLight;
  RegisterInDocument(light, document);
  return light;
}

CTavrinString CTavrinLight::GetTypeName() const { return u"Light"; }

}  // namespace Tavrin
