/*
 * Tests that vertex normals disagreeing with their polygons' winding in world space get turned
 * around, either through a document's FixNormalsOrientation or through OrientNormalsToPolygons on
 * a list of roots. A table whose users all disagree is negated in place. A geometry placed both
 * plainly and under a mirror is split, so that each placement gets a table that agrees with it. A
 * geometry without normals gets computed ones. Each call returns the tables it changed or made,
 * and a repeated call returns an empty list and creates nothing.
 */
#include "model/scene/normal_orientation.h"

#include <gtest/gtest.h>

#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform_node.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/model/scene/scene_fixtures.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::DocumentIsConsistent;

// One triangle (0, 0, 0), (1, 0, 0), (0, 1, 0), counter-clockwise seen from +Z, with the normals
// `normalZ` along Z (no normals table for 0).
struct Triangle {
  // A single counter-clockwise triangle in z = 0, so its face normal seen from +Z points along +Z.
  Testing::GeometryParts parts = Testing::MakeGeometry({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  CTavrinVerticiesNormalsTable* normals = nullptr;

  // Zero leaves the geometry without a normals table, so the orientation code has to compute one.
  explicit Triangle(double normalZ) {
    if (normalZ == 0) return;
    normals = CTavrinVerticiesNormalsTable::Create(parts.document);
    for (int i = 0; i < 3; ++i) normals->AddVertex(0, 0, normalZ);
    parts.geometry->SetNormalsTable(normals);
  }
  // A new root object placing the geometry, mirrored in z when asked.
  CTavrin3DObject* Place(bool mirrored) {
    CTavrin3DObject* object = CTavrin3DObject::Create(parts.document);
    object->SetGeometry(parts.geometry);
    if (mirrored) Testing::Place(object, Testing::MirrorZ());
    return object;
  }
};

// The z components of every entry, in table order.
std::vector<double> ZOf(const CTavrin3DVectorsTable* table) {
  std::vector<double> z;
  for (unsigned i = 0; i < table->GetSize(); ++i) z.push_back(table->GetVertex(i).Z());
  return z;
}

// Both placements are plain, and normals at z = -1 disagree with the +Z face normal in both. The
// shared table is therefore flipped in place, and the geometry count shows that no copy was made.
TEST(NormalOrientation, ATableWhoseUsersAreAllInvertedIsNegatedInPlace) {
  Triangle triangle(-1);
  triangle.Place(false);
  triangle.Place(false);
  const std::vector<CTavrinVerticiesNormalsTable*> changed = triangle.parts.document->FixNormalsOrientation();
  EXPECT_EQ(changed, std::vector<CTavrinVerticiesNormalsTable*>{triangle.normals});
  EXPECT_EQ(ZOf(triangle.normals), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(triangle.parts.document->GetEntityCount(EntityType::kGeometry), 2u);  // nothing made
  EXPECT_TRUE(triangle.parts.document->FixNormalsOrientation().empty());
  EXPECT_TRUE(DocumentIsConsistent(triangle.parts.document));
}

// The mirror maps z to -z. The triangle lies in z = 0, so its winding stays the same, but world
// normals of +1 become -1. The plain placement agrees and the mirrored one does not.
TEST(NormalOrientation, AGeometryPlacedPlainAndMirroredIsSplit) {
  Triangle triangle(1);
  CTavrinDocument* document = triangle.parts.document;
  CTavrin3DObject* plain = triangle.Place(false);
  CTavrin3DObject* mirrored = triangle.Place(true);
  ASSERT_FALSE(plain->HasInvertedNormals());
  ASSERT_TRUE(mirrored->HasInvertedNormals());

  // The list holds the original table first and the new negated copy second.
  const std::vector<CTavrinVerticiesNormalsTable*> changed = document->FixNormalsOrientation();
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0], triangle.normals);
  CTavrinVerticiesNormalsTable* negated = changed[1];
  EXPECT_EQ(ZOf(triangle.normals), (std::vector<double>{1, 1, 1}));  // the old table is untouched
  EXPECT_EQ(ZOf(negated), (std::vector<double>{-1, -1, -1}));
  // The mirrored object keeps its geometry, which now holds the negated copy; the plain one moves to
  // a new geometry with the same vertices and polygons and the old normals.
  EXPECT_EQ(mirrored->GetGeometry(), triangle.parts.geometry);
  EXPECT_EQ(triangle.parts.geometry->GetNormalsTable(), negated);
  CTavrinGeometry* keeper = plain->GetGeometry();
  ASSERT_NE(keeper, triangle.parts.geometry);
  EXPECT_EQ(keeper->GetNormalsTable(), triangle.normals);
  EXPECT_EQ(keeper->GetVerticesTable(), triangle.parts.vertices);
  EXPECT_EQ(keeper->GetPolygonsTable(), triangle.parts.polygons);
  EXPECT_FALSE(plain->HasInvertedNormals());
  EXPECT_FALSE(mirrored->HasInvertedNormals());
  EXPECT_TRUE(DocumentIsConsistent(document));

  // The counts are taken after the split, so the second call is shown to create no geometry and no
  // table.
  const unsigned geometries = document->GetEntityCount(EntityType::kGeometry);
  const unsigned tables = document->GetEntityCount(EntityType::kVerticiesNormalsTable);
  EXPECT_TRUE(document->FixNormalsOrientation().empty());
  EXPECT_EQ(document->GetEntityCount(EntityType::kGeometry), geometries);
  EXPECT_EQ(document->GetEntityCount(EntityType::kVerticiesNormalsTable), tables);
  EXPECT_EQ(ZOf(negated), (std::vector<double>{-1, -1, -1}));
}

// Computed normals follow the winding (+Z). Computing them for a plain placement is not reported
// as a change, but under a mirror the computed table is turned to -Z and reported.
TEST(NormalOrientation, MissingNormalsAreComputedAndTurnedOnlyUnderAMirror) {
  Triangle plainTriangle(0);
  CTavrin3DObject* plain = plainTriangle.Place(false);
  EXPECT_TRUE(plainTriangle.parts.document->FixNormalsOrientation().empty());
  ASSERT_NE(plain->GetGeometry()->GetNormalsTable(), nullptr);
  EXPECT_EQ(ZOf(plain->GetGeometry()->GetNormalsTable()), (std::vector<double>{1, 1, 1}));

  Triangle mirroredTriangle(0);
  CTavrin3DObject* mirrored = mirroredTriangle.Place(true);
  EXPECT_EQ(mirroredTriangle.parts.document->FixNormalsOrientation().size(), 1u);
  EXPECT_EQ(ZOf(mirrored->GetGeometry()->GetNormalsTable()), (std::vector<double>{-1, -1, -1}));
}

// Roots are walked down to their descendants. An empty root and a null entry in the list are both
// passed over without changing anything.
TEST(NormalOrientation, ObjectsBelowRootsAreReachedAndEmptyRootsChangeNothing) {
  Triangle triangle(-1);
  CTavrinDocument* document = triangle.parts.document;
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  triangle.Place(false)->SetParent(group);
  EXPECT_TRUE(OrientNormalsToPolygons({CTavrinTransformNode::Create(document), nullptr}).empty());
  EXPECT_EQ(ZOf(triangle.normals), (std::vector<double>{-1, -1, -1}));
  EXPECT_EQ(OrientNormalsToPolygons({group}).size(), 1u);
  EXPECT_EQ(ZOf(triangle.normals), (std::vector<double>{1, 1, 1}));
}

}  // namespace
}  // namespace Tavrin
