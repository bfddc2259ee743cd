/*
 * Converts each UTF-16 text in kTexts to a QString and back, and requires every code unit to come
 * back unchanged, checking the QString in between as well.
 */
#include "app/qstring_conversion.h"

#include <gtest/gtest.h>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

struct TextCase {
  const char* name;
  std::u16string text;
};

// The lone surrogate and the embedded zero must survive unchanged, so neither conversion may
// validate UTF-16 or stop at a zero.
const TextCase kTexts[] = {
    {"Empty", u""},
    {"Ascii", u"C:/out/model.fbx"},
    {"Latin1", u"Stra\u00dfe \u00e9t\u00e9"},
    {"BeyondLatin1", u"\u6a21\u578b \u0416 \u20ac"},
    {"SurrogatePair", u"house \U0001F3E0"},
    {"LoneSurrogate", std::u16string{u'a', char16_t(0xD800), u'b'}},
    {"EmbeddedZero", std::u16string{u'a', u'\0', u'b'}},
};

class QtBoundary : public ::testing::TestWithParam<TextCase> {};

TEST_P(QtBoundary, KeepsEveryCodeUnitBothWays) {
  const std::u16string& text = GetParam().text;
  const QString qt = ToQString(CTavrinString(text));
  EXPECT_EQ(qt.toStdU16String(), text);
  EXPECT_EQ(FromQString(qt).Wide(), text);
}

INSTANTIATE_TEST_SUITE_P(App, QtBoundary, ::testing::ValuesIn(kTexts),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
