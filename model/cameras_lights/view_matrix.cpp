/*
 * Keeps a camera's position, viewing direction and up vector, and builds the matrix that maps
 * world space into camera space. LookAt is the main path: it sets the direction, optionally
 * orthogonalises the up vector, and then always mends an up vector that has become parallel to the
 * direction. The setters normalise only vectors that are off unit length, so a unit vector passes
 * through unchanged.
 */
#include "model/cameras_lights/view_matrix.h"

#include <cmath>

#include "model/core/archive_base.h"

namespace Tavrin {

namespace {

constexpr double kUnitSquaredLow = 0.999999999;
constexpr double kUnitSquaredHigh = 1.000000001;
// Up and direction count as parallel when the sine of their angle is below this.
constexpr double kParallelSine = 1e-9;

double Dot(const CTavrin3DVertex& a, const CTavrin3DVertex& b) { return a.X() * b.X() + a.Y() * b.Y() + a.Z() * b.Z(); }

double Length(const CTavrin3DVertex& v) { return v.Point().Length(); }

}  // namespace

CTavrin3DVertex NormalizedUnlessUnit(const CTavrin3DVertex& vector) {
  const double squared = Dot(vector, vector);
  // Example: (0, 0.6, 0.8) has a squared length of about 1 and is returned as it is; (0, 2, 0) has
  // 4 and is normalised to (0, 1, 0).
  if (squared > kUnitSquaredLow && squared < kUnitSquaredHigh) return vector;
  CTavrin3DVertex normalized(vector);
  normalized.Normalize();
  return normalized;
}

void CTavrinViewMatrix::SetUp(const CTavrin3DVertex& up) { up_ = NormalizedUnlessUnit(up); }

void CTavrinViewMatrix::SetDirection(const CTavrin3DVertex& direction) { direction_ = NormalizedUnlessUnit(direction); }

void CTavrinViewMatrix::LookAt(const CTavrin3DVertex& eye, const CTavrin3DVertex& up, const CTavrin3DVertex& target,
                               bool orthogonalize) {
  // Saved before the overwrite because OrthogonalizeUp falls back on it.
  const CTavrin3DVertex previousDirection = direction_;
  direction_ = target - eye;
  direction_.Normalize();
  position_ = eye;
  up_ = up;
  if (orthogonalize) OrthogonalizeUp(previousDirection);
  // Runs whether or not `orthogonalize` was asked for.
  MakeUpPerpendicularIfParallel();
}

void CTavrinViewMatrix::OrthogonalizeUp(const CTavrin3DVertex& previousDirection) {
  // For unit vectors d is the cosine of their angle; near 1 the cross product vanishes, so the
  // previous direction gives the right vector instead.
  const double d = Dot(direction_, up_);
  CTavrin3DVertex right = (d > kUnitSquaredLow && d < kUnitSquaredHigh)
                              ? CTavrin3DVertex::CrossProduct(previousDirection, up_)
                              : CTavrin3DVertex::CrossProduct(direction_, up_);
  right = NormalizedUnlessUnit(right);
  // Example: direction (0, 0, -1) with up (0, 1, 1) gives right (1, 0, 0) and up (0, 1, 0).
  up_ = NormalizedUnlessUnit(CTavrin3DVertex::CrossProduct(right, direction_));
}

void CTavrinViewMatrix::MakeUpPerpendicularIfParallel() {
  const double directionLength = Length(direction_);
  const double upLength = Length(up_);
  const double crossLength = Length(CTavrin3DVertex::CrossProduct(up_, direction_));
  // Written so that NaN never counts as parallel: such a view is left as computed.
  if (!(crossLength <= kParallelSine * upLength * directionLength) || !(directionLength > 0.0)) return;
  const CTavrin3DVertex unitDirection = direction_ * (1.0 / directionLength);
  const CTavrin3DVertex axes[] = {{0.0, 1.0, 0.0}, {0.0, 0.0, 1.0}, {1.0, 0.0, 0.0}};
  const CTavrin3DVertex* chosen = &axes[0];
  for (const CTavrin3DVertex& axis : axes) {
    // Strict `<` keeps the earlier axis on a tie. Example: direction (0, 0, -1) gives dots Y 0, Z
    // 1, X 0, so Y stays chosen.
    if (std::fabs(Dot(axis, unitDirection)) < std::fabs(Dot(*chosen, unitDirection))) chosen = &axis;
  }
  // Subtracts the axis's part along the direction (one Gram-Schmidt step).
  CTavrin3DVertex up = *chosen - unitDirection * Dot(*chosen, unitDirection);
  up.Normalize();
  up_ = up;
}

CTavrinMatrix CTavrinViewMatrix::ComputeViewMatrix() const {
  const CTavrin3DVertex& u = up_;
  // The camera looks along -Z, so its +Z axis points backwards.
  const CTavrin3DVertex b = direction_ * -1.0;
  // Example with the defaults: up (0, 1, 0) and b (0, 0, 1) give x (1, 0, 0); with position (0, 0,
  // 1) row b ends in -1, so the eye maps to the origin.
  const CTavrin3DVertex x = CTavrin3DVertex::CrossProduct(u, b);
  const CTavrin3DVertex& p = position_;
  return CTavrinMatrix(x.X(), x.Y(), x.Z(), -Dot(x, p),  //
                       u.X(), u.Y(), u.Z(), -Dot(u, p),  //
                       b.X(), b.Y(), b.Z(), -Dot(b, p),  //
                       0.0, 0.0, 0.0, 1.0);
}

CTavrinMatrix CTavrinViewMatrix::GetMatrix() const { return ComputeViewMatrix().GetInverse(); }

bool CTavrinViewMatrix::Save(CTavrinArchiveBase& archive) const {
  // The same order, up, position and direction, that Load reads.
  return SaveVertexCoordinates(archive, up_) && SaveVertexCoordinates(archive, position_) &&
         SaveVertexCoordinates(archive, direction_);
}

bool CTavrinViewMatrix::Load(CTavrinArchiveBase& archive) {
  return up_.Load(archive) && position_.Load(archive) && direction_.Load(archive);
}

}  // namespace Tavrin
