/*
 * Tests the entity base through documents. Creating an entity registers it, giving it the next
 * index of its type and a default name made of its type name, a tilde and that index. The tests
 * also cover the referrer list that entity handles join, the single reflected Name member, unique
 * keys, copying and clearing, and saving and loading under the registry's read revision. Entities
 * come from the Create factories or from RegisterInDocument, their handles come from GetID, and
 * ClearDocument destroys the entities and unsets every handle left. A test that sets a read
 * revision must restore 0 afterwards, because the registry is shared by every test.
 */
#include "model/core/entity.h"

#include <gtest/gtest.h>

#include "model/cameras_lights/camera.h"
#include "model/core/document.h"
#include "model/scene/document_instance.h"
#include "model/core/document_registry.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/string_3d.h"
#include "model/core/structure_description.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "model/geometry/texture_coordinates_table.h"
#include "tests/support/recording_archive.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;
namespace MT = MemberType;

// An entity of a class that no document list accepts.
class Stray : public CTavrinEntity {
 public:
  // Answers a type code that registration refuses.
  // RegistrationKeepsAGivenNameAndRefusesStrayClasses shows the result: index 0, the name
  // UnKnown~0 and no referrers.
  int GetType() const override { return 0x100000; }
};

// An entity with nothing but the entity part, so that its record is the entity record. It claims the
// material code to be placed in a list; no test below reads that list through its typed getter.
class Bare : public CTavrinEntity {
 public:
  // Registers right after construction, so each Bare takes the next index of its type and the
  // default name UnKnown~N, which the tests below compare against.
  static Bare* Create(CTavrinDocument* document) {
    auto* bare = new Bare;
    RegisterInDocument(bare, document);
    return bare;
  }
  // Handles and records of a Bare carry this code, which LoadFollowsTheReadRevision checks after
  // loading.
  int GetType() const override { return EntityType::kMaterial; }
};

// One default-name scenario. The name labels the test through CaseName, create builds and
// registers the entity, and expectedName is the name it must get.
struct DefaultNameCase {
  const char* name;
  CTavrinEntity* (*create)(CTavrinDocument*);
  const char16_t* expectedName;
};

class EntityDefaultName : public Testing::DocumentTestWithParam<DefaultNameCase> {};

// Checks four things: a created entity takes index 1, its name joins its type name with that
// index, the document's list answers it at index 1, and its own handle resolves back to it.
TEST_P(EntityDefaultName, FirstEntityAfterThePrototypesIsNumberOne) {
  const DefaultNameCase& c = GetParam();
  CTavrinEntity* entity = c.create(document);
  EXPECT_EQ(entity->GetID().GetIndex(), 1u);
  EXPECT_EQ(*entity->GetName(), CTavrinString(c.expectedName));
  EXPECT_EQ(document->GetEntityOfType(entity->GetType(), 1), entity);
  EXPECT_EQ(entity->GetID().GetEntity(), entity);
}

// The name prefix follows the kind or type name rather than the class. A transform node and a
// camera both start at Transform~1, and a document instance is named as an Assembly.
INSTANTIATE_TEST_SUITE_P(
    Cases, EntityDefaultName,
    ::testing::Values(
        DefaultNameCase{"Object3D", [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrin3DObject::Create(d); }, u"3DGeom~1"},
        DefaultNameCase{"Transform", [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrinTransform::Create(d); }, u"Transform~1"},
        DefaultNameCase{"TransformNodeOfKindTransform",
                        [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrinTransformNode::Create(d); }, u"Transform~1"},
        DefaultNameCase{"DocumentInstanceIsAnAssembly",
                        [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrinDocumentInstance::Create(d); }, u"Assembly~1"},
        DefaultNameCase{"String3DByItsTypeName",
                        [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrinString3D::Create(d); }, u"3DString~1"},
        DefaultNameCase{"CameraByItsKind", [](CTavrinDocument* d) -> CTavrinEntity* { return CTavrinCamera::Create(d); }, u"Transform~1"}),
    Testing::CaseName{});

class Entity : public Testing::DocumentTest {};

