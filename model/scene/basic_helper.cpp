/*
 * Archives the helper's base flag after the data-members record, and maps class names to newly
 * allocated shapes with default values. Save and Load keep the same order.
 */
#include "model/scene/basic_helper.h"

#include "model/core/archive_base.h"
#include "model/scene/helper_shapes.h"

namespace Tavrin {

bool CTavrinBasicHelper::Save(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Save(archive) && archive.WriteBool(baseFlag_);
}

bool CTavrinBasicHelper::Load(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Load(archive) && archive.ReadBool(baseFlag_);
}

// Each name is tested in turn. The first exact match builds its shape: the point through
// CreateDefaultPoint and the others with new, and the result goes to the caller.
CTavrinBasicHelper* CreateHelper(const CTavrinString& className) {
  const std::u16string& name = className.Wide();
  if (name == u"CTavrinHelper3DPoint") return CTavrinHelper3DPoint::CreateDefaultPoint();
  if (name == u"CTavrinHelperXYZAxes") {
    return new CTavrinHelperXYZAxes(CTavrin3DVertex(0, 0, 0), CTavrin3DVertex(1, 0, 0), CTavrin3DVertex(0, 0, 1), true,
                                    50.0, CTavrinColor(1, 0, 0, 1), CTavrinColor(0, 1, 0, 1), CTavrinColor(0, 0, 1, 1));
  }
  if (name == u"CTavrinHelperLightSphere") {
    return new CTavrinHelperLightSphere(CTavrin3DVertex(0, 0, 0), 1.0, CTavrinMatrix(), CTavrinColor(0, 0, 1, 1), true);
  }
  if (name == u"CTavrinHelperDirection") {
    return new CTavrinHelperDirection(CTavrin3DVertex(0, 0, 0), 1.0, CTavrinMatrix(), CTavrinColor(1, 1, 1, 1), true);
  }
  if (name == u"CTavrinHelperArrow") {
    return new CTavrinHelperArrow(CTavrin3DVertex(0, 0, 0), CTavrin3DVertex(0, 0, 1), 0.1, CTavrinColor(1, 1, 1, 1), 1.0,
                                  false, false);
  }
  if (name == u"CTavrinHelperRect") return new CTavrinHelperRect(CTavrinColor(0, 0, 1, 1), false);
  // An unknown name, or a known name written in another case, ends here with null.
  return nullptr;
}

}  // namespace Tavrin
