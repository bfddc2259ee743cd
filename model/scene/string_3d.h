#pragma once
// CTavrinString3D: a 3D text node.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinString3D : public CTavrinSceneNode {
 public:
  CTavrinString3D();
  // A new text entered into `document` (null: the registry's current document), then of kind
  // Assembly; so its default name is "3DString~<index>".
  static CTavrinString3D* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kString3D; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
