#pragma once
// CTavrinMaterialGroup: a named group of materials.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinMaterialGroup : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinMaterialGroup* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kMaterialGroup; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