// Allocates without Create so the name is set before registration. Registration then keeps Oak
// instead of writing a default name, but still assigns index 1.
TEST_F(Entity, RegistrationKeepsAGivenNameAndRefusesStrayClasses) {
  auto* named = new CTavrinMaterial;
  named->SetName(u"Oak");
  CTavrinEntity::RegisterInDocument(named, document);
  EXPECT_EQ(*named->GetName(), CTavrinString(u"Oak"));
  EXPECT_EQ(named->GetID().GetIndex(), 1u);

  // A refused registration leaves index 0, falls back to the name UnKnown~0 and adds no referrer.
  Stray stray;
  CTavrinEntity::RegisterInDocument(&stray, document);
  EXPECT_EQ(stray.GetID().GetIndex(), 0u);
  EXPECT_EQ(*stray.GetName(), CTavrinString(u"UnKnown~0"));
  std::vector<CTavrinID*> referrers;
  stray.GetReferrers(referrers, false);
  EXPECT_TRUE(referrers.empty());
}

// Each copy of the handle from GetID joins the referrers. Asking with true adds the entity's own
// handle at the end, and that handle is a different object from both copies.
TEST_F(Entity, ReferrersListTheOwnHandleOnlyOnRequestAndLast) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  CTavrinID a = material->GetID();
  CTavrinID b = material->GetID();
  std::vector<CTavrinID*> without;
  material->GetReferrers(without, false);
  EXPECT_EQ(without.size(), 2u);
  std::vector<CTavrinID*> with;
  material->GetReferrers(with, true);
  // Uses ASSERT because back() below needs three elements.
  ASSERT_EQ(with.size(), 3u);
  EXPECT_EQ(with.back()->GetEntity(), material);
  EXPECT_NE(with.back(), &a);
  EXPECT_NE(with.back(), &b);
  material->AddReferrer(&a);  // present already: stays once
  without.clear();
  material->GetReferrers(without, false);
  EXPECT_EQ(without.size(), 2u);
}

// Reflection exposes one member: index 0 answers the address of the name, with the code kString
// and the label Name. Index 1 answers null, and writing member 0 as a string renames the entity.
TEST_F(Entity, NameIsTheOnlyMember) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  int code = 0;
  CTavrinString memberName;
  EXPECT_EQ(material->GetDataMember(0, &code, &memberName, false), material->GetName());
  EXPECT_EQ(code, MT::kString);
  EXPECT_EQ(memberName, CTavrinString(u"Name"));
  EXPECT_EQ(material->GetDataMember(1, &code, &memberName, false), nullptr);
  EXPECT_EQ(material->GetDataMemberCount(), 1);
  material->SetStringDataMember(0, u"Walnut");
  EXPECT_EQ(*material->GetName(), CTavrinString(u"Walnut"));
}

// A key is the text 4_, then the document uuid, an underscore and the index. With four materials
// created, the third ends in _3 and the fourth in _4, and the rest of both keys is the same.
TEST_F(Entity, UniqueKeysDifferOnlyInTheIndex) {
  CTavrinMaterial::Create(document);
  CTavrinMaterial::Create(document);
  CTavrinMaterial* third = CTavrinMaterial::Create(document);
  CTavrinMaterial* fourth = CTavrinMaterial::Create(document);
  const CTavrinString uuid = document->GetUuid().ToString();
  EXPECT_EQ(third->GetUniqueKey(), CTavrinString(u"4_") + uuid + CTavrinString(u"_3"));
  EXPECT_EQ(fourth->GetUniqueKey(), CTavrinString(u"4_") + uuid + CTavrinString(u"_4"));
}

// The copy constructor takes only the source's name text. The copy has no handle index, does not
// inherit the hidden flag and has no referrers.
TEST_F(Entity, CopyIsNamedButInNoDocument) {
  Bare* material = Bare::Create(document);
  material->SetHidden(true);
  Bare copy(*material);
  EXPECT_EQ(*copy.GetName(), CTavrinString(u"UnKnown~1"));
  EXPECT_EQ(copy.GetID().GetIndex(), 0u);
  EXPECT_FALSE(copy.IsHidden());
  std::vector<CTavrinID*> referrers;
  copy.GetReferrers(referrers, false);
  EXPECT_TRUE(referrers.empty());
}

// The 1234th transform created after the prototypes has index 1234, and its name must show all
// four digits.
TEST_F(Entity, DefaultNamesCarryEveryDigitOfTheIndex) {
  CTavrinTransform* last = nullptr;
  for (int i = 0; i < 1234; ++i) last = CTavrinTransform::Create(document);
  EXPECT_EQ(*last->GetName(), CTavrinString(u"Transform~1234"));
}

