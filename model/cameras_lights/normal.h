#pragma once
// CTavrinNormal: a point with a direction.

#include "model/core/forward.h"
#include "model/geometry/3d_vertex.h"

namespace Tavrin {

// Behavior and limitations:
// - New: point (0, 0, 0), direction (0, 0, 1).
// - The record: the point's vertex record, then the direction's. Load stops at the first failed read
//   and answers false.
struct CTavrinNormal {
  CTavrin3DVertex point{0.0, 0.0, 0.0};
  CTavrin3DVertex direction{0.0, 0.0, 1.0};

  // Moves the point by `matrix`; the direction is mapped as a point, the mapped origin is subtracted
  // and the result normalised, which for an affine matrix applies its linear part.
  void Transform(const CTavrinMatrix& matrix);

  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);
};

}  // namespace Tavrin
