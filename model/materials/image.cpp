#include "model/materials/image.h"

#include "model/core/document.h"

namespace Tavrin {

CTavrinImage* CTavrinImage::Create(CTavrinDocument* document) {
  auto* image = new CTavrinImage;
  RegisterInDocument(image, document);
  if (CTavrinDocument* entered = image->GetID().GetDocument()) entered->SetDefaultImage(image);
  return image;
}

}  // namespace Tavrin
