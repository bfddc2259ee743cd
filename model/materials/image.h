#pragma once
// CTavrinImage: the image entity that records the scene's image size.

#include "model/core/forward.h"
#include "model/core/entity.h"

namespace Tavrin {

// Behavior and limitations:
// - Every image created becomes the default image of the document it enters; the last one wins.
// - The size is stored as two 32-bit integers; readers treat them as unsigned.
// - The record: the entity record, Int width, Int height.
class CTavrinImage : public CTavrinEntity {
 public:
  // A new 1280 x 720 image entered into `document` (null: the registry's current document); it
  // becomes the default image of the document it was entered into.
  static CTavrinImage* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kImage; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }
  void SetWidth(int width) { width_ = width; }
  void SetHeight(int height) { height_ = height; }

 private:
  int width_ = 1280;
  int height_ = 720;
};

}  // namespace Tavrin
