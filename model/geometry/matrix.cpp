/*
 * Wraps a Platform::Matrix4d as the model's transform. An identity test with a tolerance lets the
 * products skip right operands that are the identity. Save and Load move the sixteen entries in
 * row order, and static builders make rotation, translation and scaling matrices.
 */
#include "model/geometry/matrix.h"

#include <cmath>

#include "model/core/archive_base.h"

namespace Tavrin {

namespace {

constexpr double kIdentityTolerance = 1e-9;

}  // namespace

CTavrinMatrix::CTavrinMatrix(double m00, double m01, double m02, double m03, double m10, double m11,
                             double m12, double m13, double m20, double m21, double m22, double m23,
                             double m30, double m31, double m32, double m33)
    : xform_{{{m00, m01, m02, m03}, {m10, m11, m12, m13}, {m20, m21, m22, m23}, {m30, m31, m32, m33}}} {}

bool CTavrinMatrix::IsIdentity() const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      const double expected = i == j ? 1.0 : 0.0;
      // Written so that NaN fails the test.
      if (!(std::fabs(xform_.m[i][j] - expected) <= kIdentityTolerance)) return false;
    }
  }
  return true;
}

CTavrinMatrix CTavrinMatrix::operator*(const CTavrinMatrix& other) const {
  if (other.IsIdentity()) return *this;
  return CTavrinMatrix(xform_ * other.xform_);
}

CTavrinMatrix& CTavrinMatrix::operator*=(const CTavrinMatrix& other) {
  if (!other.IsIdentity()) xform_ = xform_ * other.xform_;
  return *this;
}

bool CTavrinMatrix::Save(CTavrinArchiveBase& archive) const {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Load reads the entries back in this same row-major order.
      if (!archive.WriteDouble(xform_.m[i][j])) return false;
    }
  }
  return true;
}

bool CTavrinMatrix::Load(CTavrinArchiveBase& archive) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (!archive.ReadDouble(xform_.m[i][j])) return false;
    }
  }
  return true;
}

CTavrinMatrix CTavrinMatrix::RotationX(double angle) {
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  // Row 1 gives y' = c*y - s*z and row 2 gives z' = s*y + c*z. At an angle of pi/2, (0, 1, 0) maps
  // to (0, 0, 1).
  return CTavrinMatrix(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

CTavrinMatrix CTavrinMatrix::Translation(double x, double y, double z) {
  // Applied to (0, 0, 0, 1), Translation(1, 2, 3) gives (1, 2, 3, 1).
  return CTavrinMatrix(1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z, 0, 0, 0, 1);
}

CTavrinMatrix CTavrinMatrix::Scaling(double sx, double sy, double sz) {
  // The last diagonal entry stays 1, so the w of a point is unchanged.
  return CTavrinMatrix(sx, 0, 0, 0, 0, sy, 0, 0, 0, 0, sz, 0, 0, 0, 0, 1);
}

}  // namespace Tavrin
