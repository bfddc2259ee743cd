#include "model/cameras_lights/camera.h"

#include "model/core/document.h"

namespace Tavrin {

CTavrinCamera::CTavrinCamera() : CTavrinSceneNode(true) {}

CTavrinCamera* CTavrinCamera::Create(CTavrinDocument* document) {
  auto* camera = new CTavrinCamera;
  RegisterInDocument(camera, document);
  if (CTavrinDocument* entered = camera->GetID().GetDocument()) entered->SetDefaultCamera(camera);
  return camera;
}

}  // namespace Tavrin
