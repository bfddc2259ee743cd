// Decals: reflection, copies, the record, and the reference object when objects leave.

#include "model/materials/decal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"
#include "tests/support/string_printer.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::ExpectMatrixNear;
using Testing::Place;

// A decal whose every setting differs from its construction value, in a new document.
CTavrinDecal* Customised() {
  // Each call makes a new document, so the decal's handles and objects are its own.
  CTavrinDecal* decal = CTavrinDecal::Create(CTavrinDocument::CreateDocument(true));
  decal->SetName(u"Logo");
  decal->GetImageTexture().SetFileName(u"/maps/logo.png", false);
  decal->GetImageTexture().SetAngle(15.0);
  decal->GetMaskTexture().SetFileName(u"/maps/logo-mask.png", false);
  // The mask's V scale of 3.0 lets the member test see the texture reset it to 1.0 once its file
  // name is changed through the decal.
  decal->GetMaskTexture().SetScales(2.0, 3.0);
  // Aspect 2.0 and direction (0, 1, 0) differ from the 4/3 and (0, 0, 1) that a new decal keeps,
  // which the AssignFrom test relies on to show that these are not copied.
  decal->SetAspect(2.0);
  decal->SetProjectionMatrix(Testing::QuarterTurnX());
  decal->SetDirection(CTavrin3DVertex(0, 1, 0));
  decal->SetUp(CTavrin3DVertex(0, 0, 1));
  return decal;
}

// Compares every setting Customised changes except the name, since a loaded decal keeps its own
// name; for each texture it checks the file name and one of the changed values.
void ExpectSettingsOf(CTavrinDecal* copy, CTavrinDecal* source) {
  EXPECT_EQ(copy->GetImageTexture().GetFileName(), source->GetImageTexture().GetFileName());
  EXPECT_EQ(copy->GetImageTexture().GetAngle(), source->GetImageTexture().GetAngle());
  EXPECT_EQ(copy->GetMaskTexture().GetFileName(), source->GetMaskTexture().GetFileName());
  EXPECT_EQ(copy->GetMaskTexture().GetVScale(), source->GetMaskTexture().GetVScale());
  EXPECT_EQ(copy->GetAspect(), source->GetAspect());
  ExpectMatrixNear(copy->GetProjectionMatrix(), source->GetProjectionMatrix());
  EXPECT_EQ(copy->GetDirection().Point(), source->GetDirection().Point());
  EXPECT_EQ(copy->GetUp().Point(), source->GetUp().Point());
}

// One row per index asked of GetDataMember: the expected type code, the display name and a getter
// giving the member's own address.
struct MemberCase {
  const char* name;
  int index;
  int typeCode;
  const char16_t* memberName;
  const CTavrinString* (*address)(CTavrinDecal*);  // null: the member does not exist
};

// Indices 0 to 2 are the three members the count test expects; index 3 is one past the end.
const MemberCase kMemberCases[] = {
    {"Name", 0, MemberType::kString, u"Name", [](CTavrinDecal* d) -> const CTavrinString* { return d->GetName(); }},
    {"ImageFile", 1, MemberType::kFileName, u"Texture Filename",
     [](CTavrinDecal* d) { return &d->GetImageTexture().GetFileName(); }},
    {"MaskFile", 2, MemberType::kFileName, u"Mask File", [](CTavrinDecal* d) { return &d->GetMaskTexture().GetFileName(); }},
    {"PastTheEnd", 3, 0, u"", nullptr},
};

class DecalMembers : public ::testing::TestWithParam<MemberCase> {};

TEST_P(DecalMembers, AnswerNameTypeAndAddress) {
  const MemberCase& c = GetParam();
  CTavrinDecal* decal = Customised();
  int code = 0;
  CTavrinString memberName;
  void* address = decal->GetDataMember(c.index, &code, &memberName, false);
  // For the past-the-end index only the null address is checked; code and name may be left as they
  // were.
  if (!c.address) {
    EXPECT_EQ(address, nullptr);
    return;
  }
  // Equal pointers show that the returned address is the decal's own string, the one its getter
  // returns, not a copy.
  EXPECT_EQ(address, c.address(decal));
  EXPECT_EQ(code, c.typeCode);
  EXPECT_EQ(memberName, CTavrinString(c.memberName));
}

INSTANTIATE_TEST_SUITE_P(, DecalMembers, ::testing::ValuesIn(kMemberCases),
                         Testing::CaseName{});

