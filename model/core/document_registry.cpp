#include "model/core/document_registry.h"

#include "model/core/document.h"

namespace Tavrin {

namespace {

// Constant-initialised, so that no guard of a function-local static is involved: building the default
// document calls GetRegistry again, and must then meet the registry that is being made.
CTavrinDocumentRegistry* g_registry = nullptr;

}  // namespace

CTavrinDocumentRegistry* CTavrinDocumentRegistry::GetRegistry() {
  if (!g_registry) {
    g_registry = new CTavrinDocumentRegistry;
    g_registry->GetDefaultDocument();
  }
  return g_registry;
}

void CTavrinDocumentRegistry::RegisterDocument(CTavrinDocument* document) {
  if (!document) {
    current_ = default_;
    return;
  }
  documents_.emplace(document->GetUuid(), document);
  current_ = document->GetUuid();
}

CTavrinDocument* CTavrinDocumentRegistry::GetCurrentDocument() {
  if (!current_.IsSet()) CTavrinDocument::CreateDocument(true);
  return FindDocument(current_);
}

CTavrinDocument* CTavrinDocumentRegistry::GetDefaultDocument() {
  const CTavrinUuid current = current_;
  if (!default_.IsSet()) {
    CTavrinDocument* document = CTavrinDocument::CreateDocument(false);
    // Set before the prototypes are made, so that anything asking for the default document while
    // they are made gets this one.
    default_ = document->GetUuid();
    document->ClearDocument();
    document->RegisterPrototypes();
  }
  current_ = current;
  return FindDocument(default_);
}

CTavrinDocument* CTavrinDocumentRegistry::FindDocument(const CTavrinUuid& uuid) const {
  if (!uuid.IsSet()) return nullptr;
  const auto found = documents_.find(uuid);
  return found == documents_.end() ? nullptr : found->second;
}

CTavrinUuid CTavrinDocumentRegistry::RemapFileId(CTavrinUuid uuid) {
  const auto found = fileUuids_.find(uuid);
  if (found != fileUuids_.end()) return found->second;
  const CTavrinUuid fresh = CTavrinUuid::Create();
  fileUuids_.emplace(uuid, fresh);
  return fresh;
}

}  // namespace Tavrin
