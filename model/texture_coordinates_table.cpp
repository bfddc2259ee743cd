/*
 * Allocates the texture coordinates table and registers it in the given document through
 * RegisterInDocument.
 */
#include "model/texture_coordinates_table.h"

namespace Tavrin {

CTavrinTextureCoordinatesTable* CTavrinTextureCoordinatesTable::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinTextureCoordinatesTable;
  RegisterInDocument(entity, document);
  return entity;
}

}  // namespace Tavrin
