/*
 * Computes the aspect ratio of a view and writes or reads the lens values in a fixed order, with
 * the window first.
 */
#include "model/cameras_lights/projection_matrix.h"

#include "model/core/archive_base.h"

namespace Tavrin {

double CTavrinProjectionMatrix::AspectRatio(unsigned width, unsigned height) {
  // Example: 0 x 0 would give 0 / 0, which is NaN; here it gives 1.
  return height == 0 ? 1.0 : static_cast<double>(width) / static_cast<double>(height);
}

bool CTavrinProjectionMatrix::Save(CTavrinArchiveBase& archive) const {
  // Written from index 0 to 3, the same order in which Load reads them.
  for (double value : window) {
    if (!archive.WriteDouble(value)) return false;
  }
  return archive.WriteDouble(aspect) && archive.WriteDouble(fieldOfView) && archive.WriteInt(kind);
}

bool CTavrinProjectionMatrix::Load(CTavrinArchiveBase& archive) {
  for (double& value : window) {
    if (!archive.ReadDouble(value)) return false;
  }
  return archive.ReadDouble(aspect) && archive.ReadDouble(fieldOfView) && archive.ReadInt(kind);
}

}  // namespace Tavrin
