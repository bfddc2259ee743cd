/*
 * Tests CTavrinMaterial: its defaults, its user set, how the key depends on the document, cloning
 * and CopyFrom with material groups, and the layout of its saved record. Record and Append build
 * expected value sequences from the saves of the parts, so the tests check a material's record
 * piece by piece. SavedSplitRecord makes a record whose general form and own record disagree on
 * one value, so a load shows which part it kept. Every load runs under a read revision set by a
 * guard object created before it.
 */
#include "model/materials/material.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/structure_description.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material_group.h"
#include "model/scene/object_3d.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/document_checks.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// The registry's default document acts as the library: Clone(nullptr) puts its copy there, as the
// key test checks.
CTavrinDocument* DefaultDocument() { return CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument(); }

// A new material to load records into, in a document of its own (entities are destroyed only by
// their document).
CTavrinMaterial* Fresh() { return CTavrinMaterial::Create(CTavrinDocument::CreateDocument(true)); }

// The dynamic_cast yields nullptr when the basic material is not the general kind, so tests assert
// non-null before using the result.
CTavrinBasicGeneralMaterial* General(const CTavrinMaterial* material) {
  return dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
}

// The values `save` writes to a fresh archive.
template <class Save>
std::vector<ArchiveValue> Record(Save save) {
  // The archive starts empty, so the values returned are exactly those `save` wrote.
  RecordingArchive archive;
  // A failed save is reported, but the values written before the failure are still returned.
  EXPECT_TRUE(save(archive));
  return archive.Values();
}

// Values are appended in order after what `to` already holds, matching the order in which Save
// writes the parts.
void Append(std::vector<ArchiveValue>& to, const std::vector<ArchiveValue>& values) {
  to.insert(to.end(), values.begin(), values.end());
}

TEST(Material, NewHasAGreyGeneralMaterialAndResetMakesItBlackAndUnnamed) {
  CTavrinMaterial* material = CTavrinMaterial::Create(CTavrinDocument::CreateDocument(true));
  EXPECT_EQ(*material->GetName(), CTavrinString(u"Material~1"));
  EXPECT_EQ(material->GetTypeName(), CTavrinString(u"Material"));
  EXPECT_EQ(material->GetMaterialClassName(), CTavrinString(u"CTavrinGeneralMaterial"));
  ASSERT_NE(General(material), nullptr);
  EXPECT_EQ(General(material)->GetDiffuseColor(), CTavrinColor(0.7, 0.7, 0.7, 1));
  EXPECT_EQ(General(material)->GetAlpha(), 1.0);
  EXPECT_EQ(material->GetMaterialGroup(), nullptr);
  EXPECT_TRUE(material->GetUsers().empty());

  // After the reset the basic material is still the general kind, since General() is used on it
  // again below.
  material->ResetToDefaults();
  EXPECT_TRUE(material->GetName()->IsEmpty());
  EXPECT_EQ(General(material)->GetDiffuseColor(), CTavrinColor(0, 0, 0, 1));
}

TEST(Material, UsersAreKeptByHandleAndCountedWhenVisible) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  CTavrin3DObject* plain = CTavrin3DObject::Create(document);
  CTavrin3DObject* hidden = CTavrin3DObject::Create(document);
  CTavrin3DObject* suppressed = CTavrin3DObject::Create(document);
  CTavrinDocument* elsewhere = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* gone = CTavrin3DObject::Create(elsewhere);
  // `plain` is added twice, so the set keeps four distinct handles.
  for (CTavrin3DObject* user : {plain, hidden, suppressed, gone, plain}) material->AddUser(user);
  // A null user is ignored, leaving the count at four.
  material->AddUser(nullptr);
  EXPECT_EQ(material->GetUsers().size(), 4u);
  // All four handles still resolve and none is hidden or suppressed, so all four count.
  EXPECT_EQ(material->GetVisibleUserCount(), 4);

  hidden->SetHidden(true);
  suppressed->SetSuppressed(true);
  elsewhere->ClearDocument();  // the handle of `gone` no longer resolves
  // Hidden, suppressed and unresolvable users are not counted, leaving only `plain`.
  EXPECT_EQ(material->GetVisibleUserCount(), 1);

  // Removing a user drops its handle. The hidden, suppressed and unresolvable handles stay in the
  // set, which is why three remain but none is visible.
  material->RemoveUser(plain);
  material->RemoveUser(nullptr);
  material->RemoveUser(plain);  // not a user any more: nothing changes
  EXPECT_EQ(material->GetUsers().size(), 3u);
  EXPECT_EQ(material->GetVisibleUserCount(), 0);
}

