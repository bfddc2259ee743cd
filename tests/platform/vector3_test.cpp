/*
 * Checks Vector3d: its length avoids overflow and underflow, its arithmetic works component by
 * component, and its dot and cross products are right-handed. Also checks Vector3f's rounding from
 * doubles and its exact widening back.
 */
#include "platform/vector3.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tests/support/case_name.h"

namespace Tavrin::Platform {
namespace {

struct LengthCase {
  const char* name;
  Vector3d v;
  double expected;
};

class VectorLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(VectorLength, MatchesTheEuclideanLength) {
  const double length = GetParam().v.Length();
  // NaN never equals itself, so an expected NaN is checked with isnan instead of EXPECT_DOUBLE_EQ.
  if (std::isnan(GetParam().expected)) {
    EXPECT_TRUE(std::isnan(length));
  } else {
    EXPECT_DOUBLE_EQ(length, GetParam().expected);
  }
}

constexpr double kInf = std::numeric_limits<double>::infinity();

// Squaring 3e300 overflows a double to infinity. With 4e300 factored out, the length is
// 4e300·sqrt(1+0.75²) = 4e300·1.25 = 5e300. In the same way, squaring 3e-300 would underflow to
// zero.
INSTANTIATE_TEST_SUITE_P(
    Cases, VectorLength,
    ::testing::Values(
        LengthCase{"ZeroIsZero", {0, 0, 0}, 0.0},
        LengthCase{"ThreeFourTwelveIsThirteen", {3, -4, 12}, 13.0},
        LengthCase{"LargestComponentLastStillFactoredOut", {-1, 2, -2}, 3.0},
        LengthCase{"HugeComponentsDoNotOverflow", {3e300, 4e300, 0}, 5e300},
        LengthCase{"TinyComponentsDoNotUnderflow", {3e-300, 0, 4e-300}, 5e-300},
        LengthCase{"InfiniteComponentIsInfinite", {1, kInf, 2}, kInf},
        LengthCase{"NanComponentIsNan", {1, std::nan(""), 2}, std::nan("")}),
    Testing::CaseName{});

TEST(Vector3d, ArithmeticIsComponentWise) {
  const Vector3d a(1, 2, 3);
  const Vector3d b(-4, 5, 0.5);
  EXPECT_EQ(a + b, Vector3d(-3, 7, 3.5));
  EXPECT_EQ(a - b, Vector3d(5, -3, 2.5));
  EXPECT_EQ(a * 2.0, Vector3d(2, 4, 6));
  EXPECT_EQ(-a, Vector3d(-1, -2, -3));
  EXPECT_EQ(Dot(a, b), -4 + 10 + 1.5);
}

TEST(Vector3d, CrossIsRightHanded) {
  EXPECT_EQ(Cross({1, 0, 0}, {0, 1, 0}), Vector3d(0, 0, 1));
  EXPECT_EQ(Cross({0, 1, 0}, {0, 0, 1}), Vector3d(1, 0, 0));
  EXPECT_EQ(Cross({0, 1, 0}, {1, 0, 0}), Vector3d(0, 0, -1));
  // (2·6−3·5, 3·4−1·6, 1·5−2·4) = (−3, 6, −3).
  EXPECT_EQ(Cross({1, 2, 3}, {4, 5, 6}), Vector3d(-3, 6, -3));
}

TEST(Vector3f, RoundsToNearestFloatAndWidensExactly) {
  const Vector3f f(Vector3d(0.1, 0.2, 0.3));
  EXPECT_EQ(f, Vector3f(0.1f, 0.2f, 0.3f));
  EXPECT_EQ(f.ToDouble().x, static_cast<double>(0.1f));
}

}  // namespace
}  // namespace Tavrin::Platform
