/*
 * Moves a point-with-direction by a matrix, and stores both vertices as records.
 */
#include "model/cameras_lights/normal.h"

#include "model/geometry/matrix.h"

namespace Tavrin {

void CTavrinNormal::Transform(const CTavrinMatrix& matrix) {
  point.Transform(matrix);
  CTavrin3DVertex origin(0.0, 0.0, 0.0);
  origin.Transform(matrix);
  direction.Transform(matrix);
  // Example: a translation by (5, 0, 0) maps (0, 0, 1) to (5, 0, 1) and the origin to (5, 0, 0),
  // which leaves (0, 0, 1).
  direction = direction - origin;
  direction.Normalize();
}

bool CTavrinNormal::Save(CTavrinArchiveBase& archive) const {
  return SaveVertexCoordinates(archive, point) && SaveVertexCoordinates(archive, direction);
}

bool CTavrinNormal::Load(CTavrinArchiveBase& archive) { return point.Load(archive) && direction.Load(archive); }

}  // namespace Tavrin
