#pragma once
// CTavrin3DObject: the scene node that shows a mesh.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrin3DObject : public CTavrinSceneNode {
 public:
  CTavrin3DObject();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrin3DObject* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::k3DObject; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
