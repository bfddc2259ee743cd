#pragma once
// A 4x4 matrix of doubles for transforming points given as column vectors.

#include "platform/vector3.h"

namespace Tavrin::Platform {

// Stored row-major, m[row][column]. A point p maps to (m[0] . (p, 1), m[1] . (p, 1), m[2] . (p, 1))
// with m[3] . (p, 1) as its homogeneous w, so the translation sits in column 3. A transform that
// applies A first and then B is B * A.
struct Matrix4d {
  double m[4][4] = {};  // zero-initialised; use Identity() for the identity

  static Matrix4d Identity();

  // The ordinary product: (a * b)[i][j] = sum over k of a[i][k] * b[k][j].
  friend Matrix4d operator*(const Matrix4d& a, const Matrix4d& b);
  friend bool operator==(const Matrix4d& a, const Matrix4d& b);

  Matrix4d Transposed() const;

  // Gauss-Jordan elimination with full pivoting. Answers the inverse and stores 4 in *rank when
  // given. A singular matrix (a zero pivot is met) or one holding a value that is not finite
  // answers the zero matrix; *rank then receives the number of non-zero pivots found before the
  // elimination stopped (0 for a matrix with a non-finite value).
  Matrix4d Inverse(int* rank = nullptr) const;

  // By elimination with partial pivoting; exactly 0 for a matrix with a zero pivot.
  double Determinant() const;

  // The full homogeneous product of the matrix with (p, 1); w receives the fourth component.
  Vector3d TransformHomogeneous(const Vector3d& p, double& w) const;
};

}  // namespace Tavrin::Platform
