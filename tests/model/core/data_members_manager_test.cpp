/*
 * Tests CTavrinDataMembersManager, which exposes an object's members through indexed lookups that
 * return an address, a type code and a display name. The tests also cover its optional name, how
 * copies treat the name and the data object, and Save and Load, whose record layout depends on the
 * registry's read revision. Probe answers the lookups much as a reflected class would. Carrier
 * supplies the data object that Load creates from a stored type id. The file ends with small
 * checks of the registry's revisions, of ReleaseReference and of CTavrinColor's archive round
 * trip.
 */
#include "model/core/data_members_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "model/core/color.h"
#include "model/core/document_registry.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// A reflected object with a Color, a String and a Double member; a depth of 0 or less is corrected
// to 0.01 when the caller reports a change. Counts how often it is asked.
class Probe : public CTavrinDataMembersManager {
 public:
  // Passing true makes this a named object, as the name cases below show.
  Probe() : CTavrinDataMembersManager(true) {}

  // A special index reports the member count through SetDataMemberCount. Indices 0 to 2 fill in
  // the type code and name and return the member's address, and any other index yields null. The
  // changed flag marks a lookup made after a write.
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override {
    ++queries;
    if (changed) ++notifications;
    switch (index) {
      case kDataMemberCountIndex: SetDataMemberCount(3); return nullptr;
      case 0: *typeCode = MemberType::kColor; *memberName = u"Color"; return &color;
      case 1: *typeCode = MemberType::kFileName; *memberName = u"Texture Filename"; return &file;
      case 2:
        // Correction happens only on a change report: depth -3.0 looked up with changed set
        // becomes 0.01.
        if (changed && depth <= 0.0) depth = 0.01;
        *typeCode = MemberType::kDouble;
        *memberName = u"Depth";
        return &depth;
      default: return nullptr;
    }
  }

  CTavrinColor color;
  CTavrinString file;
  double depth = 1.0;
  int queries = 0;
  int notifications = 0;
};

// With no override, the base object reports no members, no data object and a data type id of -1.
TEST(DataMembersManager, PlainObjectHasNoMembers) {
  CTavrinDataMembersManager plain;
  EXPECT_EQ(plain.GetDataMemberCount(), 0);
  int code = 0;
  CTavrinString name;
  EXPECT_EQ(plain.GetDataMember(0, &code, &name, false), nullptr);
  EXPECT_EQ(plain.GetDataObject(), nullptr);
  EXPECT_EQ(plain.GetDataTypeId(), -1);
}

TEST(DataMembersManager, ReflectionThroughAddressAndSetters) {
  Probe probe;
  // The count of 3 comes from Probe's answer to the count index.
  EXPECT_EQ(probe.GetDataMemberCount(), 3);

  int code = 0;
  CTavrinString name;
  EXPECT_EQ(probe.GetDataMemberAddress(1, &code, &name, false), &probe.file);
  EXPECT_EQ(code, MemberType::kFileName);
  EXPECT_EQ(name, CTavrinString(u"Texture Filename"));
  // Both outputs may be null when only the address is wanted.
  EXPECT_EQ(probe.GetDataMemberAddress(0, nullptr, nullptr, false), &probe.color);  // outputs optional

  // The count index never reaches the class through the address lookup.
  const int before = probe.queries;
  // The lookup rejects the count index before it ever reaches GetDataMember.
  EXPECT_EQ(probe.GetDataMemberAddress(CTavrinDataMembersManager::kDataMemberCountIndex, &code, &name, false),
            nullptr);
  EXPECT_EQ(probe.queries, before);

  probe.SetColorDataMember(0, CTavrinColor(0.1, 0.2, 0.3, 0.4));
  EXPECT_EQ(probe.color, CTavrinColor(0.1, 0.2, 0.3, 0.4));
  probe.SetStringDataMember(1, u"/tex/wood.png");
  EXPECT_EQ(probe.file, CTavrinString(u"/tex/wood.png"));

  // A written value is checked by the class when it is told of the change.
  *static_cast<double*>(probe.GetDataMemberAddress(2, nullptr, nullptr, false)) = -3.0;
  // The notification looks the member up again with changed set, so Probe's check turns the -3.0
  // written above into 0.01.
  probe.NotifyDataMemberChanged(2);
  EXPECT_DOUBLE_EQ(probe.depth, 0.01);

  // Past the last member: nothing is written and nothing is notified beyond the failed lookup.
  const int notified = probe.notifications;
  probe.SetColorDataMember(3, CTavrinColor(1, 1, 1, 1));
  probe.SetStringDataMember(7, u"x");
  // Each setter makes one lookup with the change flag set; indices 3 and 7 return null, so nothing
  // is written.
  EXPECT_EQ(probe.notifications, notified + 2);  // the two lookups only
  EXPECT_EQ(probe.color, CTavrinColor(0.1, 0.2, 0.3, 0.4));
}

