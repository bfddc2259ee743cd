/*
 * Checks that AppendNumber, AppendUnsigned and FormatNumber write exactly the bytes that printf's
 * "%g" writes in the "C" locale: six significant digits, round half to even, fixed notation only
 * for decimal exponents from -4 to 5, and trailing zeros removed. A table of named cases pins the
 * edges of these rules. A seeded random sweep compares more than a quarter of a million values,
 * each one also passed through float. A locale test shows that the output does not follow the C
 * locale.
 */
#include "exchange/obj/obj_number_format.h"

#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace Tavrin::ObjFormat {
namespace {

std::string Formatted(double value) {
  std::string text;
  AppendNumber(text, value);
  return text;
}

// The reference: the C library's own "%g" in the "C" locale (which the test harness runs in).
std::string Printed(double value) {
  // "%g" output stays far below 64 characters; the longest forms are like "-2.22507e-308".
  char text[64];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

struct NumberCase {
  const char* name;
  double value;
  const char* text;
};

class NumberFormat : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberFormat, WritesWhatPrintfWrites) {
  const NumberCase& c = GetParam();
  // Both lines check the same text, so an expected value in the table that printf itself disagrees
  // with fails here as well.
  EXPECT_EQ(Formatted(c.value), c.text);
  EXPECT_EQ(Printed(c.value), c.text);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInfinity = std::numeric_limits<double>::infinity();

// In RoundsUpIntoExponent, 999999.5 rounds to 1.00000 times ten to the 6, and an exponent of 6
// forces exponent notation, "1e+06"; 999999.4 stays "999999". In the same way, 9.999996e-5 rounds
// up to an exponent of -4 and becomes the fixed "0.0001".
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberFormat,
    ::testing::Values(NumberCase{"Zero", 0.0, "0"}, NumberCase{"NegativeZero", -0.0, "-0"},
                      NumberCase{"One", 1.0, "1"}, NumberCase{"Half", 0.5, "0.5"},
                      NumberCase{"PointSeven", 0.7, "0.7"}, NumberCase{"Third", 1.0 / 3.0, "0.333333"},
                      NumberCase{"SumWithBinaryNoise", 0.1 + 0.2, "0.3"},
                      NumberCase{"NegativeFraction", -12.5, "-12.5"},
                      NumberCase{"SmallestFixed", 1e-4, "0.0001"},
                      NumberCase{"LargestExponentBelowFixed", 1e-5, "1e-05"},
                      NumberCase{"RoundsUpIntoFixed", 9.999996e-5, "0.0001"},
                      NumberCase{"SixDigitsAfterLeadingZeros", 0.00012345678, "0.000123457"},
                      NumberCase{"LargestFixed", 123456.0, "123456"},
                      NumberCase{"HundredThousand", 100000.0, "100000"},
                      NumberCase{"SevenDigitsGoToExponent", 1234567.0, "1.23457e+06"},
                      NumberCase{"RoundsUpIntoExponent", 999999.5, "1e+06"},
                      NumberCase{"StaysBelowTheCarry", 999999.4, "999999"},
                      NumberCase{"ExactTieRoundsToEvenDown", 1234565.0, "1.23456e+06"},
                      NumberCase{"ExactTieRoundsToEvenUp", 1234575.0, "1.23458e+06"},
                      NumberCase{"Exponent21", 1e21, "1e+21"}, NumberCase{"Exponent22", 1e22, "1e+22"},
                      NumberCase{"ThreeExponentDigits", 1e100, "1e+100"},
                      NumberCase{"NegativeExponent", -2.5e-7, "-2.5e-07"},
                      NumberCase{"LargestDouble", DBL_MAX, "1.79769e+308"},
                      NumberCase{"SmallestNormal", DBL_MIN, "2.22507e-308"},
                      NumberCase{"SmallestSubnormal", std::numeric_limits<double>::denorm_min(), "4.94066e-324"},
                      NumberCase{"Subnormal", -1e-310, "-1e-310"},
                      NumberCase{"Infinity", kInfinity, "inf"}, NumberCase{"NegativeInfinity", -kInfinity, "-inf"},
                      NumberCase{"NaN", kNaN, "nan"}, NumberCase{"NegativeNaN", -kNaN, "-nan"}),
    Testing::CaseName{});

// Compares with printf over values from every region the fast path and its fall-backs cover.
TEST(NumberFormatSweep, MatchesPrintfOverManyDoublesAndFloats) {
  std::vector<double> values;
  // A fixed seed makes any failing value reproducible; raw bit patterns also produce NaNs,
  // infinities and subnormals.
  std::mt19937_64 random(20240611);
  for (int i = 0; i < 100000; ++i) values.push_back(std::bit_cast<double>(random()));  // any bit pattern
  std::uniform_real_distribution<double> coordinate(-2000.0, 2000.0);
  for (int i = 0; i < 100000; ++i) values.push_back(coordinate(random));
  std::uniform_real_distribution<double> logMagnitude(-30.0, 30.0);
  for (int i = 0; i < 50000; ++i) values.push_back(std::pow(10.0, logMagnitude(random)));
  // Decimal values of up to seven digits near every power of ten, and their binary neighbours: the
  // carries, the ties and the switch between fixed and exponent notation.
  for (int exponent = -25; exponent <= 25; ++exponent) {
    const double scale = std::pow(10.0, exponent);
    // 9.999995 lies on the six-digit rounding boundary, and 9.9999949 and 9.9999951 lie on either
    // side of it; 1.234565 is a tie; the nextafter neighbours cover decimals that double cannot
    // hold exactly.
    for (double mantissa : {1.0, 1.5, 9.99999, 9.999995, 9.9999949, 9.9999951, 1.234565, 1.000005, 5.0}) {
      const double v = mantissa * scale;
      values.insert(values.end(), {v, std::nextafter(v, 0.0), std::nextafter(v, kInfinity), -v});
    }
  }
  int mismatches = 0;
  for (double v : values) {
    // The float round trip adds values that a float can hold, such as the widened values that
    // float arguments produce.
    for (double candidate : {v, static_cast<double>(static_cast<float>(v))}) {
      // Mismatches are all counted, but only the first ten are reported, so that one systematic
      // fault does not flood the log.
      if (Formatted(candidate) != Printed(candidate) && ++mismatches <= 10) {
        ADD_FAILURE() << "bits " << std::bit_cast<std::uint64_t>(candidate) << ": " << Formatted(candidate)
                      << " but printf writes " << Printed(candidate);
      }
    }
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(NumberFormat, FloatIsWrittenAsItsDoubleAndBufferIsAppendedTo) {
  std::string text = "v ";
  // Widened, 0.1f is 0.100000001490116..., which gives 0.1 at six digits.
  AppendNumber(text, 0.1f);  // 0.100000001490116...
  text += ' ';
  // 16777217 is not representable as a float and rounds to 16777216, which is written as
  // 1.67772e+07.
  AppendNumber(text, 16777217.0f);
  text += ' ';
  AppendUnsigned(text, 0);
  text += ' ';
  AppendUnsigned(text, UINT64_MAX);
  EXPECT_EQ(text, "v 0.1 1.67772e+07 0 18446744073709551615");

  char buffer[kMaxNumberLength];
  const double longest = -std::numeric_limits<double>::denorm_min() * 3;
  // A negative subnormal with a three-digit exponent, which produces a long output in a buffer of
  // exactly kMaxNumberLength; FormatNumber returns the number of characters it wrote.
  EXPECT_EQ(std::string(buffer, FormatNumber(buffer, longest)), Printed(longest));
}

// The Qt application sets the C locale from the environment; a German one writes "1,5" with printf.
TEST(NumberFormatLocale, GermanLocaleWritesTheSameBytes) {
  const std::vector<double> values = {1.5, -0.25, 1234567.0, 1e-5, 0.000123456, 3.0};
  std::vector<std::string> inCLocale;
  for (double v : values) inCLocale.push_back(Formatted(v));

  // If this assertion fails the locale is unchanged, so returning early leaves the C locale in
  // place for the other tests.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  char printed[32];
  std::snprintf(printed, sizeof printed, "%g", 1.5);
  EXPECT_STREQ(printed, "1,5");  // the locale is really in effect
  for (std::size_t i = 0; i < values.size(); ++i) EXPECT_EQ(Formatted(values[i]), inCLocale[i]);
  // The C locale is restored so that Printed in later tests writes '.' again.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(inCLocale[0], "1.5");
}

}  // namespace
}  // namespace Tavrin::ObjFormat
