#include "model/materials/decal.h"

#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

CTavrinDecal* CTavrinDecal::Create(CTavrinDocument* document) {
  auto* entity = new CTavrinDecal;
  RegisterInDocument(entity, document);
  return entity;
}

CTavrinDecal* CTavrinDecal::CloneInto(CTavrinDocument* document, CTavrinDecal* source) {
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinDecal* clone = Create(document);
  if (!source) return clone;
  clone->SetName(*source->GetName());
  clone->imageTexture_ = source->imageTexture_;
  clone->maskTexture_ = source->maskTexture_;
  clone->aspect_ = source->aspect_;
  clone->projectionMatrix_ = source->projectionMatrix_;
  clone->direction_ = source->direction_;
  clone->up_ = source->up_;
  return clone;
}

CTavrinString CTavrinDecal::GetTypeName() const { return u"Decal"; }

void CTavrinDecal::GetObjects(std::vector<CTavrin3DObject*>& objects) const {
  for (const CTavrinID& handle : objects_) {
    if (auto* object = ResolveAs<CTavrin3DObject>(handle)) objects.push_back(object);
  }
}

void CTavrinDecal::AddObject(CTavrin3DObject* object) {
  if (!object) return;
  if (objects_.empty()) {
    referenceObject_ = object->GetID();
    referenceMatrix_ = object->GetWorldMatrix(true);
  }
  objects_.insert(object->GetID());
}

void CTavrinDecal::RemoveObject(CTavrin3DObject* object) {
  if (!object) return;
  const CTavrinID handle = object->GetID();
  if (objects_.erase(handle) == 0) return;
  if (!(handle == referenceObject_) || objects_.empty()) return;
  // A stale first handle cannot carry the reference: the first one that still resolves does.
  for (const CTavrinID& candidate : objects_) {
    auto* next = ResolveAs<CTavrin3DObject>(candidate);
    if (!next) continue;
    const CTavrinMatrix oldWorld = object->GetWorldMatrix(true);
    referenceObject_ = candidate;
    referenceMatrix_ = next->GetWorldMatrix(true) * (oldWorld.GetInverse() * referenceMatrix_);
    return;
  }
}

}  // namespace Tavrin
