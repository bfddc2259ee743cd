/*
 * Writes and reads the OBJ export's two options after the base record, and reports them by index
 * for reflection under the settings group "Obj".
 */
#include "exchange/obj_rendering_info.h"

#include "model/core/archive_base.h"

namespace Tavrin {

bool CTavrinObjRenderingInfo::Save(CTavrinArchiveBase& archive) {
  // The && chain stops at the first failed write, and Load must read the same fields in the same
  // order.
  return CTavrinRenderingInfo::Save(archive) && archive.WriteBool(exportAsSingleObject_) &&
         archive.WriteDouble(scale_);
}

bool CTavrinObjRenderingInfo::Load(CTavrinArchiveBase& archive) {
  return CTavrinRenderingInfo::Load(archive) && archive.ReadBool(exportAsSingleObject_) &&
         archive.ReadDouble(scale_);
}

void* CTavrinObjRenderingInfo::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  switch (index) {
    // The count query answers no member; it only records that there are two.
    case kDataMemberCountIndex:
      SetDataMemberCount(2);
      return nullptr;
    case 0:
      *typeCode = MemberType::kBool;
      *memberName = u"exportAsSingleObject";
      return &exportAsSingleObject_;
    case 1:
      *typeCode = MemberType::kDouble;
      *memberName = u"scale";
      return &scale_;
    default:
      return nullptr;
  }
}

CTavrinString CTavrinObjRenderingInfo::GetSettingsGroup() { return CTavrinString(u"Obj"); }

}  // namespace Tavrin
