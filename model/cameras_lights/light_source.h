#pragma once
// CTavrinLightSource: the scene node that places a light.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinLightSource : public CTavrinSceneNode {
 public:
  CTavrinLightSource();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinLightSource* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kLightSource; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