// One naming case: whether the object is built as named, the name it then reports, and the values
// Save writes.
struct NameCase {
  const char* name;
  bool withName;
  const char16_t* expectedName;
  std::vector<ArchiveValue> expectedRecord;
};

class DataMembersManagerName : public ::testing::TestWithParam<NameCase> {};

TEST_P(DataMembersManagerName, NameAndRecord) {
  const NameCase& c = GetParam();
  CTavrinDataMembersManager object(c.withName);
  object.SetName(u"Chair");
  // An unnamed object answers "error" and ignores SetName.
  EXPECT_EQ(*object.GetName(), CTavrinString(c.expectedName));
  EXPECT_EQ(object.HasName(), c.withName);
  RecordingArchive archive;
  EXPECT_TRUE(object.Save(archive));
  // A named object writes its name before the flag, while an unnamed one writes only the flag.
  EXPECT_EQ(archive.Values(), c.expectedRecord);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DataMembersManagerName,
    ::testing::Values(NameCase{"NamedObjectKeepsItsNameAndWritesIt", true, u"Chair",
                               {ArchiveValue::String(u"Chair"), ArchiveValue::Bool(false)}},
                      NameCase{"UnnamedObjectAnswersErrorIgnoresSetNameAndWritesOnlyTheFlag", false, u"error",
                               {ArchiveValue::Bool(false)}}),
    Testing::CaseName{});

// A copy takes the source's name but starts with a reference count of 0, because holders belong to
// the original.
TEST(DataMembersManager, CopiesTakeTheNameButNotTheHolders) {
  CTavrinDataMembersManager named(true);
  named.SetName(u"Lamp");
  named.AddReference();
  CTavrinDataMembersManager copy(named);
  EXPECT_EQ(*copy.GetName(), CTavrinString(u"Lamp"));
  EXPECT_EQ(copy.GetReferenceCount(), 0);

  CTavrinDataMembersManager unnamed;
  CTavrinDataMembersManager unnamedCopy(unnamed);
  EXPECT_FALSE(unnamedCopy.HasName());

  // An unnamed source leaves the target's name alone; the name is an independent copy.
  copy = unnamed;
  // Assigning an unnamed object keeps the target's existing name.
  EXPECT_EQ(*copy.GetName(), CTavrinString(u"Lamp"));
  named.SetName(u"Other");
  EXPECT_EQ(*copy.GetName(), CTavrinString(u"Lamp"));

  // Clear removes the name, so HasName turns false.
  copy.Clear();
  EXPECT_FALSE(copy.HasName());
}

// Attaches a data object when asked, as a class that wanted one would; the attached object itself
// makes none.
class Carrier : public CTavrinDataMembersManager {
 public:
  // Any type id gets a plain, unnamed manager, which has no data object of its own.
  CTavrinDataMembersManager* CreateDataObject(int) override { return new CTavrinDataMembersManager; }
};

