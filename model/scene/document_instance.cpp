#include "model/scene/document_instance.h"

#include <set>

#include "model/core/document.h"
#include "model/core/document_registry.h"

namespace Tavrin {

CTavrinDocumentInstance::CTavrinDocumentInstance() : CTavrinSceneNode(false) { SetKind(kAssembly); }

CTavrinDocumentInstance* CTavrinDocumentInstance::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinDocumentInstance;
  RegisterInDocument(entity, document);
  return entity;
}

void CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance* instance, CTavrinDocument* document) {
  if (!instance) return;
  if (instance->document_.IsSet()) {
    if (CTavrinDocument* old = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->document_)) {
      old->RemoveInstancer(instance);
    }
  }
  instance->document_ = CTavrinUuid();
  if (!document) return;
  instance->document_ = document->GetUuid();
  document->AddInstancer(instance);
}

void CTavrinDocumentInstance::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  if (IsHidden() || IsSuppressed()) return;
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  if ((flags & EntityType::kDocumentInstance) != 0) return;
  const CTavrinDocument* document = CTavrinDocumentRegistry::GetRegistry()->FindDocument(document_);
  // The documents being gathered on the way down to this instance: a cycle of instances ends here.
  static std::set<const CTavrinDocument*> active;
  if (!document || !active.insert(document).second) return;
  document->ExpandBoundingBox(boxes, flags);
  active.erase(document);
}

}  // namespace Tavrin
