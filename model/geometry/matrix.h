#pragma once
// CTavrinMatrix: the model's 4x4 transformation matrix.

#include "model/core/forward.h"
#include "platform/matrix4.h"

namespace Tavrin {

// Row-major m[row][column]; points are column vectors with the translation in column 3, so a
// transform that applies A first and then B is B * A.
//
// Behavior and limitations:
// - A matrix counts as the identity when every entry is within 1e-9 (inclusive) of it; products
//   with such a right operand are skipped and leave the left operand bit for bit unchanged.
// - The inverse of a singular matrix (or of one holding a value that is not finite) is the zero
//   matrix.
// - Its record is sixteen doubles in row order.
class CTavrinMatrix {
 public:
  CTavrinMatrix() : xform_(Platform::Matrix4d::Identity()) {}
  CTavrinMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
                double m13, double m20, double m21, double m22, double m23, double m30, double m31,
                double m32, double m33);
  explicit CTavrinMatrix(const Platform::Matrix4d& xform) : xform_(xform) {}

  void SetIdentity() { xform_ = Platform::Matrix4d::Identity(); }
  bool IsIdentity() const;

  CTavrinMatrix GetInverse() const { return CTavrinMatrix(xform_.Inverse()); }
  CTavrinMatrix GetTransposed() const { return CTavrinMatrix(xform_.Transposed()); }

  // this x other; an exact copy of this when other passes IsIdentity.
  CTavrinMatrix operator*(const CTavrinMatrix& other) const;
  // this = this x other, skipped when other passes IsIdentity (only the right operand is tested).
  CTavrinMatrix& operator*=(const CTavrinMatrix& other);

  // Stop at the first failed archive operation; a failed Load keeps the entries read so far and
  // the old values in the others.
  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);

  const Platform::Matrix4d& GetXform() const { return xform_; }
  Platform::Matrix4d& GetXform() { return xform_; }
  double operator()(int row, int column) const { return xform_.m[row][column]; }
  double& operator()(int row, int column) { return xform_.m[row][column]; }

  // Rotation about the X axis by an angle in radians, counter-clockwise seen from +X.
  static CTavrinMatrix RotationX(double angle);
  static CTavrinMatrix Translation(double x, double y, double z);
  static CTavrinMatrix Scaling(double sx, double sy, double sz);

 private:
  Platform::Matrix4d xform_;
};

}  // namespace Tavrin
