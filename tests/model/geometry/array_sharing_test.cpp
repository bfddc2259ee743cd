/*
 * Tests ShareOsgArrays, a pass over a document that rewrites the vertex, normal, texture
 * coordinate and polygon tables its 3D objects use. The fixture builds one shared set of tables
 * with 100 entries each, and its helpers add polygons tables, geometries and objects that use
 * them. Faces renders each object's polygons as the position, normal and texture coordinate of
 * every corner. Each test records those strings, runs the pass and checks that nothing visible
 * changed while tables were compacted, kept, skipped or copied. It also checks that the document
 * still passes the consistency checks.
 */
#include "model/geometry/array_sharing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform_node.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

// A missing table prints "-", so an object without normals still yields comparable text instead of
// dereferencing null.
std::string Vector(const CTavrin3DVectorsTable* table, int index) {
  if (!table) return "-";
  const CTavrin3DVertex v = table->GetVertex(static_cast<unsigned>(index));
  return std::to_string(v.X()) + " " + std::to_string(v.Y()) + " " + std::to_string(v.Z());
}

// What an object shows: every corner of every polygon as its position, normal and texture coordinate.
std::string Faces(const CTavrin3DObject* object) {
  // The positions and normals come from the geometry, while the texture coordinates belong to the
  // object itself. Objects sharing a geometry can therefore still differ in coordinates.
  const CTavrinGeometry* geometry = object->GetGeometry();
  const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
  const CTavrinTextureCoordinatesTable* coordinates = object->GetTextureCoordinatesTable();
  std::string text;
  // All three tables are read with the same polygon index. The text stays equal only if the pass
  // keeps positions, normals and coordinates in step when it renumbers them.
  for (unsigned i = 0; i < polygons->GetSize(); ++i) {
    for (int index : polygons->GetPolygon(i)->indices) {
      text.append("(").append(Vector(geometry->GetVerticesTable(), index)).append(" / ").append(Vector(geometry->GetNormalsTable(), index));
      // Objects without a texture coordinates table print only the position and the normal of each
      // corner.
      if (coordinates) {
        const CTavrinTextureCoordinate uv = coordinates->GetTextureCoordinate(static_cast<unsigned>(index));
        text.append(" / ").append(std::to_string(uv.u)).append(" ").append(std::to_string(uv.v));
      }
      text += ") ";
    }
    text += "| ";
  }
  return text;
}

// A document with one vertices table of 100 vertices (i, 0, 0), normals (0, 0, i) and texture
// coordinates (i, -i) shared by the objects the tests add.
class ArraySharing : public ::testing::Test {
 protected:
  // Entry i carries i in a different place in each table, so a corner's text names its old index.
  // Index 12 shows position (12, 0, 0), normal (0, 0, 12) and coordinate (12, -12).
  void SetUp() override {
    document_ = CTavrinDocument::CreateDocument(true);
    vertices_ = CTavrinVerticiesTable::Create(document_);
    normals_ = CTavrinVerticiesNormalsTable::Create(document_);
    coordinates_ = CTavrinTextureCoordinatesTable::Create(document_);
    for (int i = 0; i < 100; ++i) {
      vertices_->AddVertex(i, 0, 0);
      normals_->AddVertex(0, 0, i);
      coordinates_->AddTextureCoordinate(i, -i);
    }
  }

  // Each inner list is one polygon's corner indices into the shared tables. Every polygon is added
  // with the same trailing arguments.
  CTavrinPolygonsTable* Polygons(const std::vector<std::vector<int>>& polygons) {
    CTavrinPolygonsTable* table = CTavrinPolygonsTable::Create(document_);
    for (const std::vector<int>& p : polygons) table->AddPolygon(p.data(), static_cast<int>(p.size()), false, 0, 0);
    return table;
  }

  // The vertices table is always the fixture's own. Only the normals table varies between tests,
  // and it may be null.
  CTavrinGeometry* Geometry(CTavrinPolygonsTable* polygons, CTavrinVerticiesNormalsTable* normals) {
    CTavrinGeometry* geometry = CTavrinGeometry::Create(document_);
    geometry->SetVerticesTable(vertices_);
    geometry->SetNormalsTable(normals);
    geometry->SetPolygonsTable(polygons);
    return geometry;
  }

  CTavrin3DObject* Object(CTavrinGeometry* geometry, CTavrinTextureCoordinatesTable* coordinates) {
    CTavrin3DObject* object = CTavrin3DObject::Create(document_);
    object->SetGeometry(geometry);
    object->SetTextureCoordinatesTable(coordinates);
    // Recorded so that ShareAndExpectSameFaces can compare every object's faces before and after
    // the pass.
    objects_.push_back(object);
    return object;
  }

