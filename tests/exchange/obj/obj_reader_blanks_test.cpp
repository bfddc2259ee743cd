// The reader takes geometry lines straight from the file's text and only the name-carrying lines
// through their keyword form: any run of spaces and tabs between, before and after the words of a
// line must read exactly as the single spaces of the tidy line.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/exchange/obj/obj_read_support.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

using Testing::DescribeObjects;

// Tidy lines: single spaces, no blanks at either end. Lines the reader skips are among them, so that
// a line made to look like a geometry line by its blanks would show.
const std::vector<std::string> kTidyLines = {
    "mtllib model.mtl",
    "v 0 0 0", "v 1 0 0 1", "v 0 1 0", "v 1 1 0", "v 2 2 2 2", "v 0.5 -1e-3 +7 1 0.2 0.3",
    "vn 0 0 1", "vn 0 1", "vt 0.25 0.75", "vt 1",
    "v", "vn", "vt", "f", "vp 1 2", "vx 1 1 1",
    "g My Group", "usemtl red paint",
    "f 1 2 3", "f 1/1/1 2/2/1 3/1/2 4/2/2", "f -1//1 -2//2 -3//1", "f 1/1 3/2 4/1",
    "o other",
    "f 2 3 4 5 6", "f 1/1/1 +2/1/1 3/1/1x 4/ 5//",
    "g",
    "f 1 x 2 # 3", "usemtl blue", "f 6 5 4",
};

const std::string kLibrary = "newmtl red paint\nKd 1 0 0\nnewmtl blue\nKd 0 0 1\n";

// `tidy` with every space a random run of spaces and tabs, and random blanks at both ends (the
// library's name keeps its one inner space: a name's inner blanks are part of it).
std::string Untidy(const std::string& tidy, std::mt19937& random) {
  const auto blanks = [&random](int least) {
    std::string run;
    const int length = least + static_cast<int>(random() % 3);
    for (int k = 0; k < length; ++k) run += random() % 2 ? ' ' : '\t';
    return run;
  };
  std::string line = blanks(0);
  const bool keepInner = tidy.rfind("mtllib", 0) == 0;
  for (std::size_t i = 0; i < tidy.size(); ++i) {
    if (tidy[i] == ' ' && !(keepInner && i > 6)) {
      line += blanks(1);
    } else {
      line += tidy[i];
    }
  }
  return line + blanks(0);
}

class ObjReaderBlanks : public Testing::ObjFolder {};

TEST_F(ObjReaderBlanks, AnyRunOfBlanksReadsAsOneSpace) {
  std::string tidy;
  for (const std::string& line : kTidyLines) tidy += line + "\n";
  CTavrinDocument* expected = ReadObj(tidy, {{"model.mtl", kLibrary}});
  const std::vector<std::string> wanted = DescribeObjects(expected, true);
  ASSERT_GE(wanted.size(), 3u);  // the case shows groups, materials and attributes

  std::mt19937 random(5);
  for (int round = 0; round < 20; ++round) {
    std::string untidy;
    for (const std::string& line : kTidyLines) untidy += Untidy(line, random) + (round % 2 ? "\r\n" : "\n");
    CTavrinDocument* document = ReadObj(untidy, {{"model.mtl", kLibrary}});
    EXPECT_EQ(DescribeObjects(document, true), wanted) << "file:\n" << untidy;
    EXPECT_TRUE(Testing::DocumentIsConsistent(document));
  }
}

}  // namespace
}  // namespace Tavrin
