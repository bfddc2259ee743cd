/*
 * Tests a 3D object's behaviour. It checks whether the object's vertex normals run against its
 * polygons' winding in world space, and that it copies a default-document material per object but
 * shares materials of its own document. It also checks that the user sets of referenced entities
 * are kept in step with the setters, and that hiding all users hides a material. Further tests
 * cover decal membership with a reference object that passes to the next member, bounding boxes
 * added only when they have volume or area, cloning followed by remapping references into the
 * target document, and saving and loading the references through a recording archive.
 */
#include "model/scene/object_3d.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/decal.h"
#include "model/materials/material.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/document_test.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::DocumentIsConsistent;

// A 3D object placing a geometry of `points`, `normals` (one per point) and `polygons`.
struct Mesh {
  // The parts are built in the initialiser list, so the constructor body can add a normals table
  // to an existing geometry.
  Testing::GeometryParts parts;
  CTavrinVerticiesNormalsTable* normals = nullptr;
  CTavrin3DObject* object = nullptr;

  // The normals are indexed like the points, one per point; polygons hold indices into both
  // tables.
  Mesh(const std::vector<Vector3d>& points, const std::vector<Vector3d>& normalVectors,
       const std::vector<std::vector<int>>& polygons)
      : parts(Testing::MakeGeometry(points, polygons)) {
    normals = CTavrinVerticiesNormalsTable::Create(parts.document);
    for (const Vector3d& n : normalVectors) normals->AddVertex(n.x, n.y, n.z);
    parts.geometry->SetNormalsTable(normals);
    object = CTavrin3DObject::Create(parts.document);
    object->SetGeometry(parts.geometry);
  }
};

const std::vector<Vector3d> kTriangle = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
const Vector3d kUp{0, 0, 1};
const Vector3d kDown{0, 0, -1};

struct InvertedCase {
  const char* name;
  std::vector<Vector3d> points;
  std::vector<Vector3d> normals;
  std::vector<std::vector<int>> polygons;
  // Whether the expected HasInvertedNormals answer is true.
  bool mirrored;  // placed under a parent that mirrors z
  bool inverted;
};

// An L-shaped hexagon, counter-clockwise seen from +Z, whose first three corners turn clockwise.
const std::vector<Vector3d> kConcaveL = {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}};

// The triangle lies in z = 0, so mirroring z turns the normals but not the winding. In the
// degenerate case, {3,3,3} has no area and {0,2,1} winds clockwise from +Z, so up normals
// disagree. Entries 7 and -1 lie outside the tables, no polygon decides, and the answer is false.
const InvertedCase kInvertedCases[] = {
    {"NormalsAlongTheWindingAgree", kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}}, false, false},
    {"NormalsAgainstTheWindingAreInverted", kTriangle, {kDown, kDown, kDown}, {{0, 1, 2}}, false, true},
    {"AMirroringPlacementTurnsTheNormalsOnly", kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}}, true, true},
    {"AMirroringPlacementOfDownNormalsAgrees", kTriangle, {kDown, kDown, kDown}, {{0, 1, 2}}, true, false},
    {"ADegenerateFirstPolygonIsPassedOver", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
     {kUp, kUp, kUp, kUp}, {{3, 3, 3}, {0, 2, 1}}, false, true},
    // The degenerate polygon's normals count into the running sum: two up, one down decides up.
    {"ASkippedPolygonsNormalsStillCount", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}},
     {kUp, kUp, kDown, kUp}, {{3, 3, 3}, {0, 1, 2}}, false, false},
    {"PolygonsOfTwoEntriesAreSkipped", kTriangle, {kDown, kDown, kDown}, {{0, 1}, {0, 1, 2}}, false, true},
    {"EntriesOutsideTheTablesAreSkipped", kTriangle, {kDown, kDown, kDown}, {{0, 1, 7}, {0, -1, 2}}, false, false},
    {"AConcavePolygonIsJudgedByAllItsCorners", kConcaveL, std::vector<Vector3d>(6, kUp), {{0, 1, 2, 3, 4, 5}}, false,
     false},
    {"AConcavePolygonWithDownNormalsIsInverted", kConcaveL, std::vector<Vector3d>(6, kDown), {{0, 1, 2, 3, 4, 5}},
     false, true},
    {"NoPolygonThatDecidesIsNotInverted", kTriangle, {kDown, kDown, kDown}, {{0, 0, 0}}, false, false},
};

