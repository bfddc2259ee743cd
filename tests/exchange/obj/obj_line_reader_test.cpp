/*
 * Tests how the OBJ line reader turns the physical lines of a CTavrinTextLineReader into logical
 * lines. A trailing backslash, even with blanks after it, joins the next line, and every line-end
 * form counts. In text, runs of blanks collapse to one and the ends are trimmed, while raw keeps
 * the line as it was written. Each table case lists the text lines it expects and, where it needs
 * to, the raw ones.
 */
#include "exchange/obj/obj_line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

struct LogicalLineCase {
  const char* name;
  std::string text;
  std::vector<std::string> lines;  // the keyword form of each logical line
  std::vector<std::string> raw;    // the untouched form, where the case checks it
};

// Gives gtest the case name in failure messages instead of a byte dump of the struct.
void PrintTo(const LogicalLineCase& c, std::ostream* os) { *os << c.name; }

class LogicalLines : public ::testing::TestWithParam<LogicalLineCase> {};

TEST_P(LogicalLines, FollowTheLineRules) {
  const LogicalLineCase& c = GetParam();
  CTavrinTextLineReader physical(c.text);
  CTavrinObjLineReader reader(physical);
  std::vector<std::string> lines, raw;
  CTavrinObjLine line;
  while (reader.ReadLine(line)) {
    lines.emplace_back(line.text);
    raw.emplace_back(line.raw);
  }
  EXPECT_EQ(lines, c.lines);
  // An empty raw list means the case does not check raw, so blank-line cases cannot use raw to
  // expect lines.
  if (!c.raw.empty()) {
    EXPECT_EQ(raw, c.raw);
  }
}

// In SeveralJoinedLines, the joins work across \n, \r\n and a lone \r, and each backslash becomes
// a blank, so "3\\\r4" gives "3 4" and the whole text reads "f 1 2 3 4".
INSTANTIATE_TEST_SUITE_P(
    Cases, LogicalLines,
    ::testing::Values(
        LogicalLineCase{"BackslashAtTheEndJoinsTheNextLine", "v 1 2 3 \\\n 4\nf 1", {"v 1 2 3 4", "f 1"}, {}},
        LogicalLineCase{"BlanksAfterTheBackslashStillJoin", "v 1\\ \t\r\n2", {"v 1 2"}, {}},
        LogicalLineCase{"BackslashBeforeTextIsText", "map_Kd a\\b.png", {"map_Kd a\\b.png"}, {}},
        LogicalLineCase{"OnlyTheLastBackslashJoins", "a\\b \\\nc", {"a\\b c"}, {}},
        LogicalLineCase{"SeveralJoinedLines", "f 1 \\\n2 \\\r\n3\\\r4", {"f 1 2 3 4"}, {}},
        LogicalLineCase{"BackslashOnTheLastLine", "v 1 \\", {"v 1"}, {}},
        LogicalLineCase{"EveryLineEnd", "a\r\nb\rc\nd", {"a", "b", "c", "d"}, {}},
        LogicalLineCase{"BlankLinesComeBackEmpty", "\n \t \n", {"", ""}, {}},
        LogicalLineCase{"BlanksCollapseAndEndsAreTrimmed", "\t g  My\t\tGroup \t", {"g My Group"}, {"g  My\t\tGroup \t"}},
        LogicalLineCase{"TheWritersTrailingSpaceGoes", "f 1/1/1 2/2/2 3/3/3 \r\n", {"f 1/1/1 2/2/2 3/3/3"}, {}}),
    Testing::CaseName{});

TEST(LogicalLines, LongLinesAreReadWhole) {
  std::string face = "f";
  // A line of about fifteen thousand characters with 3000 indices, to catch any reader that splits
  // or truncates at a fixed buffer size.
  for (int i = 1; i <= 3000; ++i) face.append(" ").append(std::to_string(i));
  const std::string text = face + "\n";
  CTavrinTextLineReader physical(text);
  CTavrinObjLineReader reader(physical);
  CTavrinObjLine line;
  ASSERT_TRUE(reader.ReadLine(line));
  EXPECT_EQ(line.text, face);
  EXPECT_FALSE(reader.ReadLine(line));
}

TEST(OperandAfterKeyword, KeepsInnerBlanksAndTrimsTheEnds) {
  // The inner double space is part of the name; a bare keyword gives an empty operand.
  EXPECT_EQ(OperandAfterKeyword("mtllib \t My  House.mtl \t"), "My  House.mtl");
  EXPECT_EQ(OperandAfterKeyword("mtllib"), "");
}

}  // namespace
}  // namespace Tavrin
