/*
 * Creates polygons tables, each registered in a document before the caller receives it.
 */
#include "model/polygons_table.h"

namespace Tavrin {

CTavrinPolygonsTable* CTavrinPolygonsTable::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinPolygonsTable;
  RegisterInDocument(entity, document);
  return entity;
}

}  // namespace Tavrin
