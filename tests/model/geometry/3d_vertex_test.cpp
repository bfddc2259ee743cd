/*
 * Tests the 3D vertex: normalizing, including zero, tiny, subnormal, NaN and huge inputs, and
 * transforming by a 4×4 matrix with a divide by the magnitude of w. It also covers arithmetic,
 * cross product and distance, copying, the three reflected double members, and saving and loading
 * through a recording archive that lists every value written. Parameterized suites hold the input
 * and expected vertices. ExpectVertex compares the three coordinates within a tolerance, and a
 * tolerance of 0 demands exact equality.
 */
#include "model/geometry/3d_vertex.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "model/geometry/matrix.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

void ExpectVertex(const CTavrin3DVertex& v, double x, double y, double z, double tolerance) {
  EXPECT_NEAR(v.X(), x, tolerance);
  EXPECT_NEAR(v.Y(), y, tolerance);
  EXPECT_NEAR(v.Z(), z, tolerance);
}

struct NormalizeCase {
  const char* name;
  CTavrin3DVertex input;
  CTavrin3DVertex expected;
};

class VertexNormalize : public ::testing::TestWithParam<NormalizeCase> {};

TEST_P(VertexNormalize, GivesUnitLengthOrTheRescueValue) {
  // The case's vertex is copied so that Normalize, which works in place, leaves the shared
  // parameter unchanged.
  CTavrin3DVertex v = GetParam().input;
  v.Normalize();
  ExpectVertex(v, GetParam().expected.X(), GetParam().expected.Y(), GetParam().expected.Z(), 1e-15);
  // The rescue counter is back at rest: a short vector after it is still rescued once.
  CTavrin3DVertex tiny(1e-12, 0, 0);
  // This runs after every case, so a case that left rescue state behind would show up here, as a
  // second normalization of the same tiny input.
  tiny.Normalize();
  ExpectVertex(tiny, 1, 0, 0, 1e-15);
}

// 1/√3 is each component of a unit vector whose three components have equal magnitude, for example
// the normalized (1e300, -1e300, 1e300).
const double kThird = 1.0 / std::sqrt(3.0);

// Zero, NaN and the subnormal input 5e-320 all end at the marker (0, 0.85, 0) instead of a unit
// vector. Inputs of 1e-12, 5e-10 and 5e-20 still reach length 1. The huge case checks that
// squaring 1e300, which would overflow a double to infinity, does not spoil the result.
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexNormalize,
    ::testing::Values(
        NormalizeCase{"OrdinaryVectorIsScaled", {3, 0, -4}, {0.6, 0, -0.8}},
        NormalizeCase{"ZeroFallsBackToTheMarker", {0, 0, 0}, {0, 0.85, 0}},
        NormalizeCase{"TinyVectorIsRescuedOnce", {1e-12, 0, 0}, {1, 0, 0}},
        NormalizeCase{"LengthJustBelowTheLimitIsRescued", {0, 5e-10, 0}, {0, 1, 0}},
        NormalizeCase{"VeryShortVectorIsRescuedTwice", {0, 0, -5e-20}, {0, 0, -1}},
        NormalizeCase{"SubnormalVectorNeedsTooManyRescues", {0, 0, -5e-320}, {0, 0.85, 0}},
        NormalizeCase{"NanFallsBackToTheMarker", {std::nan(""), 1, 0}, {0, 0.85, 0}},
        NormalizeCase{"HugeVectorDoesNotOverflow", {1e300, -1e300, 1e300}, {kThird, -kThird, kThird}}),
    Testing::CaseName{});

struct TransformCase {
  const char* name;
  CTavrinMatrix matrix;
  CTavrin3DVertex expected;  // for the vertex (1, 2, 3)
};

class VertexTransform : public ::testing::TestWithParam<TransformCase> {};

// The matrix arguments read row by row. The result is M·(x, y, z, 1) with each coordinate then
// divided by |w|, where w comes from the fourth row.
TEST_P(VertexTransform, MapsAsAColumnVectorDividedByAbsoluteW) {
  CTavrin3DVertex v(1, 2, 3);
  v.Transform(GetParam().matrix);
  ExpectVertex(v, GetParam().expected.X(), GetParam().expected.Y(), GetParam().expected.Z(), 1e-12);
}

// Traced for (1, 2, 3): a fourth row (0,0,0,-2) gives w = -2, divided by 2 → (0.5, 1, 1.5). A
// fourth row (1,1,-1,0) gives w = 1+2-3 = 0, taken as 1. w = 5e-10 is also taken as 1, leaving the
// doubled (2, 4, 6). A fourth row (0,0,1,1) gives w = 3+1 = 4 → (0.25, 0.5, 0.75).
INSTANTIATE_TEST_SUITE_P(
    Cases, VertexTransform,
    ::testing::Values(
        TransformCase{"TranslationAddsColumnThree", CTavrinMatrix::Translation(10, 20, 30), {11, 22, 33}},
        TransformCase{"NegativeWDividesByItsMagnitude",
                      CTavrinMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, -2), {0.5, 1, 1.5}},
        TransformCase{"ZeroWCountsAsOne",
                      CTavrinMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 1, -1, 0), {1, 2, 3}},
        TransformCase{"WWithinTheEpsilonCountsAsOne",
                      CTavrinMatrix(2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 5e-10), {2, 4, 6}},
        TransformCase{"ProjectiveRowDivides",
                      CTavrinMatrix(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1), {0.25, 0.5, 0.75}}),
    Testing::CaseName{});