class ObjectInvertedNormals : public ::testing::TestWithParam<InvertedCase> {};

TEST_P(ObjectInvertedNormals, ComparesFaceAndVertexNormalsInWorldSpace) {
  const InvertedCase& c = GetParam();
  Mesh mesh(c.points, c.normals, c.polygons);
  if (c.mirrored) {
    // The parent carries the mirror, so the object's world matrix mirrors z while its own
    // placement stays the identity.
    CTavrinTransformNode* parent = Testing::Place(CTavrinTransformNode::Create(mesh.parts.document), Testing::MirrorZ());
    mesh.object->SetParent(parent);
  }
  EXPECT_EQ(mesh.object->HasInvertedNormals(), c.inverted);
}

INSTANTIATE_TEST_SUITE_P(, ObjectInvertedNormals, ::testing::ValuesIn(kInvertedCases),
                         Testing::CaseName{});

class ObjectInvertedNormalsWithout : public Testing::DocumentTest {};

// Without a geometry, or with a geometry that has no normals table, the answer is false rather
// than a failure.
TEST_F(ObjectInvertedNormalsWithout, TablesOrGeometryAnswersFalse) {
  CTavrin3DObject* bare = CTavrin3DObject::Create(document);
  EXPECT_FALSE(bare->HasInvertedNormals());
  Testing::GeometryParts parts = Testing::MakeGeometry(kTriangle, {{0, 1, 2}});  // no normals table
  bare->SetGeometry(parts.geometry);
  EXPECT_FALSE(bare->HasInvertedNormals());
}

// A material from the registry's default document is never shared. Each object gets its own copy
// in the object's document, and the original gains no users.
TEST(ObjectMaterial, ADefaultDocumentMaterialBecomesACopyPerObject) {
  CTavrinMaterial* library = CTavrinMaterial::Create(CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument());
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrin3DObject* first = CTavrin3DObject::Create(document);
  CTavrin3DObject* second = CTavrin3DObject::Create(document);
  first->SetMaterial(library);
  second->SetMaterial(library);

  CTavrinMaterial* firstCopy = first->GetMaterial();
  CTavrinMaterial* secondCopy = second->GetMaterial();
  ASSERT_NE(firstCopy, nullptr);
  ASSERT_NE(secondCopy, nullptr);
  EXPECT_NE(firstCopy, library);
  EXPECT_NE(firstCopy, secondCopy);
  EXPECT_EQ(firstCopy->GetID().GetDocument(), document);
  EXPECT_EQ(firstCopy->GetUsers(), CTavrinIDSet{first->GetID()});
  EXPECT_TRUE(library->GetUsers().empty());
  EXPECT_TRUE(DocumentIsConsistent(document));

  // A material of the object's own document is shared; changing it leaves the old one's users.
  first->SetMaterial(secondCopy);
  EXPECT_TRUE(firstCopy->GetUsers().empty());
  EXPECT_EQ(secondCopy->GetUsers().size(), 2u);
  first->SetMaterial(nullptr);
  EXPECT_EQ(secondCopy->GetUsers(), CTavrinIDSet{second->GetID()});
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// A material is hidden only while every one of its users is hidden, and showing any single user
// shows it again.
TEST(ObjectMaterial, HidingAllUsersHidesTheMaterialAndShowingOneShowsIt) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* material = CTavrinMaterial::Create(document);
  CTavrin3DObject* first = CTavrin3DObject::Create(document);
  CTavrin3DObject* second = CTavrin3DObject::Create(document);
  first->SetMaterial(material);
  second->SetMaterial(material);
  first->SetHidden(true);
  EXPECT_FALSE(material->IsHidden());
  second->SetHidden(true);
  EXPECT_TRUE(material->IsHidden());
  first->SetHidden(false);
  EXPECT_FALSE(material->IsHidden());
}

