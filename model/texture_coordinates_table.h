#pragma once
// CTavrinTextureCoordinatesTable: the texture coordinates of a 3D object.

#include "model/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinTextureCoordinatesTable : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinTextureCoordinatesTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kTextureCoordinatesTable; }
};

}  // namespace Tavrin