TEST(DecalMembersOf, CountIsThreeAndAChangedMaskNameReachesTheMaskTexture) {
  CTavrinDecal* decal = Customised();
  EXPECT_EQ(decal->GetDataMemberCount(), 3);
  // The value is given with a backslash, and the expected file name has a forward slash, so the
  // separator is converted on the way in.
  decal->SetStringDataMember(2, u"maps\\other-mask.png");
  EXPECT_EQ(decal->GetMaskTexture().GetFileName(), CTavrinString(u"maps/other-mask.png"));
  EXPECT_EQ(decal->GetMaskTexture().GetVScale(), 1.0);  // reset by the texture
  // The image texture's angle is untouched, so index 2 reaches the mask alone.
  EXPECT_EQ(decal->GetImageTexture().GetAngle(), 15.0);
}

TEST(DecalCopy, DuplicateCopiesTheSettingsIntoTheDefaultDocumentWithoutObjects) {
  CTavrinDecal* source = Customised();
  // The object is placed off the origin so that, had the reference been copied, the copy's
  // reference matrix would not be the identity.
  CTavrin3DObject* object = Place(CTavrin3DObject::Create(source->GetID().GetDocument()), CTavrinMatrix::Translation(1, 0, 0));
  source->AddObject(object);

  CTavrinDataMembersManager* duplicate = source->Duplicate();
  auto* copy = dynamic_cast<CTavrinDecal*>(duplicate);
  ASSERT_NE(copy, nullptr);
  // The copy lands in the registry's default document, not in the source's document.
  EXPECT_EQ(copy->GetID().GetDocument(), CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument());
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Logo"));
  ExpectSettingsOf(copy, source);
  // Objects are not carried over, and the reference falls back to index 0 with an identity matrix.
  EXPECT_TRUE(copy->GetObjectIDs().empty());
  EXPECT_EQ(copy->GetReferenceObjectID().GetIndex(), 0u);
  EXPECT_TRUE(copy->GetReferenceMatrix().IsIdentity());
}

TEST(DecalCopy, AssignFromTakesNameAndTexturesOfADecalOnly) {
  CTavrinDecal* source = Customised();
  CTavrinDecal* decal = CTavrinDecal::Create(source->GetID().GetDocument());
  decal->AssignFrom(source);
  EXPECT_EQ(*decal->GetName(), CTavrinString(u"Logo"));
  EXPECT_EQ(decal->GetImageTexture().GetAngle(), 15.0);
  EXPECT_EQ(decal->GetMaskTexture().GetFileName(), source->GetMaskTexture().GetFileName());
  EXPECT_EQ(decal->GetAspect(), 4.0 / 3.0);  // not a texture: stays
  // (0, 0, 1) is the direction a new decal has; Customised's (0, 1, 0) was not copied.
  EXPECT_EQ(decal->GetDirection().Point(), Vector3d(0, 0, 1));

  CTavrinMaterial* material = CTavrinMaterial::Create(source->GetID().GetDocument());
  // A material source and a null source both leave the decal as it was, so its name is still the
  // one taken from the decal.
  decal->AssignFrom(material);
  decal->AssignFrom(nullptr);
  EXPECT_EQ(*decal->GetName(), CTavrinString(u"Logo"));
}