// Setting a reference adds the object to the referenced entity's user set; setting null removes
// it.
TEST(ObjectReferences, SettersKeepTheUserSets) {
  Mesh mesh(kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}});
  CTavrinDocument* document = mesh.parts.document;
  CTavrinTextureCoordinatesTable* coordinates = CTavrinTextureCoordinatesTable::Create(document);
  mesh.object->SetTextureCoordinatesTable(coordinates);
  EXPECT_EQ(mesh.parts.geometry->GetUsers(), CTavrinIDSet{mesh.object->GetID()});
  EXPECT_EQ(coordinates->GetUsers(), CTavrinIDSet{mesh.object->GetID()});
  EXPECT_TRUE(DocumentIsConsistent(document));

  mesh.object->SetGeometry(nullptr);
  mesh.object->SetTextureCoordinatesTable(nullptr);
  EXPECT_TRUE(mesh.parts.geometry->GetUsers().empty());
  EXPECT_TRUE(coordinates->GetUsers().empty());
  EXPECT_TRUE(coordinates->IsHidden());  // no visible holder is left
  // After clearing the geometry, its ID has index 0.
  EXPECT_EQ(mesh.object->GetGeometryID().GetIndex(), 0u);
  EXPECT_TRUE(DocumentIsConsistent(document));
}

class ObjectDecal : public Testing::DocumentTest {};

// Switching to another decal removes only this object from the old decal's list. The decal
// transform made for the first decal is kept rather than replaced.
TEST_F(ObjectDecal, LeavingADecalTakesOnlyThisObjectOut) {
  CTavrinDecal* decal = CTavrinDecal::Create(document);
  CTavrinDecal* other = CTavrinDecal::Create(document);
  CTavrin3DObject* first = CTavrin3DObject::Create(document);
  CTavrin3DObject* second = CTavrin3DObject::Create(document);
  first->SetDecal(decal);
  second->SetDecal(decal);
  ASSERT_NE(first->GetDecalTransform(), nullptr);  // made with the first decal
  ASSERT_NE(first->GetDecalTextureCoordinates(), nullptr);
  CTavrinTransform* decalTransform = first->GetDecalTransform();

  first->SetDecal(other);
  std::vector<CTavrin3DObject*> objects;
  decal->GetObjects(objects);
  EXPECT_EQ(objects, std::vector<CTavrin3DObject*>{second});
  EXPECT_EQ(second->GetDecal(), decal);
  EXPECT_EQ(first->GetDecal(), other);
  EXPECT_EQ(first->GetDecalTransform(), decalTransform);  // kept: one was set already
  EXPECT_TRUE(DocumentIsConsistent(document));
}

// The first object added becomes the reference, and the decal's reference matrix is that object's
// placement. Removing the reference passes the role to the next object in the list.
TEST_F(ObjectDecal, TheReferenceFollowsToTheNextObject) {
  CTavrinDecal* decal = CTavrinDecal::Create(document);
  const CTavrinMatrix firstPlace = CTavrinMatrix::Translation(1, 0, 0);
  const CTavrinMatrix secondPlace = Testing::QuarterTurnX();
  CTavrin3DObject* first = Testing::Place(CTavrin3DObject::Create(document), firstPlace);
  CTavrin3DObject* second = Testing::Place(CTavrin3DObject::Create(document), secondPlace);
  CTavrin3DObject* third = CTavrin3DObject::Create(document);
  decal->AddObject(first);
  decal->AddObject(second);
  decal->AddObject(third);
  EXPECT_EQ(decal->GetReferenceObjectID(), first->GetID());
  Testing::ExpectMatrixNear(decal->GetReferenceMatrix(), firstPlace);

  decal->RemoveObject(CTavrin3DObject::Create(document));  // not listed: nothing
  EXPECT_EQ(decal->GetReferenceObjectID(), first->GetID());
  decal->RemoveObject(first);
  EXPECT_EQ(decal->GetReferenceObjectID(), second->GetID());
  Testing::ExpectMatrixNear(decal->GetReferenceMatrix(), secondPlace);
  decal->RemoveObject(third);
  decal->RemoveObject(second);
  EXPECT_EQ(decal->GetReferenceObjectID(), second->GetID());  // the last one leaves it as it was
  EXPECT_TRUE(decal->GetObjectIDs().empty());
}

// The triangle's maximum corner is (1, 1, 0), taken from its points. A geometry whose three points
// coincide still has its box computed, but the box is not added because it has neither volume nor
// area.
TEST(ObjectBoxes, TheGeometrysBoxIsComputedOnceAndAddedWhenItHasVolumeOrArea) {
  Mesh mesh(kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}});
  std::vector<CTavrinBoundingBox> boxes;
  mesh.object->ExpandBoundingBox(boxes, 0);
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].GetMaximum().Point(), Vector3d(1, 1, 0));
  EXPECT_TRUE(mesh.parts.geometry->GetBoundingBox().IsValid());

  Mesh point({{2, 2, 2}, {2, 2, 2}, {2, 2, 2}}, {kUp, kUp, kUp}, {{0, 1, 2}});
  boxes.clear();
  point.object->ExpandBoundingBox(boxes, 0);
  EXPECT_TRUE(boxes.empty());
  EXPECT_TRUE(point.parts.geometry->GetBoundingBox().IsValid());  // computed nevertheless
}