TEST(Material, KeyIsStoredOnlyInTheDefaultDocument) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* source = CTavrinMaterial::Create(document);
  // In an ordinary document the key is the unique key itself.
  EXPECT_EQ(source->GetKey(), source->GetUniqueKey());

  // Into the library: the copy remembers the source's unique key, and a copy of the copy the
  // stored key.
  CTavrinMaterial* library = source->Clone(nullptr);
  EXPECT_EQ(library->GetID().GetDocument(), DefaultDocument());
  // A library copy stores the source's unique key and answers it as its key, while getting a
  // unique key of its own.
  EXPECT_EQ(library->GetKey(), source->GetUniqueKey());
  EXPECT_NE(library->GetUniqueKey(), source->GetUniqueKey());
  CTavrinMaterial* second = library->Clone(nullptr);
  // The second copy takes the stored key, not the first copy's unique key.
  EXPECT_EQ(second->GetKey(), source->GetUniqueKey());

  // Out of the library: an ordinary document answers the unique key.
  CTavrinMaterial* out = library->Clone(CTavrinDocument::CreateDocument(true));
  EXPECT_EQ(out->GetKey(), out->GetUniqueKey());

  // A key read from a record does not count outside the default document.
  const std::vector<ArchiveValue> saved = Record([&](RecordingArchive& a) { return library->Save(a); });
  Testing::CurrentReadRevision revision;
  // Fresh places the loaded material in a new ordinary document rather than the default one.
  CTavrinMaterial& loaded = *Fresh();
  RecordingArchive archive(saved);
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_NE(loaded.GetID().GetDocument(), DefaultDocument());
  // Even though the key was read from the record, a material outside the default document answers
  // its unique key.
  EXPECT_EQ(loaded.GetKey(), loaded.GetUniqueKey());
}

TEST(Material, CloneIntoAnotherDocumentCopiesValuesNotUsers) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* source = CTavrinMaterial::Create(document);
  source->SetName(u"Oak");
  General(source)->SetDiffuseColor(0.5, 0.25, 0.125, 1.0);
  General(source)->SetTextureFileName(0, u"/maps/oak.png");
  CTavrinMaterialGroup* group = CTavrinMaterialGroup::Create(document);
  source->SetMaterialGroup(group);
  CTavrin3DObject* user = CTavrin3DObject::Create(document);
  user->SetMaterial(source);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* copy = source->Clone(target);
  // The clone must leave both the source document and the target document consistent.
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
  EXPECT_TRUE(Testing::DocumentIsConsistent(target));
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Oak"));
  // Users belong to the source alone: the copy starts with none and the source keeps its one user.
  EXPECT_TRUE(copy->GetUsers().empty());
  EXPECT_EQ(source->GetUsers(), (CTavrinIDSet{user->GetID()}));
  ASSERT_NE(General(copy), nullptr);
  // The copy gets its own basic material object, so the change to the source's colour below leaves
  // the copy's colour alone.
  EXPECT_NE(copy->GetBasicMaterial(), source->GetBasicMaterial());
  EXPECT_EQ(General(copy)->GetDiffuseColor(), CTavrinColor(0.5, 0.25, 0.125, 1.0));
  EXPECT_EQ(General(copy)->GetDiffuseTexture().GetFileName(), CTavrinString(u"/maps/oak.png"));
  General(source)->SetDiffuseColor(1, 1, 1, 1);
  EXPECT_EQ(General(copy)->GetDiffuseColor(), CTavrinColor(0.5, 0.25, 0.125, 1.0));

  // A group of an ordinary document is shared as it is, and lists the copy too.
  EXPECT_EQ(copy->GetMaterialGroup(), group);
  std::vector<CTavrinMaterial*> members;
  group->GetMaterials(members, true);
  EXPECT_THAT(members, ::testing::UnorderedElementsAre(source, copy));  // ordered by document UUID
}