TEST(DecalRecord, KeepsSettingsObjectsAndReferenceButNotTheName) {
  Testing::CurrentReadRevision revision;
  CTavrinDecal* source = Customised();
  CTavrinDocument* document = source->GetID().GetDocument();
  // Only the first object is moved; its translation is what the loaded reference matrix must show.
  CTavrin3DObject* first = Place(CTavrin3DObject::Create(document), CTavrinMatrix::Translation(1, 0, 0));
  CTavrin3DObject* second = CTavrin3DObject::Create(document);
  source->AddObject(first);
  source->AddObject(second);

  Testing::RecordingArchive archive;
  ASSERT_TRUE(source->Save(archive));
  // No entity record: the image texture's record comes first.
  ASSERT_GE(archive.Values().size(), 2u);
  EXPECT_EQ(archive.Values()[0], Testing::ArchiveValue::Int(1));
  EXPECT_EQ(archive.Values()[1], Testing::ArchiveValue::String(u"/maps/logo.png"));

  CTavrinDecal* loaded = CTavrinDecal::Create(CTavrinDocument::CreateDocument(true));
  // The loaded decal's own name is kept to show that Load leaves it alone, since the record holds
  // no name.
  const CTavrinString ownName = *loaded->GetName();
  ASSERT_TRUE(loaded->Load(archive));
  // Every value written is consumed, so reading and writing agree on the record's length.
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(*loaded->GetName(), ownName);
  ExpectSettingsOf(loaded, source);
  // The first object added became the reference, and its placement is what was stored.
  ExpectMatrixNear(loaded->GetReferenceMatrix(), CTavrinMatrix::Translation(1, 0, 0));
  // Handles are read with fresh document UUIDs: compare what they name within it.
  std::vector<unsigned> indices;
  for (const CTavrinID& object : loaded->GetObjectIDs()) {
    EXPECT_EQ(object.GetType(), EntityType::k3DObject);
    indices.push_back(object.GetIndex());
  }
  // Objects come back in the order they were added, each as a 3D object handle.
  EXPECT_EQ(indices, (std::vector<unsigned>{first->GetID().GetIndex(), second->GetID().GetIndex()}));
  EXPECT_EQ(loaded->GetReferenceObjectID().GetIndex(), first->GetID().GetIndex());

  EXPECT_TRUE(Testing::StopsAtFirstFailure([source](Testing::RecordingArchive& a) { return source->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [document](Testing::RecordingArchive& a) { return CTavrinDecal::Create(document)->Load(a); }, archive));
}

// The reference passes to the first remaining object that still exists; an object of a cleared
// document is passed over, and with none left the reference stays as it was.
struct StaleObjectCase {
  const char* name;
  // Whether a live object is added after the stale one.
  bool liveObjectRemains;
};

class DecalReferenceWithStaleObjects : public ::testing::TestWithParam<StaleObjectCase> {};

TEST_P(DecalReferenceWithStaleObjects, PassesToTheFirstObjectThatStillExists) {
  const StaleObjectCase& c = GetParam();
  // The stale object's document sorts first, so its handle comes first in the set.
  CTavrinDocument* documents[] = {CTavrinDocument::CreateDocument(true), CTavrinDocument::CreateDocument(true)};
  std::sort(std::begin(documents), std::end(documents),
            [](const CTavrinDocument* a, const CTavrinDocument* b) { return a->GetUuid() < b->GetUuid(); });
  CTavrinDocument* cleared = documents[0];
  CTavrinDocument* kept = documents[1];
  CTavrinDecal* decal = CTavrinDecal::Create(kept);
  const CTavrinMatrix referencePlace = CTavrinMatrix::Translation(1, 0, 0);
  CTavrin3DObject* reference = Place(CTavrin3DObject::Create(kept), referencePlace);
  decal->AddObject(reference);
  // Placed at (0, 5, 0) so that a reference passed to this object would show a different matrix.
  decal->AddObject(Place(CTavrin3DObject::Create(cleared), CTavrinMatrix::Translation(0, 5, 0)));
  const CTavrinMatrix livePlace = Testing::QuarterTurnX();
  CTavrin3DObject* live = Place(CTavrin3DObject::Create(kept), livePlace);
  // In the second case the stale object is the only one left once the reference goes.
  if (c.liveObjectRemains) decal->AddObject(live);
  // Clearing the document leaves the second object's handle in the decal with nothing behind it.
  cleared->ClearDocument();

  // Removing the reference object is what makes the decal pick a new reference.
  decal->RemoveObject(reference);
  if (c.liveObjectRemains) {
    EXPECT_EQ(decal->GetReferenceObjectID(), live->GetID());
    ExpectMatrixNear(decal->GetReferenceMatrix(), livePlace);  // the reference had not moved
  } else {
    // With only the stale object left, the removed object stays the reference and keeps its
    // placement.
    EXPECT_EQ(decal->GetReferenceObjectID(), reference->GetID());
    ExpectMatrixNear(decal->GetReferenceMatrix(), referencePlace);
  }
  std::vector<CTavrin3DObject*> objects;
  decal->GetObjects(objects);
  // The stale object is not returned either, so only the live object, when it was added, is
  // listed.
  EXPECT_EQ(objects.size(), c.liveObjectRemains ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(, DecalReferenceWithStaleObjects,
                         ::testing::Values(StaleObjectCase{"ALiveObjectRemains", true},
                                           StaleObjectCase{"OnlyAStaleObjectRemains", false}),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
