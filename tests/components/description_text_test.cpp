// The text of a description as the component reads it: numbers to the nearest double, strings with
// their escapes and UTF-8, and files of many megabytes, which are read a piece at a time: a token
// that runs across two pieces reads as one, and a syntax error far into a file is placed exactly.

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "tests/components/component_fixture.h"
#include "tests/support/case_name.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// Every coordinate of every point of the first top-level face, x, y, z one after the other.
std::vector<double> PointValues(SketchUpDocument* document) {
  // Reads face 0 of the top-level entities through its mesh, so the values come back in the mesh's
  // point order. The tests below rely on that order matching the order of the points in the
  // description.
  ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document).Get(), 0);
  ComPtr<SketchUpMesh> mesh;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetMesh, 7, nullptr, mesh.Receive());
  std::int32_t count = 0;
  TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPointCount, &count);
  std::vector<double> values;
  // Mesh points are numbered from 1 to count inclusive. A three-point face yields nine values: x1,
  // y1, z1, x2 and so on.
  for (std::int32_t i = 1; i <= count; ++i) {
    ComPtr<SketchUpPoint> point;
    TAVRIN_COM_RAISING(mesh.Get(), SketchUpMesh, GetPoint, i, point.Receive());
    const Xyz xyz = ValuesOf(point.Get());
    values.insert(values.end(), {xyz.x, xyz.y, xyz.z});
  }
  return values;
}

std::u16string FrontMaterialName(SketchUpDocument* document) {
  ComPtr<SketchUpFace> face = FaceOf(EntitiesOf(document).Get(), 0);
  ComPtr<SketchUpMaterial> material;
  TAVRIN_COM_RAISING(face.Get(), SketchUpFace, GetFrontMaterial, material.Receive());
  return material ? MaterialName(material.Get()) : u"<none>";
}

// Compares bit patterns, not values. With == the cases "-0" and "-0.0" could not be told apart,
// since 0.0 == -0.0 holds for doubles.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// name labels the generated test through CaseName. text is spliced unchanged into the description
// as the x of the first point. value is the double it must read as.
struct NumberCase {
  const char* name;
  const char* text;
  double value;
};

class NumberText : public ::testing::TestWithParam<NumberCase> {};

// Only the first point's x carries the number under test; the other points stay fixed so the face
// remains a valid triangle. The message adds the sign bit, which the zero cases depend on.
TEST_P(NumberText, ReadsAsTheNearestDouble) {
  ScratchFolder folder;
  const ComPtr<SketchUpDocument> document = MustOpen(
      folder, std::string(R"({"entities": {"faces": [{"points": [[)") + GetParam().text +
                  R"(,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}]}})");
  ASSERT_TRUE(document);
  const double read = PointValues(document.Get()).at(0);
  EXPECT_TRUE(SameBits(read, GetParam().value)) << "read " << read << " (sign " << std::signbit(read) << ")";
}

// 9007199254740993 is 2^53 + 1, exactly halfway between the doubles 2^53 and 2^53 + 2, and
// rounding to even gives 2^53. IntegerBeyond64Bits is ten times 2^64: too large for any 64-bit
// integer, yet exact as a double. "-0" written as an integer reads as +0, while "-0.0" keeps its
// sign. 1e-400, below the smallest subnormal, reads as a zero of the number's sign.
INSTANTIATE_TEST_SUITE_P(
    Cases, NumberText,
    ::testing::Values(NumberCase{"Tenth", "0.1", 0.1}, NumberCase{"ShortestOfItsDouble", "0.30000000000000004", 0.30000000000000004},
                      NumberCase{"ExponentWithSign", "12.5E+2", 1250.0},
                      NumberCase{"LongZeroFraction", "0.000000000000000000000000000001", 1e-30},
                      NumberCase{"MoreDigitsThanADoubleHolds", "123456789012345678901234.5", 123456789012345678901234.5},
                      NumberCase{"IntegerHalfwayBetweenDoubles", "9007199254740993", 9007199254740992.0},
                      NumberCase{"IntegerBeyond64Bits", "184467440737095516160", 184467440737095516160.0},
                      NumberCase{"IntegerMinusZeroIsZero", "-0", 0.0},
                      NumberCase{"FractionMinusZero", "-0.0", -0.0},
                      NumberCase{"BelowTheSmallestNormal", "2.2250738585072011e-308", 2.2250738585072011e-308},
                      NumberCase{"Subnormal", "4e-320", 4e-320}, NumberCase{"BelowEverySubnormal", "1e-400", 0.0},
                      NumberCase{"NegativeBelowEverySubnormal", "-1e-400", -0.0},
                      NumberCase{"LargestDouble", "1.7976931348623157e308", 1.7976931348623157e308}),
    Testing::CaseName{});

TEST(DescriptionText, StringsKeepTheirEscapesAndUtf8) {
  ScratchFolder folder;
  const ComPtr<SketchUpDocument> document = MustOpen(
      folder, "\xEF\xBB\xBF"  // a byte order mark is skipped
              R"({"materials": [{"name": "a\u00e9\ud83d\ude00\"\\\/\b\f\n\r\t é😀"}],)"
              R"( "entities": {"faces": [{"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]],)"
              R"( "front": "a\u00e9\ud83d\ude00\"\\/\b\f\n\r\t \u00e9\ud83d\ude00"}]}})");
  ASSERT_TRUE(document);
  EXPECT_EQ(FrontMaterialName(document.Get()), u"a\u00e9\U0001F600\"\\/\b\f\n\r\t \u00e9\U0001F600");
}

