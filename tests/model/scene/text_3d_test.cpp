/*
 * Tests the 3D text model: a text node whose string is rebuilt from the character nodes in its
 * subtree that name it as owner, the info entity that holds its font, depth and justification, the
 * archive records of font, info, text and character (older revisions included), and subtree copies
 * of texts and characters. TextScene builds a text in a fresh document and hangs characters or
 * groups below it; the parameterised rebuild cases run their builders against it. Record tests
 * save into a RecordingArchive and then load back from that same archive, checking with AllRead
 * that every value was consumed. Load reads the registry-wide read revision, so the tests for
 * older records set it before loading.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/char_3d.h"
#include "model/scene/font.h"
#include "model/scene/string_3d.h"
#include "model/scene/string_3d_info.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::DocumentIsConsistent;
using Testing::RecordingArchive;

// A text in its own document, with builders for its characters.
struct TextScene {
  // Default member initialisers run in declaration order, so the document exists before the text
  // is created in it.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinString3D* text = CTavrinString3D::Create(document);

  // A character of `owner` (default: the text) placed below `parent` (default: the text).
  CTavrinChar3D* Add(char16_t character, int position, CTavrinSceneNode* parent = nullptr,
                     CTavrinString3D* owner = nullptr) {
    CTavrinChar3D* node = CTavrinChar3D::Create(document);
    node->SetCharacter(character);
    node->SetPositionNumber(position);
    // The owner is stored as an ID, not a pointer. Later checks compare these IDs after copies.
    node->SetOwnerID((owner ? owner : text)->GetID());
    node->SetParent(parent ? parent : text);
    return node;
  }
  // An extra transform node lets a character be placed one level deeper than the text's direct
  // children.
  CTavrinTransformNode* Group(CTavrinSceneNode* parent = nullptr) {
    CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
    group->SetParent(parent ? parent : text);
    return group;
  }
};

// `build` fills a fresh TextScene; `expected` is what RebuildText and GetText must both answer
// afterwards.
struct RebuildCase {
  const char* name;
  std::function<void(TextScene&)> build;
  std::u16string expected;
};

const RebuildCase kRebuildCases[] = {
    {"NoCharactersGiveAnEmptyText", [](TextScene&) {}, u""},
    {"PositionsOrderTheCharacters",
     [](TextScene& s) {
       s.Add(u'c', 3);
       s.Add(u'a', 1);
       s.Add(u'b', 2);
     },
     u"abc"},
    {"TheCharacterFoundLaterKeepsAPosition",
     [](TextScene& s) {
       // 'x' and 'y' both claim position 1; 'y' comes later in the subtree walk and replaces 'x',
       // so the text is "yz".
       s.Add(u'x', 1);
       s.Add(u'y', 1);
       s.Add(u'z', 2);
     },
     u"yz"},
    // The subtree's order: all children first, then the descendants below them.
    {"ADeeperCharacterComesLaterThanTheChildren",
     [](TextScene& s) {
       // 'n' is a grandchild below a group, while 'd' and 'e' are direct children at 1 and 2. The
       // children are visited first, so 'n' arrives last and overwrites 'd' at position 1, giving
       // "ne".
       s.Add(u'n', 1, s.Group());
       s.Add(u'd', 1);
       s.Add(u'e', 2);
     },
     u"ne"},
    {"GapsInTheNumberingLeaveNoTrace",
     [](TextScene& s) {
       // Only the relative order of positions matters: -3 sorts before 40, giving "ab" with no
       // filler for the gap.
       s.Add(u'b', 40);
       s.Add(u'a', -3);
     },
     u"ab"},
    {"HiddenCharactersAreLeftOut",
     [](TextScene& s) {
       s.Add(u'a', 1);
       // A hidden character is skipped, so only "a" remains.
       s.Add(u'b', 2)->SetHidden(true);
     },
     u"a"},
    {"SuppressedCharactersCount",
     [](TextScene& s) {
       s.Add(u'a', 1);
       // A suppressed character is still read, unlike a hidden one.
       s.Add(u'b', 2)->SetSuppressed(true);
     },
     u"ab"},
    {"CharactersOfAnotherTextAreLeftOut",
     [](TextScene& s) {
       // The second text is a child of the first. 'o' sits below it and 'p' sits directly below
       // the first text, but both name the second text as owner, so the owner check drops both and
       // the result is "a".
       CTavrinString3D* other = CTavrinString3D::Create(s.document);
       other->SetParent(s.text);
       s.Add(u'a', 1);
       s.Add(u'o', 2, other, other);
       s.Add(u'p', 3, nullptr, other);
     },
     u"a"},
};

class TextRebuild : public ::testing::TestWithParam<RebuildCase> {};

// Checking GetText after RebuildText shows that the rebuild also stores the string it answers.
TEST_P(TextRebuild, ReadsTheVisibleCharactersOfTheTextInPositionOrder) {
  TextScene scene;
  GetParam().build(scene);
  EXPECT_EQ(scene.text->RebuildText(), CTavrinString(GetParam().expected));
  EXPECT_EQ(scene.text->GetText(), CTavrinString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(, TextRebuild, ::testing::ValuesIn(kRebuildCases),
                         Testing::CaseName{});

// A text is an assembly. The first instance of each of the three types takes its type's label with
// the suffix "~1" as its name.
TEST(Text3D, CreatesAnAssemblyNamedAfterItsType) {
  TextScene scene;
  EXPECT_EQ(scene.text->GetKind(), CTavrinSceneNode::kAssembly);
  EXPECT_EQ(scene.text->GetName()->ToUtf8(), "3DString~1");
  EXPECT_EQ(CTavrinChar3D::Create(scene.document)->GetName()->ToUtf8(), "3DChar~1");
  EXPECT_EQ(CTavrinString3DInfo::Create(scene.document)->GetName()->ToUtf8(), "String3DInfo~1");
}

TEST(Text3D, TheStringMemberKeepsAWrittenTextUntilItIsReadAgain) {
  TextScene scene;
  scene.Add(u'a', 1);
  scene.Add(u'b', 2);
  // The text has five data members; index 1 is the string.
  EXPECT_EQ(scene.text->GetDataMemberCount(), 5);
  // Writing the string member changes the stored text but leaves the character nodes alone.
  scene.text->SetStringDataMember(1, CTavrinString(u"xyz"));
  EXPECT_EQ(scene.text->GetText(), CTavrinString(u"xyz"));
  EXPECT_EQ(scene.text->GetChildren().size(), 2u);  // the characters were not touched

  int type = 0;
  CTavrinString name;
  // Reading member 1 rebuilds from the characters, so the written "xyz" is replaced by "ab".
  auto* text = static_cast<CTavrinString*>(scene.text->GetDataMember(1, &type, &name, false));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(type, MemberType::kString);
  EXPECT_EQ(name, CTavrinString(u"String"));
  EXPECT_EQ(*text, CTavrinString(u"ab"));
}

TEST(Text3D, OffersTheMembersOfItsInfo) {
  TextScene scene;
  // Without an info, indices 2 to 5 have no address.
  for (int index : {2, 3, 4, 5}) EXPECT_EQ(scene.text->GetDataMemberAddress(index, nullptr, nullptr, false), nullptr);
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  scene.text->SetInfo(info);
  // The font's address must be the info's own font field; depth and justification are checked only
  // by type and name.
  const struct {
    int index;
    int type;
    const char16_t* name;
    const void* address;
  } members[] = {{2, MemberType::kFont, u"Font", &info->GetFont()},
                 {3, MemberType::kDouble, u"Depth", nullptr},
                 {4, MemberType::kBool, u"Left Justified", nullptr}};
  for (const auto& member : members) {
    int type = 0;
    CTavrinString name;
    void* address = scene.text->GetDataMemberAddress(member.index, &type, &name, false);
    ASSERT_NE(address, nullptr) << member.index;
    EXPECT_EQ(type, member.type);
    EXPECT_EQ(name, CTavrinString(member.name));
    if (member.address) {
      EXPECT_EQ(address, member.address);
    }
  }
  // Index 5 stays null even with an info, so valid indices stop below the member count of 5.
  EXPECT_EQ(scene.text->GetDataMemberAddress(5, nullptr, nullptr, false), nullptr);

  // A depth written through the text's member is corrected like the info's own.
  *static_cast<double*>(scene.text->GetDataMemberAddress(3, nullptr, nullptr, false)) = -1.0;
  scene.text->NotifyDataMemberChanged(3);
  EXPECT_EQ(info->GetDepth(), CTavrinString3DInfo::kSmallestDepth);
  // The info itself exposes 3 members and has nothing at index 3, so its numbering is not the
  // text's.
  EXPECT_EQ(info->GetDataMemberCount(), 3);
  EXPECT_EQ(info->GetDataMemberAddress(3, nullptr, nullptr, false), nullptr);
}

// The default depth is 0.2. Zero and negatives become 0.01, but a positive value is kept however
// tiny (1e-300), so the check is on the sign, not the size.
TEST(Text3D, DepthIsNeverZeroOrNegative) {
  TextScene scene;
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  EXPECT_EQ(info->GetDepth(), 0.2);
  for (auto [given, kept] : {std::pair{0.0, 0.01}, {-2.0, 0.01}, {0.5, 0.5}, {1e-300, 1e-300}}) {
    info->SetDepth(given);
    EXPECT_EQ(info->GetDepth(), kept) << given;
  }
}

TEST(Text3D, CharactersAreNamedAfterTheirText) {
  TextScene scene;
  CTavrinChar3D* character = CTavrinChar3D::Create(scene.document);
  // A single letter becomes "Letter '<c>'", including a non-ASCII one. Tab, newline, carriage
  // return and space get fixed words. Longer or empty text is used as the name unchanged.
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"A", u"Letter 'A'"}, {u"\t", u"Tap"},    {u"\n", u"New Line"}, {u"\r", u"New Line"},
      {u" ", u"Space"},      {u"ab", u"ab"},     {u"", u""},           {u"\u00e9", u"Letter '\u00e9'"},
  };
  for (const auto& [text, name] : cases) {
    CTavrinChar3D::UpdateNodeName(character, CTavrinString(text));
    EXPECT_EQ(*character->GetName(), CTavrinString(name)) << CTavrinString(text).ToUtf8();
  }
}

TEST(Text3D, ACharacterCopiesItsCharacterAndMatrixFromAnotherCharacterOnly) {
  TextScene scene;
  CTavrinChar3D* source = scene.Add(u'Q', 7);
  source->SetCharacterMatrix(CTavrinMatrix::Translation(1, 2, 3));
  CTavrinChar3D* target = scene.Add(u'a', 2);
  CTavrinString3D* other = CTavrinString3D::Create(scene.document);
  target->SetOwnerID(other->GetID());
  // From another character, CopyFrom takes the character (so the name follows) and the matrix, but
  // keeps the target's own position and owner.
  target->CopyFrom(source);
  EXPECT_EQ(target->GetCharacter(), u'Q');
  EXPECT_EQ(*target->GetName(), CTavrinString(u"Letter 'Q'"));
  EXPECT_EQ(target->GetCharacterMatrix()(0, 3), 1.0);
  EXPECT_EQ(target->GetPositionNumber(), 2);
  EXPECT_EQ(target->GetOwnerID(), other->GetID());

  CTavrin3DObject* plain = CTavrin3DObject::Create(scene.document);
  // From a plain 3D object the character stays 'Q', but the name is still taken from the source
  // object.
  target->CopyFrom(plain);
  EXPECT_EQ(target->GetCharacter(), u'Q');
  EXPECT_EQ(*target->GetName(), *plain->GetName());
}

// ---- The shared info and the default document as a library.

TEST(Text3DInfo, ALibraryInfoGivenToATextBecomesACopyInTheTextsDocument) {
  // The registry's default document serves as a library here.
  CTavrinDocument* library = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinString3DInfo* shared = CTavrinString3DInfo::Create(library);
  shared->SetName(u"Heading");
  shared->SetDepth(0.5);
  CTavrinFont font;
  font.text1 = u"Serif";
  font.size = 3.0;
  shared->SetFont(font);
  shared->SetLeftJustified(true);

  TextScene scene;
  // An info from another document is not shared. The text gets a copy in its own document, and the
  // library info gains no user.
  scene.text->SetInfo(shared);
  CTavrinString3DInfo* copy = scene.text->GetInfo();
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, shared);
  EXPECT_EQ(copy->GetID().GetDocument(), scene.document);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Heading"));
  EXPECT_EQ(copy->GetFont(), font);
  EXPECT_EQ(copy->GetDepth(), 0.5);
  EXPECT_TRUE(copy->IsLeftJustified());
  EXPECT_EQ(copy->GetUsers(), (CTavrinIDSet{scene.text->GetID()}));
  EXPECT_TRUE(shared->GetUsers().empty());
  EXPECT_TRUE(DocumentIsConsistent(scene.document));

  // A text of the library itself uses the library's info.
  CTavrinString3D* libraryText = CTavrinString3D::Create(library);
  libraryText->SetInfo(shared);
  EXPECT_EQ(libraryText->GetInfo(), shared);
  EXPECT_EQ(shared->GetUsers(), (CTavrinIDSet{libraryText->GetID()}));

  // Changing the info leaves the old one's users; null leaves the text without one.
  CTavrinString3DInfo* local = CTavrinString3DInfo::Create(scene.document);
  // Replacing the info removes the text from the old info's users and adds it to the new one.
  scene.text->SetInfo(local);
  EXPECT_TRUE(copy->GetUsers().empty());
  EXPECT_EQ(local->GetUsers().size(), 1u);
  scene.text->SetInfo(nullptr);
  // Clearing the info leaves an ID whose index is 0.
  EXPECT_EQ(scene.text->GetInfoID().GetIndex(), 0u);
  EXPECT_TRUE(local->GetUsers().empty());
  EXPECT_TRUE(DocumentIsConsistent(scene.document));
}

TEST(Text3DInfo, ATextIsAVisibleHolderOfItsInfo) {
  TextScene scene;
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  scene.text->SetInfo(info);
  // A text holding an info counts as one visible holder; clearing the info brings the count back
  // to 0.
  EXPECT_EQ(info->GetVisibleHolderCount(), 1u);
  scene.text->SetInfo(nullptr);
  EXPECT_EQ(info->GetVisibleHolderCount(), 0u);
}

// ---- Records.

TEST(Text3DRecords, AFontRoundTripsAndStopsAtTheFirstFailure) {
  Testing::CurrentReadRevision revision;
  CTavrinFont font;
  font.text1 = u"Sans";
  font.size = 2.5;
  font.text2 = u"b";
  font.text3 = u"c";
  font.text4 = u"d";
  font.text5 = u"e";
  // Only flags 1 and 3 are set, so each flag must round-trip to its own place.
  font.flag1 = font.flag3 = true;
  RecordingArchive archive;
  ASSERT_TRUE(font.Save(archive));
  CTavrinFont loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded, font);
  // StopsAtFirstFailure checks Save and Load against archives that fail partway; Load is given the
  // saved archive to read from.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return font.Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinFont().Load(a); }, archive));
}

// `record` is read under `revision`; `valuesRead` is how many values Load must consume and `size`
// the size it must produce.
struct OldFontCase {
  const char* name;
  int revision;
  std::vector<ArchiveValue> record;
  double size;
  std::size_t valuesRead;
};

// The old size is stored in twelfths: 24 / 12 = 2.0 and 36 / 12 = 3.0. At 10009 four strings and
// three bools follow the size (9 values in all); at 10007 only face and size exist (2 values). -12
// is read as unsigned 4294967284 and then divided by 12.
const OldFontCase kOldFontCases[] = {
    {"SizeInTwelfthsWithTexts", 10009,
     {ArchiveValue::String(u"Sans"), ArchiveValue::Int(24), ArchiveValue::String(u""), ArchiveValue::String(u""),
      ArchiveValue::String(u""), ArchiveValue::String(u""), ArchiveValue::Bool(true), ArchiveValue::Bool(false),
      ArchiveValue::Bool(false)},
     2.0, 9},
    {"SizeInTwelfthsWithoutTexts", 10007, {ArchiveValue::String(u"Sans"), ArchiveValue::Int(36)}, 3.0, 2},
    {"TwelfthsAreUnsigned", 10007, {ArchiveValue::String(u"Sans"), ArchiveValue::Int(-12)}, 4294967284.0 / 12.0, 2},
};

class OldFontRecords : public ::testing::TestWithParam<OldFontCase> {};

TEST_P(OldFontRecords, ReadTheSizeAndTextsOfTheirRevision) {
  const OldFontCase& c = GetParam();
  // The revision must be set before Load, because Load decides the record layout from it.
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(c.revision);
  RecordingArchive archive(c.record);
  CTavrinFont font;
  ASSERT_TRUE(font.Load(archive));
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
  EXPECT_EQ(font.text1, CTavrinString(u"Sans"));
  EXPECT_DOUBLE_EQ(font.size, c.size);
  EXPECT_EQ(archive.ReadPosition(), c.valuesRead);
  EXPECT_TRUE(font.text2.Wide().empty());
}

INSTANTIATE_TEST_SUITE_P(, OldFontRecords, ::testing::ValuesIn(kOldFontCases),
                         Testing::CaseName{});

TEST(Text3DRecords, AnInfoRecordsItsSettingsAndUsers) {
  Testing::CurrentReadRevision revision;
  TextScene scene;
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  info->SetDepth(0.7);
  info->SetFirstValue(4.0);
  info->SetLeftJustified(true);
  scene.text->SetInfo(info);
  CTavrinString3D::Create(scene.document)->SetInfo(info);
  RecordingArchive archive;
  ASSERT_TRUE(info->Save(archive));
  // No entity part: the font (9 values), three settings, the count and two handles.
  EXPECT_EQ(archive.Values().size(), 9u + 3u + 1u + 6u);
  // Index 12 is the user count, right after the 9 font values and 3 settings; two texts use the
  // info. The 6 remaining values for two users mean 3 values per handle.
  EXPECT_EQ(archive.Values()[12], ArchiveValue::Int(2));

  CTavrinString3DInfo* loaded = CTavrinString3DInfo::Create(scene.document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetDepth(), 0.7);
  EXPECT_EQ(loaded->GetFirstValue(), 4.0);
  EXPECT_TRUE(loaded->IsLeftJustified());
  EXPECT_EQ(loaded->GetUsers().size(), 2u);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return info->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&](RecordingArchive& a) { return CTavrinString3DInfo::Create(scene.document)->Load(a); }, archive));

  // A negative user count can only come from a damaged record.
  std::vector<ArchiveValue> damaged = archive.Values();
  // Only the user count is changed, so the refusal comes from the negative count alone.
  damaged[12] = ArchiveValue::Int(-1);
  RecordingArchive damagedArchive(damaged);
  EXPECT_FALSE(CTavrinString3DInfo::Create(scene.document)->Load(damagedArchive));

  // Before revision 10015 the record ends after the settings.
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10014);
  // Only the first 12 values are kept: the font and settings, with no count or handles.
  RecordingArchive old(std::vector<ArchiveValue>(archive.Values().begin(), archive.Values().begin() + 12));
  CTavrinString3DInfo* fromOld = CTavrinString3DInfo::Create(scene.document);
  EXPECT_TRUE(fromOld->Load(old));
  EXPECT_TRUE(fromOld->GetUsers().empty());
}

TEST(Text3DRecords, ATextRecordsItsValueAndInfo) {
  Testing::CurrentReadRevision revision;
  TextScene scene;
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  scene.text->SetInfo(info);
  scene.text->SetValue(42);
  RecordingArchive archive;
  ASSERT_TRUE(scene.text->Save(archive));
  const std::size_t size = archive.Values().size();
  // The value sits fourth from the end, so three values follow it.
  EXPECT_EQ(archive.Values()[size - 4], ArchiveValue::Int(42));

  CTavrinString3D* loaded = CTavrinString3D::Create(scene.document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetValue(), 42);
  // Only the ID indexes are compared, since the loaded handle is checked by index.
  EXPECT_EQ(loaded->GetInfoID().GetIndex(), info->GetID().GetIndex());
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return scene.text->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&](RecordingArchive& a) { return CTavrinString3D::Create(scene.document)->Load(a); }, archive));
}

// A text record as revision 10006 or 10008 wrote it: the scene-node record of that time, then the
// settings.
std::vector<ArchiveValue> OldTextRecord(int revision) {
  // Saving a default ID into a scratch archive gives the values of an unset handle. They are
  // reused for the own handle, parent and transform.
  RecordingArchive unset;
  CTavrinID().Save(unset);
  std::vector<ArchiveValue> values = {ArchiveValue::Bool(false), ArchiveValue::Bool(false)};  // flags
  auto append = [&values](const std::vector<ArchiveValue>& more) { values.insert(values.end(), more.begin(), more.end()); };
  append(unset.Values());                                                      // own handle
  append({ArchiveValue::Bool(false), ArchiveValue::String(u"Old text")});      // hidden, name
  append(unset.Values());                                                      // parent
  append(unset.Values());                                                      // transform
  append({ArchiveValue::Int(0), ArchiveValue::Int(CTavrinSceneNode::kAssembly)});  // children, kind
  // i % 5 == 0 holds at 0, 5, 10 and 15, the diagonal of a 4x4 matrix, so this writes the
  // identity.
  for (int i = 0; i < 16; ++i) append({ArchiveValue::Double(i % 5 == 0 ? 1.0 : 0.0)});  // matrix
  // Size 12 in twelfths reads as 1.0, the font size checked after loading.
  append({ArchiveValue::String(u"Mono"), ArchiveValue::Int(12)});  // font face and size
  // Revision 10008 adds four more font strings and three font flags.
  if (revision >= 10008) {
    append({ArchiveValue::String(u""), ArchiveValue::String(u""), ArchiveValue::String(u""), ArchiveValue::String(u""),
            ArchiveValue::Bool(false), ArchiveValue::Bool(false), ArchiveValue::Bool(false)});
  }
  // A depth of -1 goes through SetDepth on load and comes out as 0.01.
  append({ArchiveValue::Double(2.0), ArchiveValue::Double(-1.0), ArchiveValue::Int(9)});  // first value, depth, value
  if (revision >= 10007) append({ArchiveValue::Bool(true)});
  return values;
}

TEST(Text3DRecords, AnOldTextRecordMovesItsSettingsIntoTheTextsInfo) {
  TextScene scene;
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(scene.document);
  CTavrinString3D* text = CTavrinString3D::Create(scene.document);
  // The info is set before loading, so the old settings have somewhere to go.
  text->SetInfo(info);
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10008);
  RecordingArchive archive(OldTextRecord(10008));
  ASSERT_TRUE(text->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(text->GetValue(), 9);
  EXPECT_EQ(info->GetFont().text1, CTavrinString(u"Mono"));
  EXPECT_EQ(info->GetFont().size, 1.0);
  EXPECT_EQ(info->GetFirstValue(), 2.0);
  EXPECT_EQ(info->GetDepth(), 0.01);  // through SetDepth
  EXPECT_TRUE(info->IsLeftJustified());

  // Without an info the settings are read and dropped; before 10007 there is no justification.
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(10006);
  RecordingArchive older(OldTextRecord(10006));
  EXPECT_TRUE(CTavrinString3D::Create(scene.document)->Load(older));
  EXPECT_TRUE(older.AllRead());
  CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0);
}

TEST(Text3DRecords, ACharacterRecordsItsCharacterPositionOwnerAndMatrix) {
  Testing::CurrentReadRevision revision;
  TextScene scene;
  CTavrinChar3D* character = scene.Add(u'W', 5);
  character->SetCharacterMatrix(CTavrinMatrix::Translation(4, 5, 6));
  character->SetFlag(true);
  RecordingArchive archive;
  ASSERT_TRUE(character->Save(archive));
  // 16 + 3 + 1 + 1 = 21, so the character string is the 21st value from the end.
  const std::size_t text = archive.Values().size() - 16 - 3 - 1 - 1;
  EXPECT_EQ(archive.Values()[text], ArchiveValue::String(u"W"));

  CTavrinChar3D* loaded = CTavrinChar3D::Create(scene.document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetCharacter(), u'W');
  EXPECT_EQ(loaded->GetPositionNumber(), 5);
  EXPECT_EQ(loaded->GetOwnerID().GetIndex(), scene.text->GetID().GetIndex());
  EXPECT_EQ(loaded->GetCharacterMatrix()(2, 3), 6.0);
  EXPECT_FALSE(loaded->GetFlag());  // not part of the record
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return character->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&](RecordingArchive& a) { return CTavrinChar3D::Create(scene.document)->Load(a); }, archive));

  // Both an empty string and a single NUL character are refused when loading the character.
  for (const std::u16string& refused : {std::u16string(), std::u16string(1, u'\0')}) {
    std::vector<ArchiveValue> values = archive.Values();
    values[text] = ArchiveValue::String(refused);
    RecordingArchive damaged(values);
    EXPECT_FALSE(CTavrinChar3D::Create(scene.document)->Load(damaged)) << refused.size();
  }

}

// ---- Copies.

// The text "ab" of a source document: a directly below the text, b below a group of it.
struct CopiedText {
  TextScene source;
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  // Created before the constructor body runs, so it exists when it is given to the text.
  CTavrinString3DInfo* info = CTavrinString3DInfo::Create(source.document);

  CopiedText() {
    source.text->SetInfo(info);
    source.Add(u'a', 1);
    // 'b' is below a group, so the copy must also carry a character one level down.
    source.Add(u'b', 2, source.Group());
  }
};

// Filters CollectSubtree by dynamic_cast. The node itself is not included, and the order is
// children first, then deeper levels.
std::vector<CTavrinChar3D*> CharactersBelow(CTavrinSceneNode* node) {
  std::vector<CTavrinChar3D*> characters;
  for (CTavrinSceneNode* descendant : node->CollectSubtree()) {
    if (auto* character = dynamic_cast<CTavrinChar3D*>(descendant)) characters.push_back(character);
  }
  return characters;
}

TEST(Text3DCopies, ACopiedTextOwnsItsCopiedCharactersAndRebuildsTheSameText) {
  CopiedText scene;
  auto* copy = dynamic_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetID().GetDocument(), scene.target);
  const std::vector<CTavrinChar3D*> characters = CharactersBelow(copy);
  ASSERT_EQ(characters.size(), 2u);
  // Every copied character's owner is rewritten to the copied text.
  for (CTavrinChar3D* character : characters) EXPECT_EQ(character->GetOwnerID(), copy->GetID());
  EXPECT_EQ(copy->RebuildText(), CTavrinString(u"ab"));
  EXPECT_EQ(scene.source.text->RebuildText(), CTavrinString(u"ab"));
  // Copying leaves the source characters naming the source text.
  for (CTavrinChar3D* character : CharactersBelow(scene.source.text)) {
    EXPECT_EQ(character->GetOwnerID(), scene.source.text->GetID());
  }
  // A second copy into the same document owns its own characters.
  auto* second = static_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  for (CTavrinChar3D* character : CharactersBelow(second)) EXPECT_EQ(character->GetOwnerID(), second->GetID());
  EXPECT_EQ(copy->RebuildText(), CTavrinString(u"ab"));
}

TEST(Text3DCopies, ACharacterCopiedAloneNamesTheCopyOfItsTextInTheTargetOnly) {
  CopiedText scene;
  CTavrinChar3D* loose = CharactersBelow(scene.source.text).front();
  auto* before = static_cast<CTavrinChar3D*>(loose->CloneTree(scene.target, nullptr));
  ASSERT_NE(before, nullptr);
  // With no copy of the text in the target yet, the lone character keeps the source text's ID.
  EXPECT_EQ(before->GetOwnerID(), scene.source.text->GetID());  // no copy of the text there yet
  EXPECT_EQ(*before->GetName(), *loose->GetName());

  auto* textCopy = static_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  auto* after = static_cast<CTavrinChar3D*>(loose->CloneTree(scene.target, nullptr));
  // Once the text has a copy in the target, a new clone of the character names that copy. A clone
  // into any other document still names the source text.
  EXPECT_EQ(after->GetOwnerID(), textCopy->GetID());
  auto* elsewhere = static_cast<CTavrinChar3D*>(loose->CloneTree(CTavrinDocument::CreateDocument(true), nullptr));
  EXPECT_EQ(elsewhere->GetOwnerID(), scene.source.text->GetID());

  // A character of the text placed outside the text's subtree is not copied with it.
  CTavrinTransformNode* root = CTavrinTransformNode::Create(scene.source.document);
  scene.source.text->SetParent(root);
  // 'c' is owned by the text but placed below the root, outside the text's subtree.
  CTavrinChar3D* outside = scene.source.Add(u'c', 3, root);
  CTavrinSceneNode* rootCopy = root->CloneTree(scene.target, nullptr);
  ASSERT_NE(rootCopy, nullptr);
  for (CTavrinChar3D* character : CharactersBelow(rootCopy)) {
    if (character->GetCharacter() == u'c') {
      // The copy of 'c' keeps the same owner ID as the source 'c'; the other copied characters
      // name something other than the source text.
      EXPECT_EQ(character->GetOwnerID(), outside->GetOwnerID());
    } else {
      EXPECT_NE(character->GetOwnerID(), scene.source.text->GetID());
    }
  }
}

TEST(Text3DCopies, RemappingGivesCopiedTextsOneCopyOfTheirInfoPerDocument) {
  CopiedText scene;
  auto* first = static_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  // CloneTree alone leaves the copy pointing at the source info.
  EXPECT_EQ(first->GetInfo(), scene.info);  // shared until remapped
  constexpr unsigned kMask = EntityType::kTransform | EntityType::kString3DInfo;
  // With the info bit, the copy gets an info in the target used only by itself, while the source
  // info keeps only the source text.
  ASSERT_TRUE(first->RemapTree(scene.target, kMask));
  CTavrinString3DInfo* infoCopy = first->GetInfo();
  ASSERT_NE(infoCopy, nullptr);
  EXPECT_EQ(infoCopy->GetID().GetDocument(), scene.target);
  EXPECT_EQ(infoCopy->GetUsers(), (CTavrinIDSet{first->GetID()}));
  EXPECT_EQ(scene.info->GetUsers(), (CTavrinIDSet{scene.source.text->GetID()}));

  auto* second = static_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  ASSERT_TRUE(second->RemapTree(scene.target, kMask));
  // A second remap into the same document reuses that info copy, which then has two users.
  EXPECT_EQ(second->GetInfo(), infoCopy);
  EXPECT_EQ(infoCopy->GetUsers().size(), 2u);

  // Without the info bit the info stays shared.
  auto* third = static_cast<CTavrinString3D*>(scene.source.text->CloneTree(scene.target, nullptr));
  ASSERT_TRUE(third->RemapTree(scene.target, EntityType::kTransform));
  EXPECT_EQ(third->GetInfo(), scene.info);
  third->SetInfo(infoCopy);
  EXPECT_TRUE(DocumentIsConsistent(scene.source.document));
  EXPECT_TRUE(DocumentIsConsistent(scene.target));
}

// A library text's clone gets an info in the target right away, without RemapTree, and the library
// info keeps only its own text as user.
TEST(Text3DCopies, ATextWithALibraryInfoIsCopiedWithACopyOfIt) {
  CTavrinDocument* library = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinString3DInfo* shared = CTavrinString3DInfo::Create(library);
  CTavrinString3D* text = CTavrinString3D::Create(library);
  text->SetInfo(shared);
  text->SetValue(3);
  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  auto* copy = static_cast<CTavrinString3D*>(text->CloneTree(target, nullptr));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetValue(), 3);
  EXPECT_EQ(*copy->GetName(), *text->GetName());
  ASSERT_NE(copy->GetInfo(), nullptr);
  EXPECT_EQ(copy->GetInfo()->GetID().GetDocument(), target);
  EXPECT_EQ(shared->GetUsers(), (CTavrinIDSet{text->GetID()}));
}

}  // namespace
}  // namespace Tavrin
