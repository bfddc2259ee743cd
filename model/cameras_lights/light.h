#pragma once
// CTavrinLight: the light entity of a document.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinLight : public CTavrinEntity {
 public:
  // A new light entered into `document` (null: the registry's current document). `className` names
  // the kind of basic light ("CTavrinBasicPointLight", ...).
  static CTavrinLight* Create(CTavrinDocument* document, CTavrinString className);

  int GetType() const override { return EntityType::kLight; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