TEST(Material, CopyOutOfTheLibraryJoinsItsOwnCopyOfTheLibraryGroup) {
  CTavrinMaterial* library = CTavrinMaterial::Create(DefaultDocument());
  CTavrinMaterialGroup* libraryGroup = CTavrinMaterialGroup::Create(DefaultDocument());
  libraryGroup->SetName(u"Woods");
  library->SetMaterialGroup(libraryGroup);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  // Cloning out of the default document gives the copy a new group in the target, with the library
  // group's name.
  CTavrinMaterial* copy = library->Clone(target);
  EXPECT_TRUE(Testing::DocumentIsConsistent(target));
  CTavrinMaterialGroup* copiedGroup = copy->GetMaterialGroup();
  ASSERT_NE(copiedGroup, nullptr);
  EXPECT_NE(copiedGroup, libraryGroup);
  EXPECT_EQ(copiedGroup->GetID().GetDocument(), target);
  EXPECT_EQ(*copiedGroup->GetName(), CTavrinString(u"Woods"));

  std::vector<CTavrinMaterial*> members;
  copiedGroup->GetMaterials(members, true);
  // The new group lists only the copy, and the library group keeps listing only the library
  // material.
  EXPECT_EQ(members, (std::vector<CTavrinMaterial*>{copy}));
  members.clear();
  libraryGroup->GetMaterials(members, true);
  EXPECT_EQ(members, (std::vector<CTavrinMaterial*>{library}));

  // CopyFrom alone copies the group but does not enter the material into it.
  CTavrinMaterial* plain = CTavrinMaterial::Create(target);
  // CopyFrom makes yet another group copy, not the one the clone made, and leaves that group with
  // no members.
  plain->CopyFrom(*library);
  ASSERT_NE(plain->GetMaterialGroup(), nullptr);
  EXPECT_NE(plain->GetMaterialGroup(), copiedGroup);
  members.clear();
  plain->GetMaterialGroup()->GetMaterials(members, true);
  EXPECT_TRUE(members.empty());
}

TEST(Material, RecordHoldsTheGeneralFormTheDescriptionAndTheOwnRecord) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  CTavrinMaterialGroup* group = CTavrinMaterialGroup::Create(document);
  material->SetMaterialGroup(group);
  CTavrin3DObject* user = CTavrin3DObject::Create(document);
  material->AddUser(user);
  General(material)->SetTextureFileName(0, u"/maps/oak.png");

  // The expected record begins with the entity part and then the group's ID. After that come an
  // empty string and Int(1), then the one user's ID, then false and the class name.
  std::vector<ArchiveValue> expected = Record([&](RecordingArchive& a) { return material->CTavrinEntity::Save(a); });
  Append(expected, Record([&](RecordingArchive& a) { return group->GetID().Save(a); }));
  Append(expected, {ArchiveValue::String(u""), ArchiveValue::Int(1)});
  Append(expected, Record([&](RecordingArchive& a) { return user->GetID().Save(a); }));
  Append(expected, {ArchiveValue::Bool(false), ArchiveValue::String(u"CTavrinGeneralMaterial")});
  const std::vector<ArchiveValue> general = Record([&](RecordingArchive& a) { return General(material)->Save(a); });
  // The general form is recorded once and reused, because for a general material its own record is
  // the same sequence.
  Append(expected, general);
  // The structure description of the basic material sits between the general form and the own
  // record.
  Append(expected, Record([&](RecordingArchive& a) {
           return CTavrinStructureDescription::Describe(material->GetBasicMaterial()).Save(a);
         }));
  Append(expected, general);
  // A closing false ends the record.
  Append(expected, {ArchiveValue::Bool(false)});
  EXPECT_EQ(Record([&](RecordingArchive& a) { return material->Save(a); }), expected);
  // Save is also run against archives that fail. The helper's result must be true.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return material->Save(a); }));
}

// The saved record of a material whose own record (item 9) says diffuse red 0.9 while its general
// form (item 7) says 0.1, so that a load shows which of the two it kept. `firstGeneral` is the
// position of the general form, `ownRecord` that of the own record.
struct SplitRecord {
  // The recorded values of the whole material, with the own record's diffuse red changed to 0.9.
  std::vector<ArchiveValue> values;
  // Index of the class-name string in `values`.
  std::size_t className = 0;
  std::size_t firstGeneral = 0;
  std::size_t ownRecord = 0;
};

