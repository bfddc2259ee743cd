/*
 * Checks `Matrix4d` arithmetic: products, transposition, inversion with the rank it reports, and
 * determinants. Matrices are built from sixteen row-major values and compared either exactly or
 * entry by entry within a tolerance. The parameterised cases cover invertible matrices, including
 * ones that need pivoting or have widely scaled entries, and singular ones, including NaN and
 * infinite entries.
 */
#include "platform/matrix4.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/case_name.h"

namespace Tavrin::Platform {
namespace {

// Values are read row by row: value k goes to row k / 4 and column k % 4, so the seventh value (k
// = 6) lands in m[1][2].
Matrix4d FromRows(std::initializer_list<double> values) {
  Matrix4d r;
  int k = 0;
  for (double v : values) {
    r.m[k / 4][k % 4] = v;
    ++k;
  }
  return r;
}

void ExpectNear(const Matrix4d& actual, const Matrix4d& expected, double tolerance) {
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      // Each entry is checked on its own, and the message names the entry that is off.
      EXPECT_NEAR(actual.m[i][j], expected.m[i][j], tolerance) << "entry " << i << "," << j;
    }
  }
}

TEST(Matrix4d, ProductAppliesTheRightOperandFirst) {
  // The translation sits in the last column, so points are transformed as column vectors.
  const Matrix4d translate = FromRows({1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1});
  const Matrix4d scale = FromRows({2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 1});
  double w = 0;
  // Scale first, then translate: (1, 1, 1) -> (2, 2, 2) -> (3, 4, 5).
  EXPECT_EQ((translate * scale).TransformHomogeneous({1, 1, 1}, w), Vector3d(3, 4, 5));
  // The last row is (0, 0, 0, 1), so the homogeneous w of the product stays exactly 1.
  EXPECT_EQ(w, 1.0);
  // Translating first gives (2, 3, 4), and scaling that by 2 gives (4, 6, 8).
  EXPECT_EQ((scale * translate).TransformHomogeneous({1, 1, 1}, w), Vector3d(4, 6, 8));
}

TEST(Matrix4d, ProductOfGeneralMatrices) {
  const Matrix4d a = FromRows({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
  const Matrix4d b = FromRows({0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 1, 0, 0, 0});
  // b permutes columns of a cyclically to the right.
  EXPECT_EQ(a * b, FromRows({4, 1, 2, 3, 8, 5, 6, 7, 12, 9, 10, 11, 16, 13, 14, 15}));
  EXPECT_EQ(a.Transposed(), FromRows({1, 5, 9, 13, 2, 6, 10, 14, 3, 7, 11, 15, 4, 8, 12, 16}));
}

struct InverseCase {
  const char* name;
  Matrix4d matrix;
  double determinant;
};

class InvertibleMatrix : public ::testing::TestWithParam<InverseCase> {};

TEST_P(InvertibleMatrix, InverseMultipliesToTheIdentityBothWays) {
  const Matrix4d& m = GetParam().matrix;
  // Starts at -1 so that a call which never writes the rank fails the check.
  int rank = -1;
  const Matrix4d inverse = m.Inverse(&rank);
  EXPECT_EQ(rank, 4);
  ExpectNear(m * inverse, Matrix4d::Identity(), 1e-12);
  ExpectNear(inverse * m, Matrix4d::Identity(), 1e-12);
  // The tolerance scales with the expected determinant; for the affine case, the upper 3x3 block
  // gives -(-2)(3 * 0.5) = 3.
  EXPECT_NEAR(m.Determinant(), GetParam().determinant, 1e-9 * std::fabs(GetParam().determinant));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, InvertibleMatrix,
    ::testing::Values(
        InverseCase{"Identity", Matrix4d::Identity(), 1.0},
        InverseCase{"AffineWithTranslation",
                    FromRows({0, -2, 0, 5, 3, 0, 0, -1, 0, 0, 0.5, 2, 0, 0, 0, 1}), 3.0},
        InverseCase{"ZeroOnTheDiagonalNeedsPivoting",
                    FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0}), 1.0},
        InverseCase{"ProjectiveLastRow",
                    FromRows({2, 1, 0, 0, 1, 3, 1, 0, 0, 1, 4, 1, 0.5, 0, 1, 2}), 30.5},
        InverseCase{"WidelyScaledEntries",
                    FromRows({1e-6, 0, 0, 0, 0, 1e6, 0, 0, 0, 0, 1, 7, 0, 0, 0, 1}), 1.0}),
    Testing::CaseName{});

struct SingularCase {
  const char* name;
  Matrix4d matrix;
  int rank;
};

class SingularMatrix : public ::testing::TestWithParam<SingularCase> {};

TEST_P(SingularMatrix, InverseIsTheZeroMatrixWithTheRankReached) {
  int rank = -1;
  // A singular matrix inverts to the all-zero matrix, and the rank reports how far the elimination
  // got.
  EXPECT_EQ(GetParam().matrix.Inverse(&rank), Matrix4d());
  EXPECT_EQ(rank, GetParam().rank);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SingularMatrix,
    ::testing::Values(
        SingularCase{"ZeroMatrix", Matrix4d(), 0},
        SingularCase{"FlattensZ", FromRows({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}), 3},
        SingularCase{"TwoEqualRows", FromRows({1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 0, 0, 0, 0, 1}), 3},
        SingularCase{"NanEntry",
                     FromRows({1, 0, 0, 0, 0, std::nan(""), 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}), 0},
        SingularCase{"InfiniteEntry",
                     FromRows({1, 0, 0, std::numeric_limits<double>::infinity(), 0, 1, 0, 0, 0, 0,
                               1, 0, 0, 0, 0, 1}),
                     0}),
    Testing::CaseName{});

TEST(Matrix4d, DeterminantOfSingularMatrixIsZeroAndSignFollowsRowSwaps) {
  // The second row is twice the first, so the result must come out exactly zero rather than merely
  // small.
  EXPECT_EQ(FromRows({1, 2, 3, 4, 2, 4, 6, 8, 0, 1, 0, 0, 0, 0, 0, 1}).Determinant(), 0.0);
  // Swapping the first two rows of the identity flips the sign, giving -1.
  EXPECT_EQ(FromRows({0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}).Determinant(), -1.0);
}

}  // namespace
}  // namespace Tavrin::Platform
