/*
 * Checks how LM-63 photometric text is read into a CTavrinIESSummary. ParseIESFile fills a summary
 * from a named file and reports success, ReadIESSummary returns one, and ParseIESText reads from a
 * stream. Photometry builds the numbers after the TILT line from a few parameters. String edits
 * then derive variants (line ends, one long line, tilt blocks, truncations), each with its
 * expected lumens and first and last vertical and horizontal angles. A fixture gives every test
 * its own temporary folder, writes files there and removes it afterwards. The expectations also
 * fix what an unread file leaves: 3000 lumens, zero angles and no hemisphere.
 */
#include "model/cameras_lights/ies_file.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

// The numbers of an LM-63 file after its TILT line: lamps, lumens per lamp, multiplier, counts of
// vertical and horizontal angles, type, units, three dimensions, ballast factor, a reserved value,
// watts; then the angles and the candela values.
std::string Photometry(const std::string& lumens, int verticalCount, double lastVertical, int horizontalCount,
                       double lastHorizontal) {
  std::ostringstream text;
  // Thirteen numbers come before the angles, so the vertical and horizontal counts are numbers 4
  // and 5, and the lumens are number 2.
  text << "1 " << lumens << " 1 " << verticalCount << ' ' << horizontalCount << " 1 2 0 0 0\n1 1 100\n";
  for (int i = 0; i < verticalCount; ++i) {
    // Angles are spread evenly from 0 to the last angle; for example 37 angles up to 180 give 0,
    // 5, 10 … 180. A single angle is the last angle itself. A newline after every tenth value
    // spreads the list over several lines.
    text << (verticalCount == 1 ? lastVertical : lastVertical * i / (verticalCount - 1)) << (i % 10 == 9 ? "\n" : " ");
  }
  text << '\n';
  for (int i = 0; i < horizontalCount; ++i) {
    text << (horizontalCount == 1 ? lastHorizontal : lastHorizontal * i / (horizontalCount - 1)) << ' ';
  }
  text << '\n';
  // One candela value per angle pair, all 250.5; the hemisphere file has 37 × 3 = 111 of them.
  for (int i = 0; i < verticalCount * horizontalCount; ++i) text << "250.5" << (i % 10 == 9 ? "\n" : " ");
  return text.str() + "\n";
}

const std::string kHeader = "IESNA:LM-63-2002\n[TEST] 12 34\n[MANUFAC] Tavrin 2000\n";
// 37 vertical angles from 0 to 180 and one horizontal angle at 0.
const std::string kStandard = kHeader + "TILT=NONE\n" + Photometry("1200", 37, 180, 1, 0);
// 37 vertical angles from 0 to 90 and three horizontal angles, 0, 45 and 90.
const std::string kHemisphere = kHeader + "TILT=NONE\n" + Photometry("1200", 37, 90, 3, 90);

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  // The search resumes after the inserted text. A replacement that contains `from`, such as one
  // space becoming forty, is therefore not replaced again.
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

// All numbers of the hemisphere file on one line, padded beyond 5,000 characters.
std::string OnOneLongLine() {
  std::string numbers = Replace(Photometry("1200", 37, 90, 3, 90), "\n", " ");
  // Every separator grows to forty spaces, so the line passes 5,000 characters; the test
  // LongLineHoldsMoreThan5000Characters checks this.
  numbers = Replace(numbers, " ", std::string(40, ' '));
  return kHeader + "TILT=NONE\n" + numbers + "\n";
}

struct IESCase {
  const char* name;
  std::string text;
  double lumens;
  double firstVertical;
  double lastVertical;
  double firstHorizontal;
  double lastHorizontal;
};

// gtest prints only the case name, not the whole file text held in the case.
void PrintTo(const IESCase& c, std::ostream* os) { *os << c.name; }

// A fresh folder for the files of one test.
class IESFileFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random seed and the process ID name the folder, so separate test processes do not share
    // one.
    folder_ = std::filesystem::temp_directory_path() /
              ("ies-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
               std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string Write(const std::string& name, const std::string& text) {
    const std::filesystem::path path = folder_ / name;
    // Binary mode writes "\r\n" and "\r" line ends byte for byte, so the line-end cases reach the
    // parser unchanged.
    std::ofstream(path, std::ios::binary) << text;
    return path.string();
  }

  std::filesystem::path folder_;
};

