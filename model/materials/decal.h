#pragma once
// CTavrinDecal: a decal placed on 3D objects.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinDecal : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinDecal* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kDecal; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
