#pragma once
// CTavrinViewMatrix: where a camera stands and where it looks.

#include "model/core/forward.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

// A position, a viewing direction and an up vector. The camera's own space looks along -Z with +Y
// up; ComputeViewMatrix maps world space into it and GetMatrix maps it back.
//
// Behavior and limitations:
// - New: up (0, 1, 0), position (0, 0, 1), direction (0, 0, -1).
// - SetUp and SetDirection normalise (CTavrin3DVertex::Normalize) unless the squared length lies
//   strictly between 0.999999999 and 1.000000001; LookAt stores the up vector as given.
// - Degenerate look-at: when LookAt leaves the up vector parallel to the viewing direction (the sine
//   of their angle below 1e-9: looking straight along it or against it, eye on the target, a zero up
//   vector), the view would be singular. The up vector then becomes a unit vector perpendicular to the direction: of the world
//   axes Y, Z, X the first one least aligned with the direction, with its part along the direction
//   removed. Looking straight down or up the Z axis therefore gives up +Y, along the Y axis up +Z.
//   Every other result is exactly the plain computation's.
// - The record: up, position and direction as vertex records. Save and Load stop at the first
//   failed archive operation and answer false.
class CTavrinViewMatrix {
 public:
  void SetPosition(const CTavrin3DVertex& position) { position_ = position; }
  void SetUp(const CTavrin3DVertex& up);
  void SetDirection(const CTavrin3DVertex& direction);
  const CTavrin3DVertex& GetUp() const { return up_; }
  const CTavrin3DVertex& GetPosition() const { return position_; }
  const CTavrin3DVertex& GetDirection() const { return direction_; }

  // Looks from `eye` towards `target`: the direction becomes the normalised target - eye, the
  // position `eye` and the up vector `up` as given. With `orthogonalize` the up vector is then made
  // perpendicular to the new direction (OrthogonalizeUp with the direction held before).
  void LookAt(const CTavrin3DVertex& eye, const CTavrin3DVertex& up, const CTavrin3DVertex& target, bool orthogonalize);
  // Makes the up vector perpendicular to the direction: right = direction x up (previousDirection x
  // up when direction and up point the same way), up = right x direction, both normalised. A
  // direction opposite to the up vector gives no right vector; LookAt mends the result.
  void OrthogonalizeUp(const CTavrin3DVertex& previousDirection);

  // World to camera: rows X, U, B with -(X.P), -(U.P), -(B.P) in column 3, where U is the up vector,
  // B = -direction and X = U x B, all as stored.
  CTavrinMatrix ComputeViewMatrix() const;
  // Camera to world: the inverse of ComputeViewMatrix (the zero matrix when that is singular).
  CTavrinMatrix GetMatrix() const;

  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);

 private:
  // The degenerate look-at mend described above.
  void MakeUpPerpendicularIfParallel();

  CTavrin3DVertex up_{0.0, 1.0, 0.0};
  CTavrin3DVertex position_{0.0, 0.0, 1.0};
  CTavrin3DVertex direction_{0.0, 0.0, -1.0};
};

// `vector` normalised, unless its squared length already lies strictly between 0.999999999 and
// 1.000000001.
CTavrin3DVertex NormalizedUnlessUnit(const CTavrin3DVertex& vector);

}  // namespace Tavrin