SplitRecord SavedSplitRecord() {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  material->SetName(u"Slate");
  material->AddUser(CTavrin3DObject::Create(document));
  General(material)->SetDiffuseColor(0.1, 0.2, 0.3, 1.0);
  SplitRecord record;
  record.values = Record([&](RecordingArchive& a) { return material->Save(a); });
  const std::size_t generalSize = Record([&](RecordingArchive& a) { return General(material)->Save(a); }).size();
  // The loop keeps the last index whose string is the class name.
  for (std::size_t i = 0; i < record.values.size(); ++i) {
    if (record.values[i].stringValue == u"CTavrinGeneralMaterial") record.className = i;
  }
  // The general form directly follows the class name.
  record.firstGeneral = record.className + 1;
  // The own record is as long as the general form and ends just before the closing value. For
  // example, with 40 values and a general form of 10, it starts at 29.
  record.ownRecord = record.values.size() - 1 - generalSize;
  record.values[record.ownRecord + 4] = ArchiveValue::Double(0.9);  // diffuse red
  return record;
}

TEST(Material, LoadMakesTheNamedClassReadItsOwnRecord) {
  const SplitRecord record = SavedSplitRecord();
  Testing::CurrentReadRevision revision;
  CTavrinMaterial& loaded = *Fresh();
  const CTavrinBasicMaterial* before = loaded.GetBasicMaterial();
  RecordingArchive archive(record.values);
  ASSERT_TRUE(loaded.Load(archive));
  // AllRead shows the load consumed every value, including the description and the own record.
  EXPECT_TRUE(archive.AllRead());
  // Loading replaces the basic material object instead of writing into the old one.
  EXPECT_NE(loaded.GetBasicMaterial(), before);
  EXPECT_EQ(*loaded.GetName(), CTavrinString(u"Slate"));
  EXPECT_EQ(loaded.GetUsers().size(), 1u);
  ASSERT_NE(General(&loaded), nullptr);
  // Red 0.9 comes from the own record, so the class's own record wins over the general form's 0.1.
  EXPECT_EQ(General(&loaded)->GetDiffuseColor(), CTavrinColor(0.9, 0.2, 0.3, 1.0));
}

TEST(Material, LoadOfAnUnknownClassKeepsTheGeneralFormAndSkipsItsRecord) {
  SplitRecord record = SavedSplitRecord();
  // Only the class name changes. The general form and the own record keep their positions and
  // lengths.
  record.values[record.className] = ArchiveValue::String(u"CTavrinVelvetMaterial");
  Testing::CurrentReadRevision revision;
  CTavrinMaterial& loaded = *Fresh();
  RecordingArchive archive(record.values);
  ASSERT_TRUE(loaded.Load(archive));
  // The record of the unknown class is still passed over, because every value was read.
  EXPECT_TRUE(archive.AllRead());
  ASSERT_NE(General(&loaded), nullptr);
  // The general form's 0.1 survives, because the unknown class's own record is not applied.
  EXPECT_EQ(General(&loaded)->GetDiffuseColor(), CTavrinColor(0.1, 0.2, 0.3, 1.0));
}

TEST(Material, FailedLoadStillHoldsABasicMaterial) {
  const SplitRecord record = SavedSplitRecord();
  Testing::CurrentReadRevision revision;
  RecordingArchive prepared(record.values);
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&](RecordingArchive& archive) {
        CTavrinMaterial& loaded = *Fresh();
        CTavrinBasicMaterial* before = loaded.GetBasicMaterial();
        const bool ok = loaded.Load(archive);
        // Until the new basic material has read its whole record (all but the last value), the old
        // one stays in place.
        if (!ok && archive.ReadPosition() + 1 < record.values.size()) {
          EXPECT_EQ(loaded.GetBasicMaterial(), before);
        }
        // Whatever the point of failure, the material keeps a usable general basic material that
        // can still save.
        EXPECT_NE(loaded.GetBasicMaterial(), nullptr);
        EXPECT_EQ(loaded.GetMaterialClassName(), CTavrinString(u"CTavrinGeneralMaterial"));
        EXPECT_TRUE(Record([&](RecordingArchive& a) { return loaded.Save(a); }).size() > 0);
        return ok;
      },
      prepared));

  // A failure inside the own record leaves the previous values untouched.
  CTavrinMaterial& loaded = *Fresh();
  General(&loaded)->SetDiffuseColor(0.5, 0.5, 0.5, 1.0);
  // Cutting at ownRecord + 6 keeps the changed red at ownRecord + 4, so the load fails inside the
  // own record after reading that value.
  std::vector<ArchiveValue> truncated(record.values.begin(),
                                      record.values.begin() + static_cast<std::ptrdiff_t>(record.ownRecord + 6));
  RecordingArchive archive(truncated);
  EXPECT_FALSE(loaded.Load(archive));
  // The red read before the failure is not applied; the earlier grey stays.
  EXPECT_EQ(General(&loaded)->GetDiffuseColor(), CTavrinColor(0.5, 0.5, 0.5, 1.0));
  EXPECT_EQ(*loaded.GetName(), CTavrinString(u"Slate"));  // read before the failure
}