// After Clear the entity has no name. SetName is ignored and GetName answers the text error, until
// CopyFrom brings the source's name text back. The source keeps its own name.
TEST_F(Entity, ClearedNameIsGoneUntilACopyGivesItBack) {
  Bare* named = Bare::Create(document);
  Bare* cleared = Bare::Create(document);
  cleared->Clear();
  EXPECT_FALSE(cleared->HasName());
  cleared->SetName(u"ignored");
  EXPECT_EQ(*cleared->GetName(), CTavrinString(u"error"));
  cleared->CopyFrom(*named);
  ASSERT_TRUE(cleared->HasName());
  EXPECT_EQ(*cleared->GetName(), CTavrinString(u"UnKnown~1"));
  cleared->SetName(u"Kept");
  EXPECT_EQ(*cleared->GetName(), CTavrinString(u"Kept"));
  EXPECT_EQ(*named->GetName(), CTavrinString(u"UnKnown~1"));
}

// Many holders at once (more than an entity keeps without a table), some leaving and some moving:
// the count of visible holders follows them, and the entity's destruction unsets every one left.
TEST_F(Entity, ManyHoldersAreCountedAndAllUnsetWhenTheEntityGoes) {
  // Hides holder i exactly when i is a multiple of 3. Of the 300 holders, 100 are hidden and 200
  // are visible.
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  std::vector<CTavrinID> holders;
  for (int i = 0; i < 300; ++i) {
    // A handle from GetID starts hidden-held, so the loop only makes two holders in three visible.
    CTavrinID handle = material->GetID();
    handle.SetHolderHidden(i % 3 == 0);
    holders.push_back(std::move(handle));  // moves, and the growing vector moves them again
  }
  EXPECT_EQ(material->GetVisibleHolderCount(), 200u);
  // Positions 0 to 149 held 50 hidden and 100 visible handles. The 150 that remain hold 100
  // visible ones, plus the entity's own handle when referrers are asked with true.
  holders.erase(holders.begin(), holders.begin() + 150);  // the rest move down
  EXPECT_EQ(material->GetVisibleHolderCount(), 100u);
  std::vector<CTavrinID*> referrers;
  material->GetReferrers(referrers, true);
  EXPECT_EQ(referrers.size(), 151u);
  referrers.clear();
  material->GetReferrers(referrers, false);
  EXPECT_EQ(referrers.size(), 150u);
  // Destroys the material, and every surviving vector element must then read index 0 and resolve
  // to null.
  document->ClearDocument();
  for (const CTavrinID& handle : holders) {
    EXPECT_EQ(handle.GetIndex(), 0u);
    EXPECT_EQ(handle.GetEntity(), nullptr);
  }
}

// Sets the read revision for one test and restores 0.
struct ReadRevision {
  // Holding the revision in an object means the destructor restores 0 even when an ASSERT leaves
  // the test early.
  explicit ReadRevision(int revision) { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(revision); }
  ~ReadRevision() { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0); }
};

// The six codes are, in order: the name, a flag, the handle as index, document uuid and type code,
// and the hidden flag.
TEST_F(Entity, RecordDescribesAsNameFlagHandleAndHidden) {
  Bare* material = Bare::Create(document);
  EXPECT_EQ(CTavrinStructureDescription::Describe(material).GetCodes(),
            (std::vector<int>{MT::kString, MT::kBool, MT::kInt, MT::kString, MT::kInt, MT::kBool}));
}

// Saves under the current layout, then loads it back at revision 10041.
TEST_F(Entity, LoadFollowsTheReadRevision) {
  Bare* source = Bare::Create(document);
  source->SetName(u"Slate");
  source->SetHidden(true);
  RecordingArchive saved;
  ASSERT_TRUE(source->Save(saved));

  {
    // The loaded entity was never registered. Its index and type come from the record, and its
    // document uuid is remapped to a fresh one.
    ReadRevision revision(10041);
    Bare loaded;
    ASSERT_TRUE(loaded.Load(saved));
    EXPECT_TRUE(saved.AllRead());
    EXPECT_EQ(*loaded.GetName(), CTavrinString(u"Slate"));
    EXPECT_TRUE(loaded.IsHidden());
    EXPECT_EQ(loaded.GetID().GetIndex(), 1u);
    EXPECT_EQ(loaded.GetID().GetType(), EntityType::kMaterial);
    EXPECT_FALSE(loaded.GetID().GetDocumentUuid() == document->GetUuid());  // remapped
    EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return Bare().Load(a); }, saved));
  }

  // Before revision 10022 the record is the handle, the hidden flag and then the name.
  RecordingArchive old({ArchiveValue::Int(4), ArchiveValue::String(document->GetUuid().ToString().Wide()),
                        ArchiveValue::Int(EntityType::kMaterial), ArchiveValue::Bool(false), ArchiveValue::String(u"Tile")});
  // The revision is back at 0 here, which is below 10022, so Load reads the older order. The index
  // 4 is taken from the record.
  Bare loaded;
  ASSERT_TRUE(loaded.Load(old));
  EXPECT_TRUE(old.AllRead());
  EXPECT_EQ(*loaded.GetName(), CTavrinString(u"Tile"));
  EXPECT_EQ(loaded.GetID().GetIndex(), 4u);
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return Bare().Load(a); }, old));
  // Checks that Save stops at the first write that fails.
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return source->Save(a); }));
}

