/*
 * Holds one helper shape for a scene node and moves it to and from an archive. The constructor and
 * SetBasicHelper fall back to a default point. Save writes the holder's own fields, then the
 * shape's class name, its structure description and its record. Load uses the registry's read
 * revision to pick the older layout or the described one, and rebuilds the shape from its class
 * name through CreateHelper.
 */
#include "model/scene/helper.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"
#include "model/core/entity.h"
#include "model/core/structure_description.h"
#include "model/scene/helper_shapes.h"

namespace Tavrin {

namespace {

constexpr int kRevisionDescribedShapes = 10030;

CTavrinRef<CTavrinBasicHelper> DefaultPoint() {
  return CTavrinRef<CTavrinBasicHelper>(CTavrinHelper3DPoint::CreateDefaultPoint());
}

}  // namespace

CTavrinHelper::CTavrinHelper(const CTavrinRef<CTavrinBasicHelper>& shape) : CTavrinDataMembersManager(false) {
  const CTavrinRef<CTavrinBasicHelper> source = shape ? shape : DefaultPoint();
  CTavrinDataMembersManager* duplicate = source->Duplicate();
  // Duplicate hands back a base-class pointer. When that object is not a basic helper it is
  // deleted here so it is not leaked, and a fresh default point is stored instead.
  auto* copy = dynamic_cast<CTavrinBasicHelper*>(duplicate);
  if (!copy) delete duplicate;
  shape_.Reset(copy ? copy : CTavrinHelper3DPoint::CreateDefaultPoint());
}

void CTavrinHelper::SetOwner(CTavrinHelper* holder, CTavrinEntity* node) {
  if (holder && node) holder->owner_ = node->GetID();
}

void CTavrinHelper::SetBasicHelper(CTavrinRef<CTavrinBasicHelper> shape) {
  shape_ = shape ? std::move(shape) : DefaultPoint();
}

bool CTavrinHelper::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinDataMembersManager::Save(archive) || !archive.WriteInt(listPosition_) || !owner_.Save(archive) ||
      !archive.WriteBool(holderFlag_)) {
    return false;
  }
  if (!shape_) shape_ = DefaultPoint();
  CTavrinStructureDescription description = CTavrinStructureDescription::Describe(shape_.Get());
  return archive.WriteString(shape_->GetClassName()) && description.Save(archive) && shape_->Save(archive);
}

bool CTavrinHelper::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinDataMembersManager::Load(archive) || !archive.ReadInt(listPosition_) || !owner_.Load(archive) ||
      !archive.ReadBool(holderFlag_)) {
    return false;
  }
  CTavrinString className;
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionDescribedShapes) {
    // Old records hold an Int ahead of the class name; it is read only to get past it.
    int dropped = 0;
    if (!archive.ReadInt(dropped) || !archive.ReadString(className)) return false;
    CTavrinRef<CTavrinBasicHelper> shape(CreateHelper(className));
    if (!shape) return false;
    shape_ = shape;
    return shape_->Load(archive);
  }
  if (!archive.ReadString(className)) return false;
  CTavrinRef<CTavrinBasicHelper> shape(CreateHelper(className));
  CTavrinStructureDescription description;
  // The description sits between the class name and the shape's record, so it has to be read even
  // for a known class before the shape can load.
  if (!description.Load(archive)) return false;
  if (shape) {
    shape_ = shape;
    return shape_->Load(archive);
  }
  shape_ = DefaultPoint();
  return description.SkipData(archive);
}

}  // namespace Tavrin
