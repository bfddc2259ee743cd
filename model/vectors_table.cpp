/*
 * Creates the vertices table and the normals table, each allocated with new and then registered in
 * the given document through RegisterInDocument.
 */
#include "model/vectors_table.h"

namespace Tavrin {

CTavrinVerticiesTable* CTavrinVerticiesTable::Create(CTavrinDocument* document) {
  auto* table = new CTavrinVerticiesTable;
  RegisterInDocument(table, document);
  return table;
}

CTavrinVerticiesNormalsTable* CTavrinVerticiesNormalsTable::Create(CTavrinDocument* document) {
  auto* table = new CTavrinVerticiesNormalsTable;
  RegisterInDocument(table, document);
  return table;
}

}  // namespace Tavrin