// The name that each way of reading or changing it leaves a caller to see, for entities that got
// their default name on registration. Each scenario works in a fresh document with its prototypes.
struct SeenNameCase {
  // name labels the test, scenario runs in the given document and returns the name a caller sees,
  // and expected is the text that name must have.
  const char* name;
  CTavrinString (*scenario)(CTavrinDocument* document);
  const char16_t* expected;
};

// In the current record the name is the first string, so this answers the saved name. The fallback
// text makes a record without a string fail the comparison.
CTavrinString FirstStringOf(const RecordingArchive& archive) {
  for (const ArchiveValue& value : archive.Values()) {
    if (value.kind == MT::kString) return CTavrinString(value.stringValue);
  }
  return CTavrinString(u"(no string written)");
}

// Answers the address that reflection gives for member 0, which is the name itself.
CTavrinString* NameMember(CTavrinEntity* entity) {
  int code = 0;
  CTavrinString memberName;
  return static_cast<CTavrinString*>(entity->GetDataMember(0, &code, &memberName, false));
}

const SeenNameCase kSeenNameCases[] = {
    {"GetNameOfTheSecondTransform",
     [](CTavrinDocument* d) {
       // The first transform takes index 1, so the second one answers Transform~2.
       CTavrinTransform::Create(d);
       return *CTavrinTransform::Create(d)->GetName();
     },
     u"Transform~2"},
    {"SaveWritesTheDefaultName",
     [](CTavrinDocument* d) {
       RecordingArchive saved;
       // Save writes the default name given at registration.
       CTavrin3DObject::Create(d)->Save(saved);
       return FirstStringOf(saved);
     },
     u"3DGeom~1"},
    {"ReflectionReadsTheDefaultName", [](CTavrinDocument* d) { return *NameMember(CTavrinTransformNode::Create(d)); },
     u"Transform~1"},
    {"ReflectionWritesThroughTheAddress",
     [](CTavrinDocument* d) {
       // Writes the name through the reflected address, notifies the change, and then requires
       // Save to write the same text. Otherwise it answers a marker that fails the comparison.
       CTavrinTransformNode* node = CTavrinTransformNode::Create(d);
       *NameMember(node) = u"Roof";
       node->NotifyDataMemberChanged(0);
       RecordingArchive saved;
       node->Save(saved);
       return *node->GetName() == FirstStringOf(saved) ? *node->GetName() : CTavrinString(u"(Save differs)");
     },
     u"Roof"},
    {"LoadReplacesTheDefaultName",
     [](CTavrinDocument* d) {
       // The second Bare starts as UnKnown~2, and loading the first one's record replaces that
       // with UnKnown~1.
       RecordingArchive saved;
       Bare::Create(d)->Save(saved);
       Bare* loaded = Bare::Create(d);
       ReadRevision revision(10041);
       loaded->Load(saved);
       return *loaded->GetName();
     },
     u"UnKnown~1"},
    {"LoadFromAnArchiveThatLeavesTheTextKeepsTheDefaultName",
     [](CTavrinDocument* d) {
       Bare* bare = Bare::Create(d);
       CTavrinStructureDescription description;
       CTavrinStructureDescripingArchive describer(&description);
       ReadRevision revision(10041);
       bare->Load(describer);  // reads index 0 into the handle and leaves the name's text as it is
       return *bare->GetName();
     },
     u"UnKnown~1"},
    {"FailedOldLoadKeepsTheIndexOfRegistration",
     [](CTavrinDocument* d) {
       // At revision 10000 the archive holds only the handle. Load fails after taking index 7, and
       // the name stays the one given at registration rather than following the new index.
       Bare* bare = Bare::Create(d);
       RecordingArchive handleOnly({ArchiveValue::Int(7), ArchiveValue::String(d->GetUuid().ToString().Wide()),
                                    ArchiveValue::Int(EntityType::kMaterial)});
       ReadRevision revision(10000);
       if (bare->Load(handleOnly) || bare->GetID().GetIndex() != 7) return CTavrinString(u"(unexpected load)");
       return *bare->GetName();
     },
     u"UnKnown~1"},
    {"KindChangedAfterRegistration",
     [](CTavrinDocument* d) {
       // Changes the type name to Part after registration, but the name keeps the Transform
       // prefix.
       CTavrinTransformNode* node = CTavrinTransformNode::Create(d);
       node->SetKind(CTavrinSceneNode::kPart);
       return node->GetTypeName() == CTavrinString(u"Part") ? *node->GetName() : CTavrinString(u"(kind unchanged)");
     },
     u"Transform~1"},
    {"CloneInAnotherDocumentKeepsTheSourceIndex",
     [](CTavrinDocument* d) {
       // The third node is cloned into a new document, where the clone takes index 1 but keeps the
       // name Transform~3.
       CTavrinTransformNode::Create(d);
       CTavrinTransformNode::Create(d);
       CTavrinSceneNode* copy = CTavrinTransformNode::Create(d)->CloneTree(CTavrinDocument::CreateDocument(true), nullptr);
       return copy->GetID().GetIndex() == 1 ? *copy->GetName() : CTavrinString(u"(copy elsewhere)");
     },
     u"Transform~3"},
    {"CopyMadeIntoAnotherDocumentKeepsTheSourceIndex",
     [](CTavrinDocument* d) {
       // The copy of the second table takes index 1 in the other document but keeps the source's
       // name UnKnown~2.
       CTavrinTextureCoordinatesTable::Create(d);
       CTavrinTextureCoordinatesTable* source = CTavrinTextureCoordinatesTable::Create(d);
       CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
       CTavrinTextureCoordinatesTable* copy = CTavrinTextureCoordinatesTable::CreateCopy(source, other);
       return copy->GetID().GetIndex() == 1 ? *copy->GetName() : CTavrinString(u"(copy elsewhere)");
     },
     u"UnKnown~2"},
    {"SetNameReplacesIt",
     [](CTavrinDocument* d) {
       CTavrinMaterial* material = CTavrinMaterial::Create(d);
       material->SetName(u"Oak");
       return *material->GetName();
     },
     u"Oak"},
    {"RenamedAndBack",
     [](CTavrinDocument* d) {
       // Setting the saved default text back restores the original name.
       CTavrinTransform* transform = CTavrinTransform::Create(d);
       const CTavrinString first = *transform->GetName();
       transform->SetName(u"Spare");
       transform->SetName(first);
       return *transform->GetName();
     },
     u"Transform~1"},
    {"EmptiedNameStaysEmpty",
     [](CTavrinDocument* d) {
       // An empty name stays empty and is not replaced by a default.
       CTavrinTransform* transform = CTavrinTransform::Create(d);
       transform->SetName(CTavrinString());
       return *transform->GetName();
     },
     u""},
};

class EntitySeenName : public Testing::DocumentTestWithParam<SeenNameCase> {};

// Compares the name each scenario returns against its expected text.
TEST_P(EntitySeenName, IsTheTextOfItsRegistration) {
  EXPECT_EQ(GetParam().scenario(document), CTavrinString(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Cases, EntitySeenName, ::testing::ValuesIn(kSeenNameCases), Testing::CaseName{});

TEST_F(Entity, DestroyingADocumentsEntitiesUnsetsEveryHandle) {
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  // Both the direct copy and the copy of that copy are referrers, and ClearDocument must unset
  // each of them.
  CTavrinID own = material->GetID();
  CTavrinID copyOfCopy = own;
  document->ClearDocument();
  for (const CTavrinID* handle : {&own, &copyOfCopy}) {
    EXPECT_EQ(handle->GetIndex(), 0u);
    EXPECT_EQ(handle->GetEntity(), nullptr);
  }
}

}  // namespace
}  // namespace Tavrin
