/*
 * Implements the 4x4 double matrix: identity, the ordinary product, exact element-wise equality,
 * transpose, inverse, determinant and the homogeneous transform of a point. Inverse and
 * Determinant each work on a local copy of m and share the row swap helper, so neither changes the
 * matrix it is called on. Inverse pivots over the whole remaining block, while Determinant pivots
 * only within the current column.
 */
#include "platform/matrix4.h"

#include <cmath>
#include <utility>

namespace Tavrin::Platform {

namespace {

void SwapRows(double a[4][4], int r1, int r2) {
  for (int j = 0; j < 4; ++j) std::swap(a[r1][j], a[r2][j]);
}

void SwapColumns(double a[4][4], int c1, int c2) {
  for (int i = 0; i < 4; ++i) std::swap(a[i][c1], a[i][c2]);
}

}  // namespace

Matrix4d Matrix4d::Identity() {
  Matrix4d r;
  for (int i = 0; i < 4; ++i) r.m[i][i] = 1.0;
  return r;
}

Matrix4d operator*(const Matrix4d& a, const Matrix4d& b) {
  Matrix4d r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] +
                  a.m[i][3] * b.m[3][j];
    }
  }
  return r;
}

bool operator==(const Matrix4d& a, const Matrix4d& b) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      if (a.m[i][j] != b.m[i][j]) return false;
    }
  }
  return true;
}

Matrix4d Matrix4d::Transposed() const {
  Matrix4d r;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) r.m[i][j] = m[j][i];
  }
  return r;
}

Matrix4d Matrix4d::Inverse(int* rank) const {
  if (rank) *rank = 0;
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // A NaN or infinity would spread through every elimination step, so the zero matrix is
      // answered at once with *rank left at 0.
      if (!std::isfinite(m[i][j])) return Matrix4d();
    }
  }

  // Reduce a to the identity while applying the same row operations to b. Column swaps of a are
  // recorded and undone on the rows of b at the end: if a' = a P then a^-1 = P a'^-1.
  double a[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
  }
  Matrix4d b = Identity();
  int swappedColumn[4];

  for (int k = 0; k < 4; ++k) {
    int pivotRow = k;
    int pivotColumn = k;
    double largest = 0.0;
    for (int i = k; i < 4; ++i) {
      for (int j = k; j < 4; ++j) {
        const double magnitude = std::fabs(a[i][j]);
        if (magnitude > largest) {
          largest = magnitude;
          pivotRow = i;
          pivotColumn = j;
        }
      }
    }
    // With full pivoting, a largest magnitude of 0 means the whole remaining block is zero, so the
    // rank is exactly the k pivots already used.
    if (largest == 0.0) {
      if (rank) *rank = k;
      return Matrix4d();
    }
    SwapRows(a, k, pivotRow);
    SwapRows(b.m, k, pivotRow);
    SwapColumns(a, k, pivotColumn);
    // Only the column permutation is recorded, because row swaps are applied to b as they happen.
    swappedColumn[k] = pivotColumn;

    const double scale = 1.0 / a[k][k];
    for (int j = 0; j < 4; ++j) {
      a[k][j] *= scale;
      b.m[k][j] *= scale;
    }
    // Set exactly, since a[k][k] times its rounded reciprocal may land just off 1; the zero
    // written after each row update is set exactly for the same reason.
    a[k][k] = 1.0;
    for (int i = 0; i < 4; ++i) {
      if (i == k) continue;
      const double factor = a[i][k];
      if (factor == 0.0) continue;
      for (int j = 0; j < 4; ++j) {
        a[i][j] -= factor * a[k][j];
        b.m[i][j] -= factor * b.m[k][j];
      }
      a[i][k] = 0.0;
    }
  }

  // The swaps are undone in reverse order of recording. Example: if step 0 took its pivot from
  // column 2, rows 0 and 2 of b are swapped last.
  for (int k = 3; k >= 0; --k) {
    if (swappedColumn[k] != k) SwapRows(b.m, k, swappedColumn[k]);
  }
  if (rank) *rank = 4;
  return b;
}

double Matrix4d::Determinant() const {
  double a[4][4];
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) a[i][j] = m[i][j];
  }
  double determinant = 1.0;
  for (int k = 0; k < 4; ++k) {
    int pivotRow = k;
    for (int i = k + 1; i < 4; ++i) {
      if (std::fabs(a[i][k]) > std::fabs(a[pivotRow][k])) pivotRow = i;
    }
    // Only an exact zero stops here; a tiny pivot is still divided by.
    if (a[pivotRow][k] == 0.0) return 0.0;
    if (pivotRow != k) {
      SwapRows(a, k, pivotRow);
      // Each row swap flips the sign. For the identity with rows 0 and 1 exchanged, step 0 swaps
      // once and every pivot is 1, giving -1.
      determinant = -determinant;
    }
    determinant *= a[k][k];
    for (int i = k + 1; i < 4; ++i) {
      const double factor = a[i][k] / a[k][k];
      for (int j = k; j < 4; ++j) a[i][j] -= factor * a[k][j];
    }
  }
  return determinant;
}

Vector3d Matrix4d::TransformHomogeneous(const Vector3d& p, double& w) const {
  w = m[3][0] * p.x + m[3][1] * p.y + m[3][2] * p.z + m[3][3];
  return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
          m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
          m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
}

}  // namespace Tavrin::Platform
