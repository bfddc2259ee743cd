#pragma once
// CTavrinBSpline: a B-spline curve node.

#include "model/scene/scene_node.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinBSpline : public CTavrinSceneNode {
 public:
  CTavrinBSpline();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinBSpline* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kBSpline; }
  CTavrinString GetTypeName() const override;
};

}  // namespace Tavrin
