#pragma once
// CTavrinLightSource: the scene node that places a light.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;
class CTavrinLight;

// Several light sources may place one light; the light records them as its users.
class CTavrinLightSource : public CTavrinSceneNode {
 public:
  CTavrinLightSource();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinLightSource* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kLightSource; }
  CTavrinString GetTypeName() const override;

  // Leaves the light the handle resolves to (its user set), then names `light` (null: unset) and
  // joins its users. The handle is a visible holder.
  void SetLight(CTavrinLight* light);
  // The light the handle names; null when unset or when it names no light.
  CTavrinLight* GetLight() const;
  const CTavrinID& GetLightID() const { return light_; }

 private:
  CTavrinID light_;
};

}  // namespace Tavrin
