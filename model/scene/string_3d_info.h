#pragma once
// CTavrinString3DInfo: the settings a 3D text shares.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinString3DInfo : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinString3DInfo* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kString3DInfo; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