// Sets the read revision for one test and restores 0.
struct ReadRevision {
  explicit ReadRevision(int revision) { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(revision); }
  ~ReadRevision() { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0); }
};

// An old record: the group by name, no class name, general form or description.
std::vector<ArchiveValue> OldRecord(const std::vector<ArchiveValue>& entity, const char16_t* groupName, double red) {
  // An old record is the entity record, then the group name and a key string, then an Int and a
  // bool. The general form and a closing false follow.
  std::vector<ArchiveValue> values = entity;
  Append(values, {ArchiveValue::String(groupName), ArchiveValue::String(u"lib-key"), ArchiveValue::Int(0),
                  ArchiveValue::Bool(true)});
  // A stand-alone general material supplies the general form, with only the red channel varying
  // between records.
  CTavrinBasicGeneralMaterial general;
  general.SetDiffuseColor(red, 0, 0, 1);
  Append(values, Record([&](RecordingArchive& a) { return general.Save(a); }));
  Append(values, {ArchiveValue::Bool(false)});
  return values;
}

TEST(Material, OldRecordsNameTheirGroupAndMaterialsOfADocumentShareIt) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* first = CTavrinMaterial::Create(document);
  CTavrinMaterial* second = CTavrinMaterial::Create(document);
  const auto entity = [](CTavrinMaterial* m) { return Record([&](RecordingArchive& a) { return m->CTavrinEntity::Save(a); }); };
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* foreign = CTavrinMaterial::Create(other);

  ReadRevision revision(10025);  // entity record with the name first, group by name, no class name
  struct Load {
    std::vector<ArchiveValue> record;
    // Each load gets a fresh material in a document of its own, so any shared group must come from
    // the record, not from the loading document.
    CTavrinMaterial* material = Fresh();
  };
  Load loads[] = {{OldRecord(entity(first), u"Stone", 0.25)},
                  {OldRecord(entity(second), u"Stone", 0.5)},
                  {OldRecord(entity(second), u"Brick", 0.5)},
                  {OldRecord(entity(foreign), u"Stone", 0.5)}};
  for (Load& load : loads) {
    RecordingArchive archive(load.record);
    ASSERT_TRUE(load.material->Load(archive));
    EXPECT_TRUE(archive.AllRead());
    ASSERT_NE(load.material->GetMaterialGroup(), nullptr);
  }
  EXPECT_EQ(General(loads[0].material)->GetDiffuseColor(), CTavrinColor(0.25, 0, 0, 1));
  // Loads 0 and 1 read entity records of materials from the same document and both name Stone, so
  // they get the same group.
  EXPECT_EQ(loads[0].material->GetMaterialGroup(), loads[1].material->GetMaterialGroup());
  EXPECT_EQ(*loads[0].material->GetMaterialGroup()->GetName(), CTavrinString(u"Stone"));
  // A different name (Brick), or the same name from another document's material (`foreign`), gets
  // a different group.
  EXPECT_NE(loads[2].material->GetMaterialGroup(), loads[1].material->GetMaterialGroup());
  EXPECT_NE(loads[3].material->GetMaterialGroup(), loads[1].material->GetMaterialGroup());
  // The key string read from the old record does not count, because the loaded material is outside
  // the default document.
  EXPECT_EQ(loads[0].material->GetKey(), loads[0].material->GetUniqueKey());
  // Loading the old record from a fresh material is also run against archives that fail. The
  // helper's result must be true.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return Fresh()->Load(a); },
                                           RecordingArchive(loads[0].record)));
}

}  // namespace
}  // namespace Tavrin
