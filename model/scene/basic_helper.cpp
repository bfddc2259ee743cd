#include "model/scene/basic_helper.h"

#include "model/core/archive_base.h"

namespace Tavrin {

bool CTavrinBasicHelper::Save(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Save(archive) && archive.WriteBool(baseFlag_);
}

bool CTavrinBasicHelper::Load(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Load(archive) && archive.ReadBool(baseFlag_);
}

CTavrinHelper3DPoint::CTavrinHelper3DPoint(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                                           const CTavrinColor& color, bool secondFlag)
    : CTavrinBasicHelper(true), position_(position), color_(color), size_(size), matrix_(matrix), secondFlag_(secondFlag) {}

CTavrinHelper3DPoint* CTavrinHelper3DPoint::CreateDefaultPoint() {
  return new CTavrinHelper3DPoint(CTavrin3DVertex(0, 0, 0), 1.0, CTavrinMatrix(), CTavrinColor(0, 0, 1, 1), false);
}

CTavrinDataMembersManager* CTavrinHelper3DPoint::Duplicate() {
  return new CTavrinHelper3DPoint(position_, size_, matrix_, color_, secondFlag_);
}

bool CTavrinHelper3DPoint::Save(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Save(archive) && position_.Save(archive) && WriteColor(archive, color_) &&
         archive.WriteDouble(size_) && matrix_.Save(archive) && archive.WriteBool(secondFlag_);
}

bool CTavrinHelper3DPoint::Load(CTavrinArchiveBase& archive) {
  return CTavrinBasicHelper::Load(archive) && position_.Load(archive) && ReadColor(archive, color_) &&
         archive.ReadDouble(size_) && matrix_.Load(archive) && archive.ReadBool(secondFlag_);
}

void* CTavrinHelper3DPoint::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(1);
    return nullptr;
  }
  if (index != 0) return nullptr;
  *typeCode = MemberType::kPoint3D;
  *memberName = u"Position";
  return &position_;
}

CTavrinBasicHelper* CreateHelper(const CTavrinString& className) {
  // The other shape classes come with the display of helpers; until then their records are skipped
  // by their descriptions and a default point stands in.
  if (className == CTavrinString(u"CTavrinHelper3DPoint")) return CTavrinHelper3DPoint::CreateDefaultPoint();
  return nullptr;
}

}  // namespace Tavrin
