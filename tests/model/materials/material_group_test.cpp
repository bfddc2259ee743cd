/*
 * Checks a material group. Members are listed in handle order whatever order they joined in, with
 * hidden ones only on request. Hiding the group hides its members, while showing it leaves them
 * hidden. Copies carry the name but no members. The record is the entity record, then a count,
 * then the visible members' handles. GroupOfThree gives each test a fresh document and group whose
 * members joined out of creation order.
 */
#include "model/materials/material_group.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/materials/material.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// A group named "Woods" with three members of which the second is hidden.
struct GroupOfThree {
  // Declared before the group and the materials, which are made in it during member
  // initialisation.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterialGroup* group = CTavrinMaterialGroup::Create(document);
  CTavrinMaterial* first = CTavrinMaterial::Create(document);
  CTavrinMaterial* hidden = CTavrinMaterial::Create(document);
  CTavrinMaterial* third = CTavrinMaterial::Create(document);

  GroupOfThree() {
    group->SetName(u"Woods");
    // Joined out of creation order so the listing order can be seen to follow the handles.
    for (CTavrinMaterial* m : {third, first, hidden}) m->SetMaterialGroup(group);
    hidden->SetHidden(true);
  }
  std::vector<CTavrinMaterial*> Members(bool includeHidden) const {
    std::vector<CTavrinMaterial*> members;
    group->GetMaterials(members, includeHidden);
    return members;
  }
};

TEST(MaterialGroup, ListsMembersInHandleOrderWithHiddenOnesOnRequest) {
  GroupOfThree g;
  EXPECT_EQ(g.group->GetTypeName(), CTavrinString(u"MaterialGroup"));
  // Handle order here is creation order: first, hidden, third.
  EXPECT_EQ(g.Members(true), (std::vector<CTavrinMaterial*>{g.first, g.hidden, g.third}));
  EXPECT_EQ(g.Members(false), (std::vector<CTavrinMaterial*>{g.first, g.third}));
  std::vector<CTavrinMaterial*> appended = {nullptr};
  g.group->GetMaterials(appended, false);
  EXPECT_EQ(appended.size(), 3u);  // appends

  // Re-adding a member and passing null or a non-member all leave the group as it was, so the
  // count stays 3.
  g.group->AddMaterial(g.first);  // already a member
  g.group->AddMaterial(nullptr);
  g.group->RemoveMaterial(nullptr);
  g.group->RemoveMaterial(CTavrinMaterial::Create(g.document));  // not a member
  EXPECT_EQ(g.Members(true).size(), 3u);
  g.group->RemoveMaterial(g.first);
  EXPECT_EQ(g.Members(true), (std::vector<CTavrinMaterial*>{g.hidden, g.third}));
}

TEST(MaterialGroup, HidingHidesVisibleMembersAndShowingLeavesThemHidden) {
  GroupOfThree g;
  g.group->SetHidden(false);  // unchanged: nothing happens
  EXPECT_FALSE(g.first->IsHidden());

  g.group->SetHidden(true);
  EXPECT_TRUE(g.group->IsHidden());
  for (CTavrinMaterial* m : {g.first, g.hidden, g.third}) EXPECT_TRUE(m->IsHidden());

  g.group->SetHidden(false);
  EXPECT_FALSE(g.group->IsHidden());
  // Showing the group does not undo the hiding of its members.
  for (CTavrinMaterial* m : {g.first, g.hidden, g.third}) EXPECT_TRUE(m->IsHidden());

  // Hiding an already hidden group does not reach a member shown in between.
  g.group->SetHidden(true);
  g.first->SetHidden(false);
  g.group->SetHidden(true);
  EXPECT_FALSE(g.first->IsHidden());
}

TEST(MaterialGroup, CloneIntoMakesAnEmptyGroupOfTheSameName) {
  GroupOfThree g;
  CTavrinDocument* defaultDocument = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  // A null target document sends the clone into the registry's default document, as Duplicate
  // does.
  CTavrinMaterialGroup* intoDefault = g.group->CloneInto(nullptr);
  CTavrinMaterialGroup* intoOther = g.group->CloneInto(other);
  auto* duplicate = dynamic_cast<CTavrinMaterialGroup*>(g.group->Duplicate());
  ASSERT_NE(duplicate, nullptr);
  EXPECT_EQ(intoDefault->GetID().GetDocument(), defaultDocument);
  EXPECT_EQ(duplicate->GetID().GetDocument(), defaultDocument);
  EXPECT_EQ(intoOther->GetID().GetDocument(), other);
  for (CTavrinMaterialGroup* copy : {intoDefault, intoOther, duplicate}) {
    EXPECT_EQ(*copy->GetName(), CTavrinString(u"Woods"));
    std::vector<CTavrinMaterial*> members;
    copy->GetMaterials(members, true);
    // Only the name is carried; the members stay with the original group.
    EXPECT_TRUE(members.empty());
  }
}

TEST(MaterialGroup, RecordHoldsOnlyTheVisibleMembers) {
  GroupOfThree g;
  RecordingArchive saved;
  ASSERT_TRUE(g.group->Save(saved));
  RecordingArchive expected;
  ASSERT_TRUE(g.group->CTavrinEntity::Save(expected));
  // The expected record is a count of 2, then the handles of first and third; the hidden member is
  // left out.
  ASSERT_TRUE(expected.WriteInt(2));
  ASSERT_TRUE(g.first->GetID().Save(expected));
  ASSERT_TRUE(g.third->GetID().Save(expected));
  EXPECT_EQ(saved.Values(), expected.Values());
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&](RecordingArchive& a) { return g.group->Save(a); }));

  Testing::CurrentReadRevision revision;
  CTavrinMaterialGroup loaded;
  ASSERT_TRUE(loaded.Load(saved));
  EXPECT_TRUE(saved.AllRead());
  // The name comes from the entity record at the front.
  EXPECT_EQ(*loaded.GetName(), CTavrinString(u"Woods"));
  RecordingArchive again;
  ASSERT_TRUE(loaded.Save(again));
  EXPECT_EQ(again.Values().back(), ArchiveValue::Int(0));  // the members' document UUID was remapped
  EXPECT_TRUE(Testing::StopsAtFirstFailure([](RecordingArchive& a) { return CTavrinMaterialGroup().Load(a); }, saved));
}

}  // namespace
}  // namespace Tavrin
