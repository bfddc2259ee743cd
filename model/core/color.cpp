/*
 * Writes and reads a colour as four Doubles in the order red, green, blue, alpha.
 */
#include "model/core/color.h"

#include "model/core/archive_base.h"

namespace Tavrin {

bool WriteColor(CTavrinArchiveBase& archive, const CTavrinColor& color) {
  // Write and read must keep this same order, because the record has no framing.
  return archive.WriteDouble(color.r) && archive.WriteDouble(color.g) && archive.WriteDouble(color.b) &&
         archive.WriteDouble(color.a);
}

bool ReadColor(CTavrinArchiveBase& archive, CTavrinColor& color) {
  return archive.ReadDouble(color.r) && archive.ReadDouble(color.g) && archive.ReadDouble(color.b) &&
         archive.ReadDouble(color.a);
}

}  // namespace Tavrin
