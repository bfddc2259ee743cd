#include "model/cameras_lights/light_source.h"

#include "model/cameras_lights/light.h"
#include "model/core/resolve.h"

namespace Tavrin {

CTavrinLightSource::CTavrinLightSource() : CTavrinSceneNode(true) {}

CTavrinLightSource* CTavrinLightSource::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinLightSource;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinLightSource::GetTypeName() const { return u"Light Source"; }

void CTavrinLightSource::SetLight(CTavrinLight* light) {
  if (CTavrinLight* old = GetLight()) old->RemoveUser(this);
  light_ = light ? light->GetID() : CTavrinID();
  if (light) light->AddUser(this);
  light_.SetHolderHidden(false);
}

CTavrinLight* CTavrinLightSource::GetLight() const { return ResolveAs<CTavrinLight>(light_); }

}  // namespace Tavrin