// string is spliced raw between the quotes, so its bytes are exactly what the reader sees. error
// is the whole expected message.
struct BadStringCase {
  const char* name;
  std::string string;  // between the quotes of a material's name
  std::string error;
};

class BadString : public ::testing::TestWithParam<BadStringCase> {};

TEST_P(BadString, IsASyntaxErrorAtItsPlace) {
  ScratchFolder folder;
  const OpenResult opened = OpenDescription(folder, R"({"materials": [{"name": ")" + GetParam().string + "\"}]}");
  EXPECT_EQ(opened.status, E_FAIL);
  EXPECT_EQ(opened.error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadString,
    ::testing::Values(
        BadStringCase{"ControlCharacter", "a\nb",
                      "not a model description: line 2, column 0: syntax error while parsing value - invalid string: "
                      "control character U+000A (LF) must be escaped to \\u000A or \\n; last read: '\"a<U+000A>'"},
        BadStringCase{"OverlongUtf8", "a\xC0\x80",
                      "not a model description: line 1, column 27: syntax error while parsing value - invalid string: "
                      "ill-formed UTF-8 byte; last read: '\"a'"},
        BadStringCase{"LoneLowSurrogate", "a\\udc00",
                      "not a model description: line 1, column 32: syntax error while parsing value - invalid string: "
                      "surrogate U+DC00..U+DFFF must follow U+D800..U+DBFF; last read: '\"a\\udc00'"},
        BadStringCase{"HighSurrogateAlone", "a\\ud83dx",
                      "not a model description: line 1, column 33: syntax error while parsing value - invalid string: "
                      "surrogate U+D800..U+DBFF must be followed by U+DC00..U+DFFF; last read: '\"a\\ud83dx'"},
        BadStringCase{"UnknownEscape", "a\\x",
                      "not a model description: line 1, column 28: syntax error while parsing value - invalid string: "
                      "forbidden character after backslash; last read: '\"a\\x'"}),
    Testing::CaseName{});

// A description of about a megabyte: one face whose numbers have many lengths, so that the pieces
// of the file end inside numbers, and a material whose long name has escapes and characters of
// several bytes, so that they end inside those too. Each `shift` moves every token by one byte.
TEST(LongDescription, ReadsTokensThatRunAcrossThePiecesOfTheFile) {
  // Each repetition is 28 bytes mixing escapes, a surrogate pair and raw two- and four-byte
  // characters. 10000 repetitions give a name of 280000 bytes, used both as the material's name
  // and as the face's front. expectedName is what each repetition decodes to.
  std::u16string expectedName;
  std::string name;
  for (int i = 0; i < 10000; ++i) {
    name += "ab\\u00e9\\ud83d\\ude00é😀\\n";
    expectedName += u"ab\u00e9\U0001F600\u00e9\U0001F600\n";
  }
  std::string points;
  std::vector<double> expected;
  // 30000 points with x = i * 0.1, y = 1 / (i + 3) and z = -i * 1e-7 give 90000 numbers of varying
  // lengths. std::to_chars without a format writes the shortest text that reads back as the same
  // double, so each value must return bit for bit. The polygon uses only the first three points.
  for (int i = 0; i < 30000; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double value = k == 0 ? i * 0.1 : k == 1 ? 1.0 / (i + 3) : -i * 1e-7;
      char buffer[32];
      const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
      points += k == 0 ? (i > 0 ? ",[" : "[") : ",";
      points.append(buffer, end);
      expected.push_back(value);
    }
    points += ']';
  }
  // Prefixing 0, 1 or 2 spaces moves every later byte, so the piece boundaries fall at three
  // different places within the same tokens.
  for (int shift = 0; shift < 3; ++shift) {
    ScratchFolder folder;
    const ComPtr<SketchUpDocument> document =
        MustOpen(folder, std::string(static_cast<std::size_t>(shift), ' ') + R"({"materials": [{"name": ")" + name +
                             R"("}], "entities": {"faces": [{"points": [)" + points + R"(], "polygons": [[1,2,3]],)" +
                             R"( "front": ")" + name + R"("}]}})");
    ASSERT_TRUE(document) << "shift " << shift;
    EXPECT_TRUE(FrontMaterialName(document.Get()) == expectedName) << "shift " << shift;
    const std::vector<double> values = PointValues(document.Get());
    ASSERT_EQ(values.size(), expected.size());
    for (std::size_t i = 0; i < values.size(); ++i) {
      // ASSERT stops at the first differing number, so a failure names one index instead of
      // reporting up to 90000.
      ASSERT_TRUE(SameBits(values[i], expected[i])) << "shift " << shift << ", number " << i;
    }
  }
}

TEST(LongDescription, PlacesASyntaxErrorFarIntoTheFile) {
  ScratchFolder folder;
  const OpenResult opened =
      OpenDescription(folder, R"({"materials": [)" + std::string(700000, ' ') + "\n\n  }");
  EXPECT_EQ(opened.status, E_FAIL);
  EXPECT_EQ(opened.error,
            "not a model description: line 3, column 3: syntax error while parsing value - unexpected '}'; "
            "expected '[', '{', or a literal");
}

}  // namespace
}  // namespace Tavrin::Testing
