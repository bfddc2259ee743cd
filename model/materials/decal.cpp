/*
 * Implements the decal entity: creating and copying it into a document, reflecting its name and
 * both texture file names, archiving it, and tracking the 3D objects it is applied to. Objects are
 * held by handle and resolved only when asked, so objects that no longer resolve are skipped, not
 * removed. AddObject and RemoveObject keep the reference object and reference matrix in step with
 * that set. Save and Load must keep one field order.
 */
#include "model/materials/decal.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

CTavrinDecal* CTavrinDecal::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinDecal>(document);
}

CTavrinDecal* CTavrinDecal::CloneInto(CTavrinDocument* document, const CTavrinDecal* source) {
  // Null falls back to the default document, whereas Create would use the current one.
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinDecal* clone = Create(document);
  if (!source) return clone;
  // Objects, reference object and reference matrix are not copied, so the clone starts applied to
  // nothing.
  clone->SetName(*const_cast<CTavrinDecal*>(source)->GetName());
  clone->imageTexture_ = source->imageTexture_;
  clone->maskTexture_ = source->maskTexture_;
  clone->aspect_ = source->aspect_;
  clone->projectionMatrix_ = source->projectionMatrix_;
  clone->direction_ = source->direction_;
  clone->up_ = source->up_;
  return clone;
}

CTavrinDataMembersManager* CTavrinDecal::Duplicate() { return CloneInto(nullptr, this); }

void CTavrinDecal::AssignFrom(const CTavrinDataMembersManager* other) {
  const auto* source = dynamic_cast<const CTavrinDecal*>(other);
  // Non-decals and self-assignment return early; aspect, projection, direction and up are left
  // untouched.
  if (!source || source == this) return;
  SetName(*const_cast<CTavrinDecal*>(source)->GetName());
  imageTexture_ = source->imageTexture_;
  maskTexture_ = source->maskTexture_;
}

void* CTavrinDecal::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  switch (index) {
    case kDataMemberCountIndex: SetDataMemberCount(3); return nullptr;
    case 0: return CTavrinEntity::GetDataMember(index, typeCode, memberName, changed);
    // Each texture is asked for its own member 0, its file name.
    case 1: return imageTexture_.GetDataMember(0, typeCode, memberName, changed);
    case 2: {
      // The mask texture reports the same member as the image texture, so its name is replaced to
      // tell the two entries apart.
      void* address = maskTexture_.GetDataMember(0, typeCode, memberName, changed);
      *memberName = u"Mask File";
      return address;
    }
    default: return nullptr;
  }
}

bool CTavrinDecal::Save(CTavrinArchiveBase& archive) {
  if (!imageTexture_.Save(archive) || !maskTexture_.Save(archive)) return false;
  // The count comes before the handles so that Load knows how many handles to read.
  if (!archive.WriteInt(static_cast<int>(objects_.size()))) return false;
  for (const CTavrinID& object : objects_) {
    if (!object.Save(archive)) return false;
  }
  return archive.WriteDouble(aspect_) && projectionMatrix_.Save(archive) && direction_.Save(archive) &&
         up_.Save(archive) && referenceMatrix_.Save(archive) && referenceObject_.Save(archive);
}

bool CTavrinDecal::Load(CTavrinArchiveBase& archive) {
  if (!imageTexture_.Load(archive) || !maskTexture_.Load(archive)) return false;
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  for (int i = 0; i < count; ++i) {
    CTavrinID object;
    if (!object.Load(archive)) return false;
    // Handles go into the existing set: a decal that already lists objects gains these, and
    // duplicates collapse.
    objects_.insert(object);
  }
  return archive.ReadDouble(aspect_) && projectionMatrix_.Load(archive) && direction_.Load(archive) &&
         up_.Load(archive) && referenceMatrix_.Load(archive) && referenceObject_.Load(archive);
}

void CTavrinDecal::GetObjects(std::vector<CTavrin3DObject*>& objects) const {
  for (const CTavrinID& handle : objects_) {
    if (auto* object = ResolveAs<CTavrin3DObject>(handle)) objects.push_back(object);
  }
}

void CTavrinDecal::AddObject(CTavrin3DObject* object) {
  if (!object) return;
  // Only the object that starts an empty set fixes the reference and its current world matrix;
  // later objects just join.
  if (objects_.empty()) {
    referenceObject_ = object->GetID();
    referenceMatrix_ = object->GetWorldMatrix(true);
  }
  objects_.insert(object->GetID());
}

void CTavrinDecal::RemoveObject(CTavrin3DObject* object) {
  if (!object) return;
  const CTavrinID handle = object->GetID();
  // erase answers 0 for an object that is not listed, which leaves everything as it was.
  if (objects_.erase(handle) == 0) return;
  if (!(handle == referenceObject_) || objects_.empty()) return;
  // A stale first handle cannot carry the reference: the first one that still resolves does.
  for (const CTavrinID& candidate : objects_) {
    auto* next = ResolveAs<CTavrin3DObject>(candidate);
    if (!next) continue;
    const CTavrinMatrix oldWorld = object->GetWorldMatrix(true);
    referenceObject_ = candidate;
    // Example: if R still equals W_old, W_old^-1 x R is the identity and the new R is simply
    // W_new.
    referenceMatrix_ = next->GetWorldMatrix(true) * (oldWorld.GetInverse() * referenceMatrix_);
    return;
  }
}

}  // namespace Tavrin