  // Runs the pass and checks that every object shows the same faces as before.
  // `consistentBefore`: the document passes the invariant checks before the pass, and must after it.
  void ShareAndExpectSameFaces(bool consistentBefore = true) {
    std::vector<std::string> before;
    // The faces are captured before the pass because the pass replaces the tables in place.
    for (CTavrin3DObject* object : objects_) before.push_back(Faces(object));
    ShareOsgArrays(document_);
    for (std::size_t i = 0; i < objects_.size(); ++i) EXPECT_EQ(Faces(objects_[i]), before[i]) << "object " << i;
    if (consistentBefore) {
      EXPECT_TRUE(Testing::DocumentIsConsistent(document_));
    }
  }

  unsigned Count(int type) const { return document_->GetEntityCount(type); }

  CTavrinDocument* document_ = nullptr;
  CTavrinVerticiesTable* vertices_ = nullptr;
  CTavrinVerticiesNormalsTable* normals_ = nullptr;
  CTavrinTextureCoordinatesTable* coordinates_ = nullptr;
  std::vector<CTavrin3DObject*> objects_;
};

// The objects use the disjoint indices 10–19 and 50–59, so each gets private tables of exactly ten
// entries. The original shared tables are left empty.
TEST_F(ArraySharing, ObjectsWithTheirOwnPolygonsGetCompactTables) {
  CTavrin3DObject* a = Object(Geometry(Polygons({{10, 11, 12}, {13, 14, 15, 16}, {17, 18, 19}}), normals_), coordinates_);
  CTavrin3DObject* b = Object(Geometry(Polygons({{59, 50, 51}, {52, 53, 54}, {55, 56, 57}, {58, 59, 50}}), normals_), coordinates_);
  ShareAndExpectSameFaces();

  for (CTavrin3DObject* object : {a, b}) {
    CTavrinGeometry* geometry = object->GetGeometry();
    ASSERT_NE(geometry->GetVerticesTable(), vertices_);
    EXPECT_EQ(geometry->GetVerticesTable()->GetSize(), 10u);
    EXPECT_EQ(geometry->GetNormalsTable()->GetSize(), 10u);
    EXPECT_EQ(object->GetTextureCoordinatesTable()->GetSize(), 10u);
  }
  // Ascending old positions: the first object's vertices are the old 10 to 19.
  EXPECT_EQ(Vector(a->GetGeometry()->GetVerticesTable(), 0), "10.000000 0.000000 0.000000");
  // 59 is b's largest old index, and old positions keep their ascending order, so 59 lands at the
  // last new slot, 9.
  EXPECT_EQ(Vector(b->GetGeometry()->GetVerticesTable(), 9), "59.000000 0.000000 0.000000");
  // Every corner, the quadrilateral's fourth included, now counts from 0.
  const CTavrinPolygon* quad = a->GetGeometry()->GetPolygonsTable()->GetPolygon(1);
  // The old corners 13..16 become 3..6 because the old index 10 maps to 0.
  EXPECT_EQ(std::vector<int>(quad->indices.begin(), quad->indices.end()), std::vector<int>({3, 4, 5, 6}));
  EXPECT_EQ(vertices_->GetSize(), 0u);
  EXPECT_EQ(normals_->GetSize(), 0u);
  EXPECT_EQ(coordinates_->GetSize(), 0u);
}

// The pass must be repeatable. A second run adds no vertices tables and changes no faces, and the
// objects without coordinates or normals keep them absent.
TEST_F(ArraySharing, SecondRunChangesNothing) {
  Object(Geometry(Polygons({{1, 2, 3}}), normals_), coordinates_);
  Object(Geometry(Polygons({{4, 5, 6}}), normals_), nullptr);
  Object(Geometry(Polygons({{7, 8, 9}}), nullptr), coordinates_);
  ShareAndExpectSameFaces();
  EXPECT_EQ(objects_[1]->GetTextureCoordinatesTable(), nullptr);
  EXPECT_EQ(objects_[2]->GetGeometry()->GetNormalsTable(), nullptr);
  const unsigned tables = Count(EntityType::kVerticiesTable);
  const std::string faces = Faces(objects_[0]) + Faces(objects_[1]) + Faces(objects_[2]);
  ShareOsgArrays(document_);
  EXPECT_EQ(Count(EntityType::kVerticiesTable), tables);
  EXPECT_EQ(Faces(objects_[0]) + Faces(objects_[1]) + Faces(objects_[2]), faces);
}