// The clone lives in the target document but still points at the source's material and geometry.
// RemapAfterClone replaces the kinds named in the mask with target copies, making one copy per
// source entity that every remapped clone shares. The geometry copy comes without a vertices
// table, and the source material keeps only its two source users.
TEST(ObjectCopy, CloneTakesNameAndReferencesAndRemapReplacesThemOncePerProcess) {
  Mesh mesh(kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}});
  CTavrinDocument* source = mesh.parts.document;
  CTavrinMaterial* material = CTavrinMaterial::Create(source);
  mesh.object->SetMaterial(material);
  mesh.object->SetName(u"Chair");
  CTavrin3DObject* sibling = CTavrin3DObject::Create(source);
  sibling->SetMaterial(material);
  sibling->SetGeometry(mesh.parts.geometry);

  CTavrinDocument* target = CTavrinDocument::CreateDocument(true);
  auto* copy = static_cast<CTavrin3DObject*>(mesh.object->Clone(target, true));
  auto* siblingCopy = static_cast<CTavrin3DObject*>(sibling->Clone(target, false));
  EXPECT_EQ(copy->GetID().GetDocument(), target);
  EXPECT_EQ(*copy->GetName(), CTavrinString(u"Chair"));
  EXPECT_EQ(copy->GetGeometry(), mesh.parts.geometry);  // still the source's until remapped
  EXPECT_EQ(copy->GetMaterial(), material);

  copy->RemapAfterClone(target, EntityType::kMaterial | EntityType::kGeometry);
  siblingCopy->RemapAfterClone(target, EntityType::kMaterial | EntityType::kGeometry);
  ASSERT_NE(copy->GetMaterial(), material);
  EXPECT_EQ(copy->GetMaterial()->GetID().GetDocument(), target);
  EXPECT_EQ(siblingCopy->GetMaterial(), copy->GetMaterial());  // one copy per source material
  EXPECT_EQ(copy->GetGeometry()->GetID().GetDocument(), target);
  EXPECT_EQ(copy->GetGeometry()->GetVerticesTable(), nullptr);  // an empty geometry
  EXPECT_EQ(siblingCopy->GetGeometry(), copy->GetGeometry());
  EXPECT_EQ(material->GetUsers().size(), 2u);  // the source objects only
  EXPECT_TRUE(DocumentIsConsistent(source));
  EXPECT_TRUE(DocumentIsConsistent(target));
}

// A save-then-load round trip must consume the whole archive. The loaded IDs keep the saved
// indices and types, and the empty decal reference loads with index 0. Both saving and loading are
// also checked with StopsAtFirstFailure, with loading fed the recorded archive.
TEST(ObjectRecord, SavesTheSixHandlesAfterTheNodeAndLoadsThemAsVisibleHolders) {
  // Held for the whole test, so that saving and loading use the same read revision.
  Testing::CurrentReadRevision revision;
  Mesh mesh(kTriangle, {kUp, kUp, kUp}, {{0, 1, 2}});
  mesh.object->SetMaterial(CTavrinMaterial::Create(mesh.parts.document));
  Testing::RecordingArchive archive;
  ASSERT_TRUE(mesh.object->Save(archive));
  CTavrin3DObject* loaded = CTavrin3DObject::Create(mesh.parts.document);
  ASSERT_TRUE(loaded->Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded->GetGeometryID().GetIndex(), mesh.parts.geometry->GetID().GetIndex());
  EXPECT_EQ(loaded->GetMaterialID().GetType(), EntityType::kMaterial);
  EXPECT_EQ(loaded->GetDecalID().GetIndex(), 0u);
  // Loaded references come back as visible holders, whatever their state was when they were saved.
  EXPECT_FALSE(loaded->GetMaterialID().IsHolderHidden());
  EXPECT_TRUE(Testing::StopsAtFirstFailure([&mesh](Testing::RecordingArchive& a) { return mesh.object->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [&mesh](Testing::RecordingArchive& a) { return CTavrin3DObject::Create(mesh.parts.document)->Load(a); }, archive));
}

}  // namespace
}  // namespace Tavrin
