#include "model/scene/document_instance.h"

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

}  // namespace Tavrin