// Both objects use the same geometry and coordinates table, so nothing differs between them. The
// 100-entry table stays as it is even though only indices 1–3 are in use.
TEST_F(ArraySharing, ObjectsSharingAllTheirTablesKeepSharingThem) {
  CTavrinGeometry* geometry = Geometry(Polygons({{1, 2, 3}}), normals_);
  Object(geometry, coordinates_);
  Object(geometry, coordinates_);
  // A second vertices table whose one object uses tables of its own.
  CTavrinVerticiesTable* own = CTavrinVerticiesTable::Create(document_);
  for (int i = 0; i < 3; ++i) own->AddVertex(i, i, i);
  CTavrinGeometry* alone = CTavrinGeometry::Create(document_);
  alone->SetVerticesTable(own);
  alone->SetPolygonsTable(Polygons({{0, 1, 2}}));
  Object(alone, nullptr);
  // Counted before the pass, so the checks below show that no vertices or polygons table was
  // created.
  const unsigned tables = Count(EntityType::kVerticiesTable), polygons = Count(EntityType::kPolygonsTable);
  ShareAndExpectSameFaces();
  EXPECT_EQ(Count(EntityType::kVerticiesTable), tables);
  EXPECT_EQ(Count(EntityType::kPolygonsTable), polygons);
  EXPECT_EQ(geometry->GetVerticesTable(), vertices_);
  EXPECT_EQ(vertices_->GetSize(), 100u);
  EXPECT_EQ(own->GetSize(), 3u);
}

// Object 0 is hidden and object 1's parent group is suppressed, so no visible object uses the
// shared tables. The pass then leaves them at 100 entries.
TEST_F(ArraySharing, TablesOnlyHiddenObjectsReachAreLeftAlone) {
  Object(Geometry(Polygons({{1, 2, 3}}), normals_), coordinates_)->SetHidden(true);
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document_);
  Object(Geometry(Polygons({{4, 5, 6}}), normals_), nullptr)->SetParent(group);
  group->SetSuppressed(true);
  ShareAndExpectSameFaces();
  EXPECT_EQ(objects_[0]->GetGeometry()->GetVerticesTable(), vertices_);
  EXPECT_EQ(vertices_->GetSize(), 100u);

  // Once a visible object lists the table, the hidden ones take part in the grouping too.
  Object(Geometry(Polygons({{7, 8, 9}}), normals_), coordinates_);
  ShareAndExpectSameFaces();
  // After the second pass, every object, hidden ones included, holds a table of just the three
  // vertices its single triangle uses.
  for (CTavrin3DObject* object : objects_) EXPECT_EQ(object->GetGeometry()->GetVerticesTable()->GetSize(), 3u);
}

// Groups that share a geometry or a polygons table: the one re-indexed must not change the other's
// faces.
TEST_F(ArraySharing, SharedGeometryOrPolygonsAreCopiedForTheirGroup) {
  // red and plain share one geometry but differ in texture coordinates. left and right share one
  // polygons table but differ in normals.
  CTavrin3DObject* red = Object(Geometry(Polygons({{20, 21, 22}, {22, 23, 20}}), normals_), coordinates_);
  CTavrin3DObject* plain = Object(red->GetGeometry(), nullptr);
  CTavrinPolygonsTable* shared = Polygons({{30, 31, 32}});
  CTavrinVerticiesNormalsTable* otherNormals = CTavrinVerticiesNormalsTable::Create(document_);
  // These normals (1, 0, i) differ from the shared (0, 0, i), so left and right print different
  // faces from the same polygons table.
  for (int i = 0; i < 100; ++i) otherNormals->AddVertex(1, 0, i);
  CTavrin3DObject* left = Object(Geometry(shared, normals_), nullptr);
  CTavrin3DObject* right = Object(Geometry(shared, otherNormals), nullptr);
  ShareAndExpectSameFaces();
  EXPECT_NE(red->GetGeometry(), plain->GetGeometry());
  EXPECT_NE(left->GetGeometry()->GetPolygonsTable(), right->GetGeometry()->GetPolygonsTable());
  for (CTavrin3DObject* object : objects_) {
    EXPECT_NE(object->GetGeometry()->GetVerticesTable(), vertices_);
    // No object keeps the 100-entry table. The largest compacted table holds red's four distinct
    // indices 20–23.
    EXPECT_LE(object->GetGeometry()->GetVerticesTable()->GetSize(), 4u);
  }
}

TEST_F(ArraySharing, StaleUsersAndNullDocumentsAreSkipped) {
  // A null document is accepted and does nothing.
  ShareOsgArrays(nullptr);
  Object(Geometry(Polygons({{1, 2, 3}}), normals_), coordinates_);
  Object(Geometry(Polygons({{4, 5, 6}}), normals_), coordinates_);
  // A user whose document was cleared: its handle no longer resolves.
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);
  // A geometry from a second document is registered as a user of vertices_, and then that document
  // is cleared. The stale user makes the document fail the consistency checks before the pass,
  // hence the false argument.
  vertices_->AddUser(CTavrinGeometry::Create(other));
  other->ClearDocument();
  ShareAndExpectSameFaces(false);
  // The live users are still compacted to the three vertices of their one triangle, with the stale
  // user skipped.
  EXPECT_EQ(objects_[0]->GetGeometry()->GetVerticesTable()->GetSize(), 3u);
}

}  // namespace
}  // namespace Tavrin
