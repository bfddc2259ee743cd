#pragma once
// CTavrin3DVectorsTable and its two kinds: the vertices and the normals tables of geometries.

#include "model/entity.h"

namespace Tavrin {

class CTavrinDocument;

// A document entity holding an ordered list of vectors; abstract: its kinds give the type code.
class CTavrin3DVectorsTable : public CTavrinEntity {};

class CTavrinVerticiesTable : public CTavrin3DVectorsTable {
 public:
  // A new empty table entered into `document` (null: the registry's current document).
  static CTavrinVerticiesTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kVerticiesTable; }
};

class CTavrinVerticiesNormalsTable : public CTavrin3DVectorsTable {
 public:
  // A new empty table entered into `document` (null: the registry's current document).
  static CTavrinVerticiesNormalsTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kVerticiesNormalsTable; }
};

}  // namespace Tavrin