// Exact equality shows the near-identity matrix is not applied at all: applying it would give X =
// 0.1 + 1e-9·(-1e300), about -1e291.
TEST(Vertex, TransformByNearIdentityLeavesTheBitsUnchanged) {
  const CTavrinMatrix nearIdentity(1, 1e-9, 0, 0, 0, 1 + 5e-10, 0, 1e-9, 0, 0, 1, 0, 0, 0, 0, 1);
  for (const CTavrinMatrix& m : {CTavrinMatrix(), nearIdentity}) {
    CTavrin3DVertex v(0.1, -1e300, 1.0 / 3.0);
    v.Transform(m);
    EXPECT_EQ(v.X(), 0.1);
    EXPECT_EQ(v.Y(), -1e300);
    EXPECT_EQ(v.Z(), 1.0 / 3.0);
  }
}

TEST(Vertex, ArithmeticCrossProductAndDistance) {
  const CTavrin3DVertex a(1, 2, 3);
  const CTavrin3DVertex b(4, 6, 3);
  ExpectVertex(a - b, -3, -4, 0, 0);
  ExpectVertex(a + b, 5, 8, 6, 0);
  ExpectVertex(a * -2.0, -2, -4, -6, 0);
  ExpectVertex(CTavrin3DVertex::CrossProduct({1, 0, 0}, {0, 1, 0}), 0, 0, 1, 0);
  // Component by component: (a.y·b.z − a.z·b.y, a.z·b.x − a.x·b.z, a.x·b.y − a.y·b.x) = (-12, 9,
  // -2).
  ExpectVertex(CTavrin3DVertex::CrossProduct(a, b), 2 * 3 - 3 * 6, 3 * 4 - 1 * 3, 1 * 6 - 2 * 4, 0);
  // The difference (-3, -4, 0) forms a 3-4-5 triangle, so the distance is exactly 5 with no
  // rounding.
  EXPECT_EQ(CTavrin3DVertex::Distance(a, b), 5.0);
}

TEST(Vertex, CopyOwnsItsCoordinates) {
  CTavrin3DVertex source(1, 2, 3);
  CTavrin3DVertex copy(source);
  // X() returns a writable reference, so this write would also show in source if the copy shared
  // storage with it.
  copy.X() = 7;
  CTavrin3DVertex assigned;
  assigned = source;
  assigned.Z() = 9;
  ExpectVertex(source, 1, 2, 3, 0);
  ExpectVertex(copy, 7, 2, 3, 0);
  ExpectVertex(assigned, 1, 2, 9, 0);
  EXPECT_FALSE(copy.HasName());
}

TEST(Vertex, ReflectsThreeDoubles) {
  CTavrin3DVertex v(1, 2, 3);
  // Reflection exposes only the three coordinates, each as a double member with the address of the
  // live field.
  EXPECT_EQ(v.GetDataMemberCount(), 3);
  const char16_t* names[] = {u"X", u"Y", u"Z"};
  const double* addresses[] = {&v.X(), &v.Y(), &v.Z()};
  for (int i = 0; i < 3; ++i) {
    int code = 0;
    CTavrinString name;
    EXPECT_EQ(v.GetDataMember(i, &code, &name, false), addresses[i]);
    EXPECT_EQ(code, MemberType::kDouble);
    EXPECT_EQ(name, CTavrinString(names[i]));
  }
  int code = 0;
  CTavrinString name;
  // The special count index and the first index past the members both answer null rather than an
  // address.
  EXPECT_EQ(v.GetDataMember(CTavrinDataMembersManager::kDataMemberCountIndex, &code, &name, false), nullptr);
  EXPECT_EQ(v.GetDataMember(3, &code, &name, false), nullptr);
}

TEST(Vertex, SavesExactlyThreeDoublesAndLoadsThemBack) {
  CTavrin3DVertex v(0.1, -2.5e-300, 1.0 / 3.0);
  RecordingArchive archive;
  // Save writes only the three coordinates, in X, Y, Z order, with no count or header in front.
  ASSERT_TRUE(v.Save(archive));
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Double(0.1), ArchiveValue::Double(-2.5e-300),
                                                         ArchiveValue::Double(1.0 / 3.0)}));
  CTavrin3DVertex loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_EQ(loaded.X(), 0.1);
  EXPECT_EQ(loaded.Y(), -2.5e-300);
  EXPECT_EQ(loaded.Z(), 1.0 / 3.0);

  // By the helper's name, Save and Load must stop at the first failing archive call. The Load
  // variant is given the archive recorded above as its values.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrin3DVertex(1, 2, 3).Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrin3DVertex().Load(a); }, archive));
}

}  // namespace
}  // namespace Tavrin