class IESFile : public IESFileFolder, public ::testing::WithParamInterface<IESCase> {};

TEST_P(IESFile, GivesTheSummaryOfItsNumbers) {
  const IESCase& c = GetParam();
  CTavrinIESSummary summary;
  // Reading must succeed before the summary's fields mean anything.
  ASSERT_TRUE(ParseIESFile(summary, CTavrinString(Write("lamp.ies", c.text).c_str())));
  EXPECT_EQ(summary.lumens, c.lumens);
  EXPECT_EQ(summary.firstVerticalAngle, c.firstVertical);
  EXPECT_EQ(summary.lastVerticalAngle, c.lastVertical);
  EXPECT_EQ(summary.firstHorizontalAngle, c.firstHorizontal);
  EXPECT_EQ(summary.lastHorizontalAngle, c.lastHorizontal);
  EXPECT_EQ(summary.GetPower(), c.lumens);
  // A summary counts as a hemisphere exactly when its last vertical angle is 90 in these cases.
  EXPECT_EQ(summary.IsHemisphere(), c.lastVertical == 90.0);
}

// In "TextAfterANumberEndsOnlyItsLine", the "2" after "lamp" is dropped with the rest of its line,
// and counting resumes at 37. The tilt blocks (a count, then as many angles and factors) are
// skipped, even when the photometry begins on the block's last line. A TILT naming another file
// has no block to skip. The truncated file ends after angle 45, before the last vertical angle is
// reached, so that angle stays 0. A relative -1 and an empty file both leave 3000 lumens.
INSTANTIATE_TEST_SUITE_P(
    Cases, IESFile,
    ::testing::Values(
        IESCase{"StandardFileFrom0To180Degrees", kStandard, 1200, 0, 180, 0, 0},
        IESCase{"From0To90DegreesIsAHemisphere", kHemisphere, 1200, 0, 90, 0, 90},
        IESCase{"RelativePhotometryKeeps3000Lumens", kHeader + "TILT=NONE\n" + Photometry("-1", 37, 180, 1, 0),
                3000, 0, 180, 0, 0},
        // Number 14 is both the first and the last vertical angle: the first rule wins.
        IESCase{"OneVerticalAngleLeavesTheLastAt0", kHeader + "TILT=NONE\n" + Photometry("800", 1, 90, 1, 0), 800, 90,
                0, 0, 0},
        IESCase{"TextAfterANumberEndsOnlyItsLine",
                Replace(kStandard, "1 1200 1 37 1 1 2 0 0 0\n", "1 1200 1 lamp 2\n37 1 1 2 0 0 0\n"), 1200, 0, 180, 0,
                0},
        // A free text line that begins with a number is counted like photometric data: the count of
        // lamps becomes number 2, the multiplier V, V = 1 lets number 14 win, and so on.
        IESCase{"FreeTextLineStartingWithANumberShiftsTheCount",
                "IESNA91\n60 W lamp\nTILT=NONE\n" + Photometry("1200", 37, 180, 1, 0), 1, 100, 0, 0, 180},
        IESCase{"IncludedTiltBlockIsNotCounted",
                kHeader + "TILT=INCLUDE\n1\n7\n0 15 30 45 60 75 90\n1 .99 .98 .97\n.96 .95 .94\n" +
                    Photometry("1200", 37, 90, 3, 90),
                1200, 0, 90, 0, 90},
        IESCase{"IncludedTiltBlockEndingMidLine",
                kHeader + "TILT = INCLUDE \r\n1 2\r\n0 90\r\n1 0.5 " + Photometry("1200", 37, 90, 3, 90), 1200, 0, 90,
                0, 90},
        IESCase{"TiltDataInAnotherFileIsNotSkipped", kHeader + "TILT=lamp.tlt\n" + Photometry("1200", 37, 180, 1, 0),
                1200, 0, 180, 0, 0},
        IESCase{"CarriageReturnLineFeedEnds", Replace(kHemisphere, "\n", "\r\n"), 1200, 0, 90, 0, 90},
        IESCase{"CarriageReturnLineEnds", Replace(kHemisphere, "\n", "\r"), 1200, 0, 90, 0, 90},
        IESCase{"LineOfMoreThan5000Characters", OnOneLongLine(), 1200, 0, 90, 0, 90},
        IESCase{"TruncatedFileKeepsWhatItDidNotReach", kStandard.substr(0, kStandard.find("\n50 ")), 1200, 0, 0, 0, 0},
        IESCase{"EmptyFile", "", 3000, 0, 0, 0, 0}),
    Testing::CaseName{});

