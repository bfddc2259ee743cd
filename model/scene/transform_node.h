#pragma once
// CTavrinTransformNode: a grouping node of the scene graph.

#include "model/core/forward.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinTransformNode : public CTavrinSceneNode {
 public:
  CTavrinTransformNode();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinTransformNode* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kTransformNode; }
  // A new transform node in `target` with this node's name, and nothing else; `deep` makes no
  // difference.
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
};

}  // namespace Tavrin
