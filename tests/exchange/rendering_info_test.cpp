/*
 * Checks the OBJ rendering-info object through its generic member interface, its archive save and
 * load, and the writer base class. A parameter table drives GetDataMember: each case gives an
 * index and what it should yield, and the test writes through the returned address to show that it
 * reaches the same storage the typed getters read. Save and Load are compared with a
 * RecordingArchive's value list, and StopsAtFirstFailure replays each call to check that a failing
 * step ends it. The last test deletes a writer subclass through a base pointer.
 */
#include "exchange/obj_rendering_info.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "exchange/writer.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;
using Testing::StopsAtFirstFailure;

// Which typed getter the case's address should reach; kNone means the index must answer nothing.
enum class Member { kNone, kExportAsSingleObject, kScale };

struct MemberCase {
  const char* name;
  int index;
  Member member;
  int typeCode;
  const char16_t* memberName;
};

// Only indices 0 and 1 are members; 2, -1 and the index just below the count query probe both ends
// of the range, and each must answer null.
const MemberCase kMembers[] = {
    {"ExportAsSingleObjectIsBoolMemberZero", 0, Member::kExportAsSingleObject, MemberType::kBool,
     u"exportAsSingleObject"},
    {"ScaleIsDoubleMemberOne", 1, Member::kScale, MemberType::kDouble, u"scale"},
    {"NoMemberTwo", 2, Member::kNone, 0, nullptr},
    {"NoNegativeMember", -1, Member::kNone, 0, nullptr},
    {"NoMemberJustBelowTheCountQuery", CTavrinDataMembersManager::kDataMemberCountIndex - 1, Member::kNone, 0, nullptr},
};

class ObjRenderingInfoMember : public ::testing::TestWithParam<MemberCase> {};

TEST_P(ObjRenderingInfoMember, AnswersItsAddressTypeAndName) {
  const MemberCase& c = GetParam();
  CTavrinObjRenderingInfo info;
  // The sentinels -7 and "untouched" show that a miss leaves the out parameters unwritten, not
  // just that it returns null.
  int typeCode = -7;
  CTavrinString name(u"untouched");
  void* address = info.GetDataMember(c.index, &typeCode, &name, false);
  switch (c.member) {
    case Member::kNone:
      EXPECT_EQ(address, nullptr);
      EXPECT_EQ(typeCode, -7);
      EXPECT_EQ(name, CTavrinString(u"untouched"));
      return;
    case Member::kExportAsSingleObject:
      ASSERT_NE(address, nullptr);
      EXPECT_FALSE(*static_cast<bool*>(address));
      *static_cast<bool*>(address) = true;
      EXPECT_TRUE(info.GetExportAsSingleObject());
      break;
    case Member::kScale:
      ASSERT_NE(address, nullptr);
      EXPECT_EQ(*static_cast<double*>(address), 1.0);
      *static_cast<double*>(address) = 2.5;
      EXPECT_EQ(info.GetScale(), 2.5);
      break;
  }
  // Reached only by the two real members, since the kNone case returns early.
  EXPECT_EQ(typeCode, c.typeCode);
  EXPECT_EQ(name, CTavrinString(c.memberName));
}

INSTANTIATE_TEST_SUITE_P(Exchange, ObjRenderingInfoMember, ::testing::ValuesIn(kMembers),
                         Testing::CaseName{});

TEST(ObjRenderingInfo, CountsTwoMembersAndKeepsThemInGroupObj) {
  CTavrinObjRenderingInfo info;
  EXPECT_EQ(info.GetDataMemberCount(), 2);
  int typeCode = 0;
  CTavrinString name;
  // Asking at kDataMemberCountIndex itself yields no address; the count comes only from
  // GetDataMemberCount.
  EXPECT_EQ(info.GetDataMember(CTavrinDataMembersManager::kDataMemberCountIndex, &typeCode, &name, false), nullptr);
  EXPECT_EQ(info.GetSettingsGroup(), CTavrinString(u"Obj"));
  EXPECT_EQ(*info.GetName(), CTavrinString(u"error"));  // unnamed
}

TEST(ObjRenderingInfo, SavesTheBaseRecordThenItsOptions) {
  CTavrinObjRenderingInfo info;
  RecordingArchive archive;
  ASSERT_TRUE(info.Save(archive));
  // No data object, width, height, then the two options.
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Bool(false), ArchiveValue::Int(640),
                                                         ArchiveValue::Int(480), ArchiveValue::Bool(false),
                                                         ArchiveValue::Double(1.0)}));
  // The lambda builds a fresh object on every call, so no state carries from one replay to the
  // next.
  EXPECT_TRUE(StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinObjRenderingInfo().Save(a); }));
}

TEST(ObjRenderingInfo, LoadsWidthHeightAndOptionsInOrderStoppingAtTheFirstFailure) {
  const RecordingArchive record({ArchiveValue::Bool(false), ArchiveValue::Int(800), ArchiveValue::Int(600),
                                 ArchiveValue::Bool(true), ArchiveValue::Double(2.5)});
  // A copy is read here so that `record` keeps all five values for the failure replay at the end.
  RecordingArchive archive = record;
  CTavrinObjRenderingInfo info;
  ASSERT_TRUE(info.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(info.GetWidth(), 800);
  EXPECT_EQ(info.GetHeight(), 600);
  EXPECT_TRUE(info.GetExportAsSingleObject());
  EXPECT_EQ(info.GetScale(), 2.5);

  EXPECT_TRUE(StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinObjRenderingInfo().Load(a); }, record));
}

TEST(ObjRenderingInfo, RecordEndingAfterTheSizeLeavesTheOptionsAlone) {
  RecordingArchive archive({ArchiveValue::Bool(false), ArchiveValue::Int(800), ArchiveValue::Int(600)});
  CTavrinObjRenderingInfo info;
  info.SetExportAsSingleObject(true);
  info.SetScale(3.0);
  // Only three values: Load fails at the options but keeps the 800 by 600 already read, while the
  // options set before stay true and 3.0.
  EXPECT_FALSE(info.Load(archive));
  EXPECT_EQ(info.GetWidth(), 800);
  EXPECT_EQ(info.GetHeight(), 600);
  EXPECT_TRUE(info.GetExportAsSingleObject());
  EXPECT_EQ(info.GetScale(), 3.0);
}

// A concrete writer with state of its own: deleting it through the base must free that state too
// (the address sanitizer reports the mismatch or the leak otherwise).
class HoldingWriter : public CTavrinWriter {
 public:
  // Keeping each path gives the object heap storage that is freed only if deletion through the
  // base runs this class's destructor.
  bool Write(CTavrinDocument*, CTavrinString path, CTavrinTransform*, int) override {
    written.push_back(path);
    return true;
  }
  std::vector<CTavrinString> written;
};

TEST(Writer, IsDestroyedThroughTheBase) {
  std::unique_ptr<CTavrinWriter> writer = std::make_unique<HoldingWriter>();
  EXPECT_TRUE(writer->Write(nullptr, u"/out/model.obj", nullptr, 0));
  // Deletes through CTavrinWriter*; there is no assertion, so the check rests on the sanitizer.
  writer.reset();
}

}  // namespace
}  // namespace Tavrin
