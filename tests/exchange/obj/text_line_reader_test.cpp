#include "exchange/obj/text_line_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

using Lines = std::vector<std::string>;

Lines AllLines(CTavrinTextLineReader& reader) {
  Lines lines;
  std::string_view line;
  while (reader.ReadLine(line)) lines.emplace_back(line);
  return lines;
}

struct LineCase {
  const char* name;
  std::string text;
  Lines lines;
};

class TextLines : public ::testing::TestWithParam<LineCase> {};

// From a buffer, and from a stream in chunks so small that every line end meets a chunk boundary.
TEST_P(TextLines, SplitAtEveryKindOfLineEnd) {
  const LineCase& c = GetParam();
  CTavrinTextLineReader fromBuffer(c.text);
  EXPECT_EQ(AllLines(fromBuffer), c.lines);
  for (std::size_t chunk : {std::size_t(1), std::size_t(2), std::size_t(3), CTavrinTextLineReader::kDefaultChunkSize}) {
    std::istringstream stream(c.text);
    CTavrinTextLineReader fromStream(stream, chunk);
    EXPECT_EQ(AllLines(fromStream), c.lines) << "chunks of " << chunk;
    EXPECT_FALSE(fromStream.Failed());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextLines,
    ::testing::Values(LineCase{"Empty", "", {}}, LineCase{"NoLineEnd", "v 1 2 3", {"v 1 2 3"}},
                      LineCase{"LineFeed", "a\nb\n", {"a", "b"}},
                      LineCase{"CarriageReturnLineFeed", "a\r\nb\r\n", {"a", "b"}},
                      LineCase{"LoneCarriageReturn", "a\rb\r", {"a", "b"}},
                      LineCase{"MixedEnds", "a\r\n\nb\rc\n\rd", {"a", "", "b", "c", "", "d"}},
                      LineCase{"TwoCarriageReturnsBeforeLineFeed", "a\r\r\nb", {"a", "", "b"}},
                      LineCase{"LineFeedThenCarriageReturn", "a\n\rb", {"a", "", "b"}},
                      LineCase{"OnlyLineEnds", "\r\n\r\n", {"", ""}},
                      LineCase{"BlankLinesKept", "\n \n\t", {"", " ", "\t"}},
                      LineCase{"ZeroByteIsText", std::string("a\0b\nc", 5), {std::string("a\0b", 3), "c"}},
                      LineCase{"BackslashIsText", "v 1 \\\n2", {"v 1 \\", "2"}}),
    Testing::CaseName{});

// Lines of every length up to two and a half words of sixteen bytes, so that each kind of line end
// stands at every place in a word of eight or sixteen bytes; the text holds the control characters
// next to '\n' and '\r'.
TEST(TextLineReader, LineEndsAtEveryPlaceInAWord) {
  const char* const lineEnds[] = {"\n", "\r\n", "\r"};
  const std::string filler = "\t\v\f\x0e\x0c x\x8a\x8d";
  std::string text;
  Lines expected;
  for (std::size_t length = 0; length <= 40; ++length) {
    for (const char* lineEnd : lineEnds) {
      std::string line;
      for (std::size_t i = 0; i < length; ++i) line += filler[(i + length) % filler.size()];
      text += line + lineEnd;
      expected.push_back(line);
    }
  }
  CTavrinTextLineReader fromBuffer(text);
  EXPECT_EQ(AllLines(fromBuffer), expected);
  for (std::size_t chunk : {std::size_t(5), std::size_t(8), std::size_t(13)}) {
    std::istringstream stream(text);
    CTavrinTextLineReader fromStream(stream, chunk);
    EXPECT_EQ(AllLines(fromStream), expected) << "chunks of " << chunk;
  }
}

TEST(TextLineReader, LongLinesAreReadWhole) {
  const std::string longLine(200000, 'x');
  const std::string text = "f" + longLine + "\r\nshort\r" + longLine;
  std::istringstream stream(text);
  CTavrinTextLineReader reader(stream, 4096);
  EXPECT_EQ(AllLines(reader), (Lines{"f" + longLine, "short", longLine}));
}

TEST(TextLineReader, FolderEndsAtOnceAsAFailure) {
  std::ifstream folder(std::filesystem::temp_directory_path(), std::ios::binary);
  CTavrinTextLineReader reader(folder);
  std::string_view line;
  EXPECT_FALSE(reader.ReadLine(line));
  EXPECT_EQ(reader.Failed(), folder.is_open());  // a folder opens on Linux, and its reading fails
}

}  // namespace
}  // namespace Tavrin