TEST(DataMembersManager, CopyAsksTheSourceForItsDataObject) {
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10041);
  Carrier source;
  // True announces a data object with type id 7. The trailing false is that object's own record:
  // no name and no data object.
  RecordingArchive archive({ArchiveValue::Bool(true), ArchiveValue::Int(7), ArchiveValue::Bool(false)});
  ASSERT_TRUE(source.Load(archive));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
  ASSERT_NE(source.GetDataObject(), nullptr);

  // The copy keeps type id 7 and gets a fresh data object made through the source, not the
  // source's pointer.
  CTavrinDataMembersManager copy(source);
  EXPECT_EQ(copy.GetDataTypeId(), 7);
  EXPECT_NE(copy.GetDataObject(), nullptr);
  EXPECT_NE(copy.GetDataObject(), source.GetDataObject());
}

// One load case: the read revision, the object's kind, the input values, the expected result, how
// many values are consumed, and the name afterwards.
struct LoadCase {
  const char* name;
  int revision;
  bool withName;
  std::vector<ArchiveValue> input;
  bool expectedResult;
  std::size_t expectedConsumed;
  const char16_t* expectedName;
};

class DataMembersManagerLoad : public ::testing::TestWithParam<LoadCase> {};

// The revision is reset after the checks; EXPECT failures do not leave the test early, so the
// reset always runs.
TEST_P(DataMembersManagerLoad, ReadsWhatTheRevisionHolds) {
  const LoadCase& c = GetParam();
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(c.revision);
  CTavrinDataMembersManager object(c.withName);
  RecordingArchive archive(c.input);
  EXPECT_EQ(object.Load(archive), c.expectedResult);
  EXPECT_EQ(archive.ReadPosition(), c.expectedConsumed);
  EXPECT_EQ(*object.GetName(), CTavrinString(c.expectedName));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
}

// The values a named "Desk" object saves: its name, then a false flag for no data object.
const std::vector<ArchiveValue> kNamedRecord = {ArchiveValue::String(u"Desk"), ArchiveValue::Bool(false)};

// Revision 0 reads no name, while 10022 onward do. At 10026 a true flag is followed by a count of
// 2 and two strings, which are read and dropped before type id 5; all five values are consumed
// before creation fails. A missing flag fails after the name, which is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataMembersManagerLoad,
    ::testing::Values(
        LoadCase{"RevisionZeroReadsNoName", 0, true, {ArchiveValue::Bool(false)}, true, 1, u""},
        LoadCase{"NameIsReadFromItsRevision", 10022, true, kNamedRecord, true, 2, u"Desk"},
        LoadCase{"CurrentRevisionRoundTripsTheSavedRecord", 10041, true, kNamedRecord, true, 2, u"Desk"},
        LoadCase{"UnnamedObjectReadsNoName", 10041, false, {ArchiveValue::Bool(false)}, true, 1, u"error"},
        LoadCase{"AttachedDataObjectCannotBeMadeSoLoadFails",
                 10041, false, {ArchiveValue::Bool(true), ArchiveValue::Int(5)}, false, 2, u"error"},
        LoadCase{"OldRecordDropsItsStringsBeforeTheTypeId", 10026, false,
                 {ArchiveValue::Bool(true), ArchiveValue::Int(2), ArchiveValue::String(u"a"),
                  ArchiveValue::String(u"b"), ArchiveValue::Int(5)},
                 false, 5, u"error"},
        LoadCase{"MissingFlagFails", 10041, true, {ArchiveValue::String(u"Desk")}, false, 1, u"Desk"}),
    Testing::CaseName{});

// The type id is stored before creating the data object fails, so it remains readable afterwards.
TEST(DataMembersManager, LoadTakesTheDataTypeIdBeforeFailing) {
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10041);
  CTavrinDataMembersManager object;
  RecordingArchive archive({ArchiveValue::Bool(true), ArchiveValue::Int(5)});
  EXPECT_FALSE(object.Load(archive));
  EXPECT_EQ(object.GetDataTypeId(), 5);
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
}

