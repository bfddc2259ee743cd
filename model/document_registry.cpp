/*
 * Makes the one registry on the first call; it is never deleted.
 */
#include "model/document_registry.h"

namespace Tavrin {

CTavrinDocumentRegistry* CTavrinDocumentRegistry::GetRegistry() {
  static CTavrinDocumentRegistry* registry = new CTavrinDocumentRegistry;
  return registry;
}

}  // namespace Tavrin
