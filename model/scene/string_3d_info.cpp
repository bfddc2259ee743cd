#include "model/scene/string_3d_info.h"

namespace Tavrin {

CTavrinString3DInfo* CTavrinString3DInfo::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinString3DInfo;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinString CTavrinString3DInfo::GetTypeName() const { return u"String3DInfo"; }

}  // namespace Tavrin
