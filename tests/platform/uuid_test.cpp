/*
 * Checks the Uuid helpers. Values are written as lower-case 8-4-4-4-12 hex text and read back from
 * UTF-16 text, with nil returned on failure. They are ordered consistently with their text, and
 * CreateUuid makes distinct random version-4 values that survive a round trip through text.
 */
#include "platform/uuid.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "tests/support/case_name.h"

namespace Tavrin::Platform {
namespace {

// Every field of kSample holds different digits, so a swapped field or a wrong byte order changes
// the text.
const Uuid kSample = {0x0123ABCDu, 0x4567u, 0x89EFu, {0xFE, 0xDC, 0xBA, 0x98, 0x76, 0x54, 0x32, 0x10}};
const char* const kSampleText = "0123abcd-4567-89ef-fedc-ba9876543210";

TEST(Uuid, TextIsLowerCaseEightFourFourFourTwelve) {
  EXPECT_EQ(UuidToString(kSample), kSampleText);
  EXPECT_EQ(UuidToString(Uuid()), "00000000-0000-0000-0000-000000000000");
  EXPECT_TRUE(IsNil(Uuid()));
  EXPECT_FALSE(IsNil(kSample));
}

struct ParseCase {
  const char* name;
  const char16_t* text;
  bool parses;  // to kSample; otherwise nil
};

class UuidParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(UuidParse, GivesTheUuidOrNil) {
  const ParseCase& c = GetParam();
  EXPECT_EQ(UuidFromString(c.text), c.parses ? kSample : Uuid());
}

// Parsing skips leading blanks and a single '{', ignores hyphens wherever they stand, and reads
// exactly 32 hex digits without looking further. A second brace, a blank among the digits, a
// non-hex digit or too few digits give nil.
INSTANTIATE_TEST_SUITE_P(
    Cases, UuidParse,
    ::testing::Values(ParseCase{"CanonicalText", u"0123abcd-4567-89ef-fedc-ba9876543210", true},
                      ParseCase{"UpperCaseDigits", u"0123ABCD-4567-89EF-FEDC-BA9876543210", true},
                      ParseCase{"LeadingBlanksAndBraces", u" \t {0123abcd-4567-89ef-fedc-ba9876543210}", true},
                      ParseCase{"HyphensAnywhereOrNone", u"-01-23abcd4567--89effedcba9876543210-", true},
                      ParseCase{"TrailingTextIsNotLookedAt", u"0123abcd456789effedcba9876543210xyz", true},
                      ParseCase{"TwoBracesAreOneTooMany", u"{{0123abcd-4567-89ef-fedc-ba9876543210}", false},
                      ParseCase{"ThirtyOneDigits", u"0123abcd-4567-89ef-fedc-ba987654321", false},
                      ParseCase{"NonHexDigit", u"0123abcg-4567-89ef-fedc-ba9876543210", false},
                      ParseCase{"BlankInside", u"0123abcd 4567-89ef-fedc-ba9876543210", false},
                      ParseCase{"Empty", u"", false}),
    Testing::CaseName{});

struct OrderCase {
  const char* name;
  Uuid smaller;
  Uuid larger;
};

class UuidOrder : public ::testing::TestWithParam<OrderCase> {};

// The fields are compared in the order and fixed widths in which the text prints them, so
// CompareUuids and string comparison of the text must agree.
TEST_P(UuidOrder, FollowsTheText) {
  const OrderCase& c = GetParam();
  EXPECT_LT(CompareUuids(c.smaller, c.larger), 0);
  EXPECT_GT(CompareUuids(c.larger, c.smaller), 0);
  EXPECT_EQ(CompareUuids(c.larger, c.larger), 0);
  EXPECT_LT(UuidToString(c.smaller), UuidToString(c.larger));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, UuidOrder,
    ::testing::Values(OrderCase{"FirstFieldIsUnsigned", {0x7FFFFFFFu, 0xFFFF, 0xFFFF, {0xFF}}, {0x80000000u, 0, 0, {}}},
                      OrderCase{"SecondFieldBeforeThird", {1, 0x7FFF, 0xFFFF, {}}, {1, 0x8000, 0, {}}},
                      OrderCase{"ThirdFieldBeforeBytes", {1, 2, 0x0001, {0xFF}}, {1, 2, 0x0100, {0}}},
                      OrderCase{"BytesInOrderUnsigned", {1, 2, 3, {0, 0x7F, 0xFF}}, {1, 2, 3, {0, 0x80, 0}}}),
    Testing::CaseName{});

TEST(Uuid, CreatedUuidsAreRandomVersionFourAndRoundTrip) {
  std::set<std::string> texts;
  for (int i = 0; i < 64; ++i) {
    const Uuid uuid = CreateUuid();
    EXPECT_FALSE(IsNil(uuid));
    // The top four bits of data3 hold the version, which must be 4.
    EXPECT_EQ(uuid.data3 >> 12, 4);
    // The top two bits of data4[0] must be binary 10, so masking with 0xC0 leaves 0x80.
    EXPECT_EQ(uuid.data4[0] & 0xC0, 0x80);
    const std::string text = UuidToString(uuid);
    EXPECT_EQ(UuidFromString(std::u16string(text.begin(), text.end())), uuid);
    texts.insert(text);
  }
  // All 64 texts differ, so no two created values repeat.
  EXPECT_EQ(texts.size(), 64u);
}

}  // namespace
}  // namespace Tavrin::Platform
