#include "model/scene/document_instance.h"

#include <set>
#include <utility>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"

namespace Tavrin {

namespace {

CTavrinDocumentRegistry* Registry() { return CTavrinDocumentRegistry::GetRegistry(); }

// The deep copies under way, outermost first. A document that instances itself, directly or through
// others, meets its own instances again while it is being copied: their copies wait here, naming the
// original, until the document's copy exists, and then name it.
struct DocumentCopiesUnderWay {
  std::set<CTavrinUuid> documents;
  std::vector<std::pair<CTavrinID, CTavrinUuid>> waitingCopies;  // instance copy, document it waits for
};

DocumentCopiesUnderWay& UnderWay() {
  static DocumentCopiesUnderWay underWay;
  return underWay;
}

}  // namespace

CTavrinDocumentInstance::CTavrinDocumentInstance() : CTavrinSceneNode(false) { SetKind(kAssembly); }

CTavrinDocumentInstance* CTavrinDocumentInstance::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinDocumentInstance>(document);
}

CTavrinDocument* CTavrinDocumentInstance::GetInstancedDocument() const { return Registry()->FindDocument(document_); }

std::map<CTavrinUuid, CTavrinUuid>& CTavrinDocumentInstance::GetDocumentCopyMap() {
  static std::map<CTavrinUuid, CTavrinUuid> copies;
  return copies;
}

void CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance* instance, CTavrinDocument* document) {
  if (!instance) return;
  if (instance->document_.IsSet()) {
    if (CTavrinDocument* old = instance->GetInstancedDocument()) old->RemoveInstancer(instance);
  }
  instance->document_ = CTavrinUuid();
  if (!document) return;
  instance->document_ = document->GetUuid();
  document->AddInstancer(instance);
}

bool CTavrinDocumentInstance::Save(CTavrinArchiveBase& archive) {
  return CTavrinSceneNode::Save(archive) && document_.Save(archive);
}

bool CTavrinDocumentInstance::Load(CTavrinArchiveBase& archive) {
  return CTavrinSceneNode::Load(archive) && document_.Load(archive);
}

void CTavrinDocumentInstance::SetHidden(bool hidden) {
  CTavrinSceneNode::SetHidden(hidden);
  CTavrinDocument* document = GetInstancedDocument();
  if (!document) return;
  if (!hidden) {
    document->SetRootsHidden(false);
    return;
  }
  std::vector<CTavrinDocumentInstance*> instancers;
  document->CollectInstancers(instancers);
  for (const CTavrinDocumentInstance* instancer : instancers) {
    if (!instancer->IsHidden()) return;
  }
  document->SetRootsHidden(true);
}

void CTavrinDocumentInstance::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  if (IsHidden() || IsSuppressed()) return;
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  if ((flags & EntityType::kDocumentInstance) != 0) return;
  const CTavrinDocument* document = GetInstancedDocument();
  if (!document) return;
  // The documents on the way down to this instance, this instance's own included: a document met
  // again inside its own instances ends the cycle there.
  static std::set<const CTavrinDocument*> onPath;
  const CTavrinDocument* own = GetID().GetDocument();
  const bool ownEntered = own && onPath.insert(own).second;
  if (onPath.insert(document).second) {
    document->ExpandBoundingBox(boxes, flags);
    onPath.erase(document);
  }
  if (ownEntered) onPath.erase(own);
}

CTavrinSceneNode* CTavrinDocumentInstance::Clone(CTavrinDocument* target, bool deep) {
  CTavrinDocumentInstance* copy = Create(target);
  CTavrinDocument* document = GetInstancedDocument();
  SetDocument(copy, document);
  copy->SetName(*GetName());
  if (!deep || !document) return copy;

  std::map<CTavrinUuid, CTavrinUuid>& copies = GetDocumentCopyMap();
  const CTavrinUuid original = document->GetUuid();
  if (copies.find(original) == copies.end()) {
    DocumentCopiesUnderWay& underWay = UnderWay();
    if (!underWay.documents.insert(original).second) {
      // Met again while its copy is being made: this copy names that copy once it exists.
      underWay.waitingCopies.emplace_back(copy->GetID(), original);
      return copy;
    }
    CTavrinDocument* made = document->CopyDocument();
    underWay.documents.erase(original);
    copies[original] = made->GetUuid();
    std::vector<std::pair<CTavrinID, CTavrinUuid>>& waiting = underWay.waitingCopies;
    for (auto entry = waiting.begin(); entry != waiting.end();) {
      if (!(entry->second == original)) {
        ++entry;
        continue;
      }
      SetDocument(ResolveAs<CTavrinDocumentInstance>(entry->first), made);
      entry = waiting.erase(entry);
    }
  }
  SetDocument(copy, Registry()->FindDocument(copies[original]));
  return copy;
}

void CTavrinDocumentInstance::RemapAfterClone(CTavrinDocument*, unsigned mask) {
  CTavrinDocument* document = GetInstancedDocument();
  if (!document) return;
  std::map<CTavrinUuid, CTavrinUuid>& copies = GetDocumentCopyMap();
  // Entered before the remap, so that a copy which instances itself, directly or through others, is
  // remapped once.
  if (!copies.emplace(document->GetUuid(), document->GetUuid()).second) return;
  document->RemapCopiedDocument(document, mask);
}

CTavrinDocumentInstance* CTavrinDocumentInstance::CloneInstance(CTavrinDocument* document) {
  if (!document) document = Registry()->GetDefaultDocument();
  CTavrinDocumentInstance* copy = Create(document);
  CopyTo(copy);
  copy->document_ = document_;
  return copy;
}

}  // namespace Tavrin
