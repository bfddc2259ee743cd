#pragma once
// CTavrinImage: the image entity that records the scene's image size.

#include "model/core/entity.h"

namespace Tavrin {

class CTavrinDocument;

class CTavrinImage : public CTavrinEntity {
 public:
  // A new 1280 x 720 image entered into `document` (null: the registry's current document); it
  // becomes the default image of the document it was entered into.
  static CTavrinImage* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kImage; }

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 private:
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace Tavrin
