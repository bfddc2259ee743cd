#include "model/scene/string_3d.h"

namespace Tavrin {

CTavrinString3D::CTavrinString3D() : CTavrinSceneNode(false) {}

CTavrinString3D* CTavrinString3D::Create(CTavrinDocument* document) {
  auto* text = new CTavrinString3D;
  RegisterInDocument(text, document);
  text->SetKind(kAssembly);
  return text;
}

CTavrinString CTavrinString3D::GetTypeName() const { return u"3DString"; }

}  // namespace Tavrin
