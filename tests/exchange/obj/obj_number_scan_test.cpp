#include "exchange/obj/obj_number_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace Tavrin::ObjFormat {
namespace {

// What sscanf's "%f" does with `text` in the "C" locale: whether it converted, the value, and how
// many characters it took.
struct FloatOutcome {
  bool read = false;
  std::uint32_t bits = 0;  // NaNs compare by sign only
  std::size_t taken = 0;

  bool operator==(const FloatOutcome&) const = default;
};

std::uint32_t Bits(float value) {
  if (std::isnan(value)) return std::signbit(value) ? 0xffc00000u : 0x7fc00000u;
  return std::bit_cast<std::uint32_t>(value);
}

FloatOutcome ScannedBySscanf(const std::string& text) {
  float value = 0.0f;
  int taken = 0;
  FloatOutcome outcome;
  if (std::sscanf(text.c_str(), "%f%n", &value, &taken) == 1) outcome = {true, Bits(value), std::size_t(taken)};
  return outcome;
}

FloatOutcome ScannedByUs(const std::string& text) {
  float value = 0.0f;
  std::size_t pos = 0;
  FloatOutcome outcome;
  if (ScanFloat(text, pos, value)) outcome = {true, Bits(value), pos};
  return outcome;
}

void PrintTo(const FloatOutcome& o, std::ostream* os) {
  *os << (o.read ? "read " : "not read ") << std::hex << o.bits << std::dec << " taking " << o.taken;
}

class FloatScan : public ::testing::TestWithParam<const char*> {};

TEST_P(FloatScan, AcceptsWhatScanfAccepts) {
  const std::string text = GetParam();
  EXPECT_EQ(ScannedByUs(text), ScannedBySscanf(text)) << "text \"" << text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FloatScan,
    ::testing::Values("1.5", "  -2e3", "+.5", "0.", "-0", "00012", "1E2", "1.5.3", "1e5.5", "1,5", "1.5abc",
                      // where one exact multiplication or division ends: digits up to 2^24, powers of ten up to 10^10
                      "-0.0249922", "9.99688e-05", "16777216", "16777217", "1.6777217e-3", "0.0000000001",
                      "0.00000000001", "1e10", "1e11", "1234567e-10", "1234567e-011", "1e0001", "00000000000000000001.5",
                      // an exponent without digits is taken but not converted
                      "1e", "1e+", "1e+x", "1e-", "2.5E-", ".", "-", "+", "--1", "+-1", "e5", ".e1", "-.e1",
                      // words
                      "nan", "-nan", "NaN(123)", "nanx", "na", "inf", "-INF", "infinity", "INFINITYx", "infinit",
                      "infx", "in",
                      // hexadecimal
                      "0x1p3", "-0x1.8", "0x", "-0x", "0x.", "0x1p", "0xg", "0x1P-2z", "0xAbC.dEp+1", "0x1p-150",
                      "0x1p200",
                      // range
                      "3.4e39", "-3.4e39", "1e-50", "1e-40", "1e-45", "1e400000000000", "1e-400000000000",
                      "340282356779733661637539395458142568447.9999", "0.000000000000000000000000000000000000000000001",
                      "0e999999",
                      // blanks, empty
                      "\t\n\v\f\r 7", "", "   ", "\t-", "1 2"),
    [](const auto& info) { return "Text" + std::to_string(info.index); });

// Random texts over the characters a number may hold, compared with sscanf.
TEST(FloatScanSweep, RandomNumberLikeTextsMatchSscanf) {
  const std::string alphabet = "0123456789012345678901234567890123456789..eE+-- xXpPaAfFiInN";
  std::mt19937 random(77);
  int mismatches = 0;
  for (int i = 0; i < 40000; ++i) {
    std::string text;
    const int length = 1 + static_cast<int>(random() % 12);
    for (int k = 0; k < length; ++k) text += alphabet[random() % alphabet.size()];
    if (ScannedByUs(text) != ScannedBySscanf(text) && ++mismatches <= 10) {
      ADD_FAILURE() << "text \"" << text << "\": " << ::testing::PrintToString(ScannedByUs(text)) << " but sscanf "
                    << ::testing::PrintToString(ScannedBySscanf(text));
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// Decimal numbers as files hold them, of every length and exponent, near the halves between two
// floats and at the ends of the float range, each followed by what may come after a number in a
// line, compared with sscanf: value and characters taken.
TEST(FloatScanSweep, DecimalNumbersOfEveryShapeMatchSscanf) {
  std::mt19937_64 random(2024);
  const char* tails[] = {"", " 2", "\t", "/", "e", "e+", "E-7", ".", "-1", "x", "#"};
  int mismatches = 0;
  const auto check = [&](const std::string& text) {
    if (ScannedByUs(text) != ScannedBySscanf(text) && ++mismatches <= 10) {
      ADD_FAILURE() << "text \"" << text << "\": " << ::testing::PrintToString(ScannedByUs(text)) << " but sscanf "
                    << ::testing::PrintToString(ScannedBySscanf(text));
    }
  };
  char number[80];
  for (int i = 0; i < 70000; ++i) {
    switch (i % 7) {
      case 0:  // as the OBJ writer prints them
        std::snprintf(number, sizeof number, "%g", std::uniform_real_distribution<double>(-5e3, 5e3)(random));
        break;
      case 1:  // seventeen digits and more
        std::snprintf(number, sizeof number, "%.25g", std::uniform_real_distribution<double>(0.0, 1.0)(random));
        break;
      case 2: {  // next to the half between two neighbouring floats
        const float f = std::uniform_real_distribution<float>(1e-3f, 1e6f)(random);
        const double half = (double(f) + double(std::nextafter(f, 2e6f))) / 2.0;
        std::snprintf(number, sizeof number, "%.21g", half * (1.0 + (static_cast<int>(random() % 3) - 1) * 1e-16));
        break;
      }
      case 3:  // every exponent, also beyond the float range at both ends
        std::snprintf(number, sizeof number, "%de%d", static_cast<int>(random() % 100000),
                      static_cast<int>(random() % 120) - 80);
        break;
      case 4:  // around the smallest normal float and the largest float
        std::snprintf(number, sizeof number, "%.9g",
                      (random() % 2 ? 1.1754943508222875e-38 : 3.4028235677973366e38) *
                          std::uniform_real_distribution<double>(0.999999, 1.000001)(random));
        break;
      case 5:  // as the OBJ writer prints values far from 1, with a decimal point and an exponent
        std::snprintf(number, sizeof number, "%g",
                      (random() % 2 ? 1.0 : -1.0) * std::pow(10.0, std::uniform_real_distribution<double>(-14.0, 14.0)(random)));
        break;
      default:  // zeros and leading zeros
        std::snprintf(number, sizeof number, "%s0%s%.*d", random() % 2 ? "" : "000", random() % 2 ? "." : "",
                      static_cast<int>(random() % 5), static_cast<int>(random() % 3));
        break;
    }
    check(number);
    check(std::string(number) + tails[random() % std::size(tails)]);
  }
  EXPECT_EQ(mismatches, 0);
}

TEST(FloatScan, ReadsUpToFourValuesOneAfterTheOther) {
  float v[4] = {};
  EXPECT_EQ(ScanFloats("1 2.5\t-3 4e1 5", v, 4), 4);
  EXPECT_EQ((std::vector<float>(v, v + 4)), (std::vector<float>{1.0f, 2.5f, -3.0f, 40.0f}));
  EXPECT_EQ(ScanFloats("7-8", v, 4), 2);  // the blank between conversions may be missing
  EXPECT_EQ(v[1], -8.0f);
  EXPECT_EQ(ScanFloats("9 x 10", v, 4), 1);
  EXPECT_EQ(ScanFloats("", v, 4), 0);
  // Straight into a float: one rounding, not a double rounded again.
  EXPECT_EQ(ScanFloats("1.00000005960464477539062500000001", v, 1), 1);
  EXPECT_EQ(v[0], std::nextafter(1.0f, 2.0f));
}

struct IntCase {
  const char* name;
  const char* text;
  IntScan status;
  int value;  // expected when read
  std::size_t end;
};

class IntegerScan : public ::testing::TestWithParam<IntCase> {};

TEST_P(IntegerScan, ReadsDecimalWithSignAndRange) {
  const IntCase& c = GetParam();
  std::size_t pos = 0;
  int value = -777;
  EXPECT_EQ(ScanInt(c.text, pos, value), c.status);
  EXPECT_EQ(value, c.status == IntScan::kRead ? c.value : -777);
  EXPECT_EQ(pos, c.end);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, IntegerScan,
    ::testing::Values(IntCase{"Plain", "12", IntScan::kRead, 12, 2},
                      IntCase{"Negative", "-7", IntScan::kRead, -7, 2},
                      IntCase{"PlusSign", "+3", IntScan::kRead, 3, 2},
                      IntCase{"LeadingBlanks", " \t5x", IntScan::kRead, 5, 3},
                      IntCase{"StopsBeforeX", "0x10", IntScan::kRead, 0, 1},
                      IntCase{"LargestInt", "2147483647", IntScan::kRead, INT_MAX, 10},
                      IntCase{"SmallestInt", "-2147483648", IntScan::kRead, INT_MIN, 11},
                      IntCase{"ManyLeadingZeros", "-000000000000000000042", IntScan::kRead, -42, 22},
                      IntCase{"JustAboveInt", "2147483648", IntScan::kOutOfRange, 0, 10},
                      IntCase{"JustBelowInt", "-2147483649", IntScan::kOutOfRange, 0, 11},
                      IntCase{"BeyondSixtyFourBits", "99999999999999999999999/2", IntScan::kOutOfRange, 0, 23},
                      IntCase{"Letter", "x", IntScan::kNotANumber, 0, 0},
                      IntCase{"SignAlone", "+", IntScan::kNotANumber, 0, 0},
                      IntCase{"SignThenBlank", "- 1", IntScan::kNotANumber, 0, 0},
                      IntCase{"Empty", "", IntScan::kNotANumber, 0, 0}),
    Testing::CaseName{});

// Every face-corner form against every corner text, compared with sscanf (all numbers in range).
TEST(IntegerPatternScan, CornerFormsMatchSscanf) {
  const char* formats[] = {"%d/%d/%d", "%d//%d", "%d/%d", "%d", "%d %d"};
  const char* texts[] = {"1/2/3", "1//3", "1/2", "1", "1/ 2/3", "1 /2/3", "1/2/", "-1/-2/-3", " 4/5/6x",
                         "/1/2", "1///2", "+7//-8", "", "x", "3 4", "3\t\n4"};
  for (const char* format : formats) {
    for (const char* text : texts) {
      int ours[3] = {}, theirs[3] = {};
      const int expected = std::max(0, std::sscanf(text, format, &theirs[0], &theirs[1], &theirs[2]));
      bool outOfRange = true;
      EXPECT_EQ(ScanIntegers(text, format, ours, &outOfRange), expected) << text << " with " << format;
      EXPECT_FALSE(outOfRange);
      for (int i = 0; i < expected; ++i) EXPECT_EQ(ours[i], theirs[i]) << text << " with " << format;
    }
  }
}

TEST(IntegerPatternScan, NumberBeyondIntEndsTheMatchAndIsReported) {
  int values[3] = {};
  bool outOfRange = false;
  EXPECT_EQ(ScanIntegers("1/2/4294967297", "%d/%d/%d", values, &outOfRange), 2);
  EXPECT_TRUE(outOfRange);
  EXPECT_EQ(ScanIntegers("99999999999//3", "%d//%d", values, &outOfRange), 0);
  EXPECT_TRUE(outOfRange);
  EXPECT_EQ(ScanIntegers("5//3", "%d//%d", values, &outOfRange), 2);
  EXPECT_FALSE(outOfRange);
  EXPECT_EQ(ScanIntegers("-2147483648", "%d", values), 1);
  EXPECT_EQ(values[0], INT_MIN);
}

TEST(NumberScanLocale, GermanLocaleReadsThePointAsBefore) {
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  float value = 0.0f;
  EXPECT_EQ(std::sscanf("1.5", "%f", &value), 1);
  EXPECT_EQ(value, 1.0f);  // the locale is really in effect: the C library stops at the point
  float values[3] = {};
  EXPECT_EQ(ScanFloats("1.5 -2.25e1 0x1p-1", values, 3), 3);
  EXPECT_EQ((std::vector<float>(values, values + 3)), (std::vector<float>{1.5f, -22.5f, 0.5f}));
  EXPECT_EQ(ScanFloats("1,5", values, 3), 1);
  EXPECT_EQ(values[0], 1.0f);
  std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace Tavrin::ObjFormat
