#include "model/scene/bspline.h"

namespace Tavrin {

CTavrinBSpline::CTavrinBSpline() : CTavrinSceneNode(true) {}

CTavrinBSpline* CTavrinBSpline::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinBSpline;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinBSpline::GetTypeName() const { return u"BSPLINE"; }

}  // namespace Tavrin