TEST(DataMembersManager, SaveAndLoadStopAtTheFirstFailedOperation) {
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& archive) {
    CTavrinDataMembersManager object(true);
    object.SetName(u"Desk");
    return object.Save(archive);
  }));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10041);
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& archive) {
        CTavrinDataMembersManager object(true);
        return object.Load(archive);
      },
      RecordingArchive(kNamedRecord)));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
}

TEST(DocumentRegistry, RevisionsStartAtTheWriteRevisionAndZero) {
  const CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  // The write revision starts at 10041 and the read revision at 0, and each call returns the same
  // registry.
  EXPECT_EQ(registry->GetWriteRevision(), 10041);
  EXPECT_EQ(registry->GetReadRevision(), 0);
  EXPECT_EQ(registry, CTavrinDocumentRegistry::GetRegistry());
}

// Counts its live instances so that a test can see when the last reference deletes it.
class Counted : public CTavrinReferenced {
 public:
  explicit Counted(int* alive) : alive_(alive) { ++*alive_; }
  ~Counted() override { --*alive_; }

 private:
  int* alive_;
};

// ReleaseReference takes the pointer by reference. From a count of 2 the first call leaves 1 and
// the pointer unchanged; the second deletes the object and nulls the pointer.
TEST(Referenced, ReleaseReferenceDeletesWithTheLastReference) {
  int alive = 0;
  Counted* holder = new Counted(&alive);
  holder->AddReference();
  holder->AddReference();
  Counted* const original = holder;
  CTavrinReferenced::ReleaseReference(holder);
  EXPECT_EQ(holder, original);
  EXPECT_EQ(holder->GetReferenceCount(), 1);
  EXPECT_EQ(alive, 1);
  CTavrinReferenced::ReleaseReference(holder);
  EXPECT_EQ(holder, nullptr);
  EXPECT_EQ(alive, 0);
  CTavrinReferenced::ReleaseReference(holder);  // a null holder changes nothing
  EXPECT_EQ(holder, nullptr);
}

TEST(Color, SetTakesTheChannelsInOrder) {
  CTavrinColor color;
  EXPECT_EQ(color, CTavrinColor(0, 0, 0, 0));
  color.Set(0.25, 0.5, 0.75, 1.0);
  EXPECT_DOUBLE_EQ(color.r, 0.25);
  EXPECT_DOUBLE_EQ(color.g, 0.5);
  EXPECT_DOUBLE_EQ(color.b, 0.75);
  EXPECT_DOUBLE_EQ(color.a, 1.0);
  // Four doubles with no padding, which the memcmp check below relies on.
  static_assert(sizeof(CTavrinColor) == 4 * sizeof(double));
}

TEST(Color, RecordReproducesTheChannelsBitForBit) {
  // The == operator would treat -0.0 as equal to 0.0 and may not catch a lost subnormal like
  // 5e-324; comparing the bytes catches both.
  const CTavrinColor color(0.1, 1.0 / 3.0, -0.0, 5e-324);
  Testing::RecordingArchive archive;
  ASSERT_TRUE(WriteColor(archive, color));
  // Each channel is written as one Double, in order.
  EXPECT_EQ(archive.Kinds(), std::vector<int>(4, MemberType::kDouble));
  CTavrinColor read;
  ASSERT_TRUE(ReadColor(archive, read));
  EXPECT_EQ(std::memcmp(&read, &color, sizeof color), 0);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](Testing::RecordingArchive& a) { return WriteColor(a, color); }));
  // The recorded archive from the write serves as the input the read must stop within.
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](Testing::RecordingArchive& a) {
        CTavrinColor c;
        return ReadColor(a, c);
      },
      archive));
}

}  // namespace
}  // namespace Tavrin
