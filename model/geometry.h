#pragma once
// CTavrinGeometry: the mesh of one or more 3D objects.

#include "model/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinGeometry : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinGeometry* Create(CTavrinDocument* document);
  // The same, but a null document means the registry's default document.
  static CTavrinGeometry* CreateInDocument(CTavrinDocument* document);

  int GetType() const override { return EntityType::kGeometry; }
};

}  // namespace Tavrin
