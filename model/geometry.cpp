/*
 * Creates a geometry entity and enters it into a document; CreateInDocument first substitutes the
 * registry's default document for a null one.
 */
#include "model/geometry.h"

#include "model/document_registry.h"

namespace Tavrin {

CTavrinGeometry* CTavrinGeometry::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinGeometry;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinGeometry* CTavrinGeometry::CreateInDocument(CTavrinDocument* document) {
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  return Create(document);
}

}  // namespace Tavrin
