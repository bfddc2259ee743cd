#pragma once
// CTavrinTransform: the placement of scene nodes.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinTransform : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinTransform* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kTransform; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
