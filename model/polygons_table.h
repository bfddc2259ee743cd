#pragma once
// CTavrinPolygonsTable: the polygons of a geometry.

#include "model/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinPolygonsTable : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinPolygonsTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kPolygonsTable; }
};

}  // namespace Tavrin
