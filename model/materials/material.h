#pragma once
// CTavrinMaterial: the material entity of a document.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinMaterial : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinMaterial* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kMaterial; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