// Guards the long-line case: without the padding it would test nothing beyond the hemisphere file.
TEST(IESFileText, LongLineHoldsMoreThan5000Characters) { EXPECT_GT(OnOneLongLine().size(), 5000u); }

TEST_F(IESFileFolder, NameThatIsNoRegularFileLeavesTheSummaryUntouched) {
  // A folder, a missing file and an empty name are each not a readable regular file.
  for (const std::string& name : {folder_.string(), (folder_ / "missing.ies").string(), std::string()}) {
    CTavrinIESSummary summary;
    // Preset values show whether a failed read writes anything into the summary.
    summary.lumens = 1.0;
    summary.lastVerticalAngle = 90.0;
    EXPECT_FALSE(ParseIESFile(summary, CTavrinString(name.c_str()))) << name;
    EXPECT_EQ(summary.lumens, 1.0);
    EXPECT_EQ(summary.lastVerticalAngle, 90.0);

    const CTavrinIESSummary read = ReadIESSummary(CTavrinString(name.c_str()));
    // ReadIESSummary falls back to 3000 power and no hemisphere when the name can't be read.
    EXPECT_EQ(read.GetPower(), 3000.0);
    EXPECT_FALSE(read.IsHemisphere());
  }
}

TEST_F(IESFileFolder, BackslashesCountAsSeparators) {
  std::string path = Write("lamp.ies", kHemisphere);
  // The written path, with every '/' turned into '\\', must still name the same file.
  std::replace(path.begin(), path.end(), '/', '\\');
  const CTavrinIESSummary summary = ReadIESSummary(CTavrinString(path.c_str()));
  EXPECT_EQ(summary.GetPower(), 1200.0);
  EXPECT_TRUE(summary.IsHemisphere());
}

TEST_F(IESFileFolder, GermanLocaleReadsThePointAsBefore) {
  // 1200.5 is written with a point; under a German locale a locale-dependent read would stop at
  // the point.
  const std::string path = Write("lamp.ies", Replace(kHemisphere, "1 1200 1", "1 1200.5 1"));
  // A missing locale fails the test rather than letting it pass without the locale.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "the de_DE.UTF-8 locale is missing";
  const CTavrinIESSummary summary = ReadIESSummary(CTavrinString(path.c_str()));
  // The C locale is restored before the expectations, so a failing check cannot leave later tests
  // under the German locale.
  std::setlocale(LC_ALL, "C");
  EXPECT_EQ(summary.GetPower(), 1200.5);
  EXPECT_TRUE(summary.IsHemisphere());
}

// Every prefix of a valid file reads to an end, and the lumens are a start of "1200" or not yet read.
TEST(IESFileText, EveryTruncatedPrefixReadsToAnEnd) {
  // Every length from 0 to the whole file is tried; the result of ParseIESText is ignored and only
  // an end without a crash or hang is required.
  for (std::size_t length = 0; length <= kHemisphere.size(); ++length) {
    std::istringstream text(kHemisphere.substr(0, length));
    CTavrinIESSummary summary;
    ParseIESText(summary, text);
    // 3000 means the lumens were never read. 1, 12, 120 and 1200 are the lumens cut at each digit;
    // 1 also covers the cut "1 1" before the lumens are complete.
    EXPECT_TRUE(summary.lumens == 3000 || summary.lumens == 1 || summary.lumens == 12 || summary.lumens == 120 ||
                summary.lumens == 1200)
        << length;
  }
}

}  // namespace
}  // namespace Tavrin
