/*
 * Tests CTavrinStructureDescription, a list of member type codes. Describe runs a data members
 * manager's Save into a describing archive and records the kind of each value written. Save and
 * Load write and read the codes, and SkipData reads one value per code to step past stored data.
 * RecordingArchive supplies recorded values, reports how far reading got and counts operations.
 */
#include "model/core/structure_description.h"

#include <gtest/gtest.h>

#include "model/core/document_registry.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;
namespace MT = MemberType;

// Writes an Int, a Double and a String, or fails after the Int.
class Writer : public CTavrinDataMembersManager {
 public:
  explicit Writer(bool failAfterFirst) : failAfterFirst_(failAfterFirst) {}
  bool Save(CTavrinArchiveBase& archive) override {
    // The flag is tested only after the Int is written, so a failing Writer records exactly one
    // code before Save returns false.
    if (!archive.WriteInt(1) || failAfterFirst_) return false;
    return archive.WriteDouble(2.0) && archive.WriteString(u"three");
  }

 private:
  bool failAfterFirst_;
};

TEST(StructureDescription, DescribeRecordsTheKindsWritten) {
  CTavrinDataMembersManager unnamed;
  CTavrinDataMembersManager named(true);
  Writer writer(false);
  Writer failing(true);
  // A default manager writes one Bool; one built with true writes a String before it.
  EXPECT_EQ(CTavrinStructureDescription::Describe(&unnamed).GetCodes(), (std::vector<int>{MT::kBool}));
  EXPECT_EQ(CTavrinStructureDescription::Describe(&named).GetCodes(), (std::vector<int>{MT::kString, MT::kBool}));
  EXPECT_EQ(CTavrinStructureDescription::Describe(&writer).GetCodes(),
            (std::vector<int>{MT::kInt, MT::kDouble, MT::kString}));
  // A failing Save keeps what it recorded until then.
  EXPECT_EQ(CTavrinStructureDescription::Describe(&failing).GetCodes(), (std::vector<int>{MT::kInt}));
  // A null manager gives an empty description.
  EXPECT_TRUE(CTavrinStructureDescription::Describe(nullptr).GetCodes().empty());
}

TEST(StructureDescription, DescribingArchiveReadsNothing) {
  CTavrinStructureDescription description;
  CTavrinStructureDescripingArchive archive(&description);
  int i = 7;
  bool b = true;
  double d = 1.5;
  CTavrinString s(u"kept");
  // The describing archive only records writes: each read succeeds without changing its argument
  // and adds no code.
  EXPECT_TRUE(archive.ReadInt(i) && archive.ReadBool(b) && archive.ReadDouble(d) && archive.ReadString(s));
  EXPECT_EQ(i, 7);
  EXPECT_TRUE(b);
  EXPECT_EQ(d, 1.5);
  EXPECT_EQ(s, CTavrinString(u"kept"));
  EXPECT_TRUE(description.GetCodes().empty());
}

TEST(StructureDescription, SaveWritesTheCountAndCodesAndLoadAppends) {
  CTavrinStructureDescription description;
  description.AddCode(MT::kString);
  description.AddCode(MT::kDouble);
  RecordingArchive archive;
  ASSERT_TRUE(description.Save(archive));
  // Save writes a Bool false, then the number of codes, then each code as an Int, in order.
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Bool(false), ArchiveValue::Int(2),
                                                         ArchiveValue::Int(MT::kString),
                                                         ArchiveValue::Int(MT::kDouble)}));

  CTavrinStructureDescription loaded;
  ASSERT_TRUE(loaded.Load(archive));
  archive.Rewind();
  // Load appends to existing codes, so loading the rewound archive a second time leaves four
  // codes, not two.
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_EQ(loaded.GetCodes(), (std::vector<int>{MT::kString, MT::kDouble, MT::kString, MT::kDouble}));

  // A copy carries the codes.
  CTavrinStructureDescription copy(description);
  EXPECT_EQ(copy.GetCodes(), description.GetCodes());
}

TEST(StructureDescription, SaveAndLoadStopAtTheFirstFailedOperation) {
  auto describeThree = [] {
    CTavrinStructureDescription description;
    description.AddCode(MT::kInt);
    description.AddCode(MT::kBool);
    description.AddCode(MT::kString);
    return description;
  };
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& archive) { return describeThree().Save(archive); }));
  RecordingArchive saved;
  describeThree().Save(saved);
  // Load is checked against the values a successful Save produced, so every read it makes has
  // matching recorded data.
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& archive) { return CTavrinStructureDescription().Load(archive); }, saved));
}

// expectedConsumed is the archive's read position afterwards, and expectedOperations counts every
// archive call, failed ones included.
struct SkipCase {
  const char* name;
  std::vector<int> codes;
  std::vector<ArchiveValue> data;
  bool expectedResult;
  std::size_t expectedConsumed;
  int expectedOperations;
};

class StructureDescriptionSkip : public ::testing::TestWithParam<SkipCase> {};

TEST_P(StructureDescriptionSkip, ReadsOneValuePerCode) {
  const SkipCase& c = GetParam();
  CTavrinStructureDescription description;
  for (int code : c.codes) description.AddCode(code);
  RecordingArchive archive(c.data);
  EXPECT_EQ(description.SkipData(archive), c.expectedResult);
  EXPECT_EQ(archive.ReadPosition(), c.expectedConsumed);
  EXPECT_EQ(archive.Operations(), c.expectedOperations);
}

// Skipping stops at the first code it cannot handle or the first failed read. A color code returns
// false before any read; code 0x7 after an Int stops after that one read. In the last case the
// second Int read meets a Bool: it fails, the position stays at 1, but two operations are counted.
// Data beyond the codes, such as the trailing Int(9), stays unread.
INSTANTIATE_TEST_SUITE_P(
    Cases, StructureDescriptionSkip,
    ::testing::Values(
        SkipCase{"StringThenDoubleAreBothSkipped", {MT::kString, MT::kDouble},
                 {ArchiveValue::String(u"x"), ArchiveValue::Double(2.5), ArchiveValue::Int(9)}, true, 2, 2},
        SkipCase{"EveryValueKindIsSkipped", {MT::kInt, MT::kBool, MT::kDouble, MT::kString},
                 {ArchiveValue::Int(1), ArchiveValue::Bool(true), ArchiveValue::Double(1), ArchiveValue::String(u"")},
                 true, 4, 4},
        SkipCase{"ColorCodeFailsBeforeReading", {MT::kColor}, {ArchiveValue::Int(1)}, false, 0, 0},
        SkipCase{"UnknownCodeAfterAValueStopsThere", {MT::kInt, 0x7}, {ArchiveValue::Int(1)}, false, 1, 1},
        SkipCase{"EmptyDescriptionReadsNothing", {}, {ArchiveValue::Int(1)}, true, 0, 0},
        SkipCase{"FailedReadFails", {MT::kInt, MT::kInt}, {ArchiveValue::Int(1), ArchiveValue::Bool(false)},
                 false, 1, 2}),
    Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
