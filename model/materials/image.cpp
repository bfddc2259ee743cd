/*
 * Creates image entities, makes each new one its document's default image, and archives the width
 * and then the height after the entity record, in the order Load reads them back.
 */
#include "model/materials/image.h"

#include "model/core/archive_base.h"
#include "model/core/document.h"

namespace Tavrin {

CTavrinImage* CTavrinImage::Create(CTavrinDocument* document) {
  auto* image = CreateIn<CTavrinImage>(document);
  if (CTavrinDocument* entered = image->GetID().GetDocument()) entered->SetDefaultImage(image);
  return image;
}

bool CTavrinImage::Save(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Save(archive) && archive.WriteInt(width_) && archive.WriteInt(height_);
}

bool CTavrinImage::Load(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Load(archive) && archive.ReadInt(width_) && archive.ReadInt(height_);
}

}  // namespace Tavrin
