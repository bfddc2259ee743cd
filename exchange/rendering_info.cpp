/*
 * Writes the data-members record, then the width, then the height, and reads them back in that
 * order; each step runs only if the previous one succeeded.
 */
#include "exchange/rendering_info.h"

#include "model/core/archive_base.h"

namespace Tavrin {

bool CTavrinRenderingInfo::Save(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Save(archive) && archive.WriteInt(width_) && archive.WriteInt(height_);
}

bool CTavrinRenderingInfo::Load(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Load(archive) && archive.ReadInt(width_) && archive.ReadInt(height_);
}

}  // namespace Tavrin
