#pragma once
// CTavrinCamera: a camera of the scene.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinCamera : public CTavrinSceneNode {
 public:
  CTavrinCamera();
  // A new camera entered into `document` (null: the registry's current document); it becomes the
  // default camera of the document it was entered into.
  static CTavrinCamera* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kCamera; }
};

}  // namespace Tavrin
