#pragma once
// CTavrinChar3D: one character of a 3D text.

#include "model/scene/object_3d.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinChar3D : public CTavrin3DObject {
 public:
  CTavrinChar3D();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinChar3D* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kChar3D; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
