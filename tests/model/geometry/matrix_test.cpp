/*
 * Tests CTavrinMatrix: its inclusive identity tolerance, its factory transforms and multiplication
 * order, and the exact copy made when the right operand counts as identity. It also covers inverse
 * and transpose, and archiving of the sixteen entries. Identity cases are parameterized over
 * matrices that differ from the default in one entry. The round-trip test also checks a load that
 * fails midway.
 */
#include "model/geometry/matrix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>

#include "model/geometry/3d_vertex.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::RecordingArchive;

// Starts from the default matrix, which the first case shows is the identity, so each case differs
// from identity in exactly one entry.
CTavrinMatrix IdentityWith(int row, int column, double value) {
  CTavrinMatrix m;
  m(row, column) = value;
  return m;
}

struct IdentityCase {
  const char* name;
  CTavrinMatrix matrix;
  bool identity;
};

class MatrixIdentityTolerance : public ::testing::TestWithParam<IdentityCase> {};

// The bound is inclusive: an entry off by 1e-9 still counts as identity, but one off by 1.1e-9
// does not. NaN fails because every comparison with NaN is false.
TEST_P(MatrixIdentityTolerance, HoldsWithinOneBillionthInclusive) {
  EXPECT_EQ(GetParam().matrix.IsIdentity(), GetParam().identity);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MatrixIdentityTolerance,
    ::testing::Values(IdentityCase{"DefaultIsIdentity", CTavrinMatrix(), true},
                      IdentityCase{"OffDiagonalAtTheBoundIsIdentity", IdentityWith(0, 3, 1e-9), true},
                      IdentityCase{"OffDiagonalPastTheBoundIsNot", IdentityWith(0, 3, 1.1e-9), false},
                      IdentityCase{"NegativeOffDiagonalAtTheBoundIsIdentity", IdentityWith(3, 0, -1e-9), true},
                      IdentityCase{"DiagonalSlightlyAboveOneIsIdentity", IdentityWith(2, 2, 1 + 5e-10), true},
                      IdentityCase{"NanIsNot", IdentityWith(1, 1, std::nan("")), false},
                      IdentityCase{"TranslationIsNot", CTavrinMatrix::Translation(0, 1e-6, 0), false}),
    Testing::CaseName{});

// Transforms a copy of `v` in place. The 1e-15 tolerance covers cos(pi/2) coming out as about
// 6e-17 rather than exactly zero.
void ExpectMaps(const CTavrinMatrix& m, CTavrin3DVertex v, double x, double y, double z) {
  v.Transform(m);
  EXPECT_NEAR(v.X(), x, 1e-15);
  EXPECT_NEAR(v.Y(), y, 1e-15);
  EXPECT_NEAR(v.Z(), z, 1e-15);
}

// RotationX(pi/2) maps +y to +z and +z to -y. In Translation * Scaling the scaling acts first:
// (1,1,1) becomes (2,2,2), then (3,4,5). The `*=` form gives the same result, so `m *= s` means `m
// = m * s`.
TEST(Matrix, FactoriesAndCompositionOrder) {
  ExpectMaps(CTavrinMatrix::RotationX(std::numbers::pi / 2), {0, 1, 0}, 0, 0, 1);
  ExpectMaps(CTavrinMatrix::RotationX(std::numbers::pi / 2), {0, 0, 1}, 0, -1, 0);
  // Scale first, then translate.
  ExpectMaps(CTavrinMatrix::Translation(1, 2, 3) * CTavrinMatrix::Scaling(2, 2, 2), {1, 1, 1}, 3, 4, 5);
  CTavrinMatrix m = CTavrinMatrix::Translation(1, 2, 3);
  m *= CTavrinMatrix::Scaling(2, 2, 2);
  ExpectMaps(m, {1, 1, 1}, 3, 4, 5);
}

// Entries are compared as bit patterns because EXPECT_EQ on doubles treats -0.0 and +0.0 as equal.
// `nearIdentity` lies within the 1e-9 tolerance, so it too triggers the copy.
TEST(Matrix, RightIdentityOperandGivesAnExactCopy) {
  // -0.0 would become +0.0 in a real product; the near-identity would change the last bits.
  const CTavrinMatrix m(-0.0, 1.0 / 3.0, 0.1, 7, 2, 3, 5, 11, 0.7, 0.2, 0.3, 13, 0, 0, 0, 1);
  const CTavrinMatrix nearIdentity = IdentityWith(1, 0, 1e-10);
  for (const CTavrinMatrix& product : {m * nearIdentity, m * CTavrinMatrix()}) {
    for (int i = 0; i < 4; ++i) {
      for (int j = 0; j < 4; ++j) EXPECT_EQ(std::bit_cast<std::uint64_t>(product(i, j)), std::bit_cast<std::uint64_t>(m(i, j)));
    }
  }
  CTavrinMatrix assigned = m;
  assigned *= nearIdentity;
  EXPECT_TRUE(std::signbit(assigned(0, 0)));
  // The left operand is not tested: I x m is a real product.
  EXPECT_FALSE(std::signbit((nearIdentity * m)(0, 0)));
  EXPECT_NE((nearIdentity * m)(1, 1), m(1, 1));
}

// The transposed (3,0) entry equals 1, the x translation. This shows that the translation sits in
// the last column of the matrix.
TEST(Matrix, InverseAndTranspose) {
  const CTavrinMatrix m = CTavrinMatrix::Translation(1, -2, 3) * CTavrinMatrix::RotationX(0.3) *
                          CTavrinMatrix::Scaling(2, 4, 0.5);
  const CTavrinMatrix product = m * m.GetInverse();
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) EXPECT_NEAR(product(i, j), i == j ? 1.0 : 0.0, 1e-12);
  }
  EXPECT_EQ(m.GetTransposed()(3, 0), 1.0);
  EXPECT_EQ(m.GetTransposed()(0, 3), 0.0);
  // A singular matrix inverts to the zero matrix.
  EXPECT_EQ(CTavrinMatrix::Scaling(1, 0, 1).GetInverse().GetXform(), Platform::Matrix4d());
}

TEST(Matrix, SavesSixteenDoublesInRowOrderAndLoadsThemBack) {
  CTavrinMatrix m;
  // Entry (r,c) holds 4r + c + 0.5. For example, k = 5 gives (1,1) = 5.5. The archive order
  // therefore shows row-by-row saving.
  for (int k = 0; k < 16; ++k) m(k / 4, k % 4) = k + 0.5;
  RecordingArchive archive;
  ASSERT_TRUE(m.Save(archive));
  ASSERT_EQ(archive.Values().size(), 16u);
  for (int k = 0; k < 16; ++k) EXPECT_EQ(archive.Values()[k], Testing::ArchiveValue::Double(k + 0.5));
  CTavrinMatrix loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_EQ(loaded.GetXform(), m.GetXform());

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&m](RecordingArchive& a) { return m.Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinMatrix().Load(a); }, archive));

  // A failed load keeps the entries read before the failure and the old values after it.
  archive.Rewind();
  // With the failure at the sixth read, values 0-4 load, so (1,0) becomes 4.5. Entry (1,1) keeps
  // the identity's 1.0.
  archive.FailAt(5);
  CTavrinMatrix partial;
  EXPECT_FALSE(partial.Load(archive));
  EXPECT_EQ(partial(1, 0), 4.5);
  EXPECT_EQ(partial(1, 1), 1.0);
}

}  // namespace
}  // namespace Tavrin
