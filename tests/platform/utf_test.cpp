/*
 * Checks conversions among UTF-8, UTF-16 and wide text: round trips outside ASCII, unpaired
 * surrogates written as '?', malformed UTF-8 read as U+FFFD, and wide characters above U+FFFF
 * split into surrogate pairs.
 */
#include "platform/utf.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace Tavrin::Platform {
namespace {

TEST(Utf, RoundTripsTextOutsideAscii) {
  const std::u16string text = u"Gr\u00fc\u00dfe \u6a21\u578b \U0001F600";
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(text)), text);
  EXPECT_EQ(Utf16ToUtf8(text), "Gr\xc3\xbc\xc3\x9f" "e \xe6\xa8\xa1\xe5\x9e\x8b \xf0\x9f\x98\x80");
}

TEST(Utf, LoneSurrogatesBecomeQuestionMarks) {
  // 0xD800 is a high surrogate with no low one after it, and 0xDC00 a low one with nothing before
  // it. Each becomes one '?'.
  const std::u16string text = {u'a', char16_t(0xD800), u'b', char16_t(0xDC00)};
  EXPECT_EQ(Utf16ToUtf8(text), "a?b?");
}

struct InvalidUtf8Case {
  const char* name;
  std::string bytes;
  std::u16string expected;
};

class InvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(InvalidUtf8, DecodesToReplacementCharacters) {
  EXPECT_EQ(Utf8ToUtf16(GetParam().bytes), GetParam().expected);
}

// The expected text fixes how many U+FFFD each bad input gives. The two-byte overlong form gives
// two; each other bad sequence gives one.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidUtf8,
    ::testing::Values(
        InvalidUtf8Case{"StrayContinuation", "a\x80z", u"a\uFFFDz"},
        InvalidUtf8Case{"Overlong", "\xc0\xaf", u"\uFFFD\uFFFD"},
        InvalidUtf8Case{"OverlongThreeBytes", "\xe0\x80\xaf", u"\uFFFD"},
        InvalidUtf8Case{"EncodedSurrogate", "\xed\xa0\x80", u"\uFFFD"},
        InvalidUtf8Case{"AboveUnicode", "\xf4\x90\x80\x80", u"\uFFFD"},
        InvalidUtf8Case{"TruncatedAtEnd", "ab\xe6\xa8", u"ab\uFFFD"},
        InvalidUtf8Case{"TruncatedBeforeAscii", "\xe6z", u"\uFFFDz"}),
    Testing::CaseName{});

TEST(Utf, WideTextAboveBmpBecomesSurrogatePair) {
  // U+1F600 minus 0x10000 is 0xF600. Its top ten bits 0x3D give 0xD83D, and its low ten bits 0x200
  // give 0xDE00.
  EXPECT_EQ(WideToUtf16(L"x\U0001F600"), (std::u16string{u'x', char16_t(0xD83D), char16_t(0xDE00)}));
}

}  // namespace
}  // namespace Tavrin::Platform
