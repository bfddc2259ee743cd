/*
 * Tests how a geometry builds per-vertex normals from its vertices and polygons tables, and how it
 * keeps its table handles, users, hidden state and archive records. The parameterized suite builds
 * each geometry with MakeGeometry and may install a starting normals table. It then calls
 * ComputeVertexNormals and compares the result entry by entry through ExpectNormals. The remaining
 * tests check which document a new normals table joins, the user bookkeeping of the table setters,
 * hiding passed on to the table handles, a Save/Load round trip through a RecordingArchive, and a
 * document-wide pass that follows document instances.
 */
#include "model/geometry/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/scene/document_instance.h"
#include "model/core/document_registry.h"
#include "model/scene/object_3d.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/recording_archive.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::MakeGeometry;
using Testing::RecordingArchive;

// The component of the unit vector halfway between two perpendicular unit normals. For example,
// (0,0,1)+(0,1,0) = (0,1,1) has length sqrt(2), so each non-zero component is 1/sqrt(2) =
// sqrt(0.5).
const double kHalf = std::sqrt(0.5);

// Asserts the size first, so the loop never reads past the table. The 1e-6 tolerance absorbs
// rounding in normalized values such as kHalf, and the streamed index names the failing entry.
void ExpectNormals(const CTavrin3DVectorsTable* table, const std::vector<Vector3d>& expected) {
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(table->GetSize(), expected.size());
  for (unsigned i = 0; i < expected.size(); ++i) {
    const CTavrin3DVertex n = table->GetVertex(i);
    EXPECT_NEAR(n.X(), expected[i].x, 1e-6) << "normal " << i;
    EXPECT_NEAR(n.Y(), expected[i].y, 1e-6) << "normal " << i;
    EXPECT_NEAR(n.Z(), expected[i].z, 1e-6) << "normal " << i;
  }
}

// One normals scenario. `force` is handed straight to ComputeVertexNormals, and `expected` holds
// one normal per vertex, in vertex order.
struct NormalsCase {
  const char* name;
  std::vector<Vector3d> points;
  std::vector<std::vector<int>> polygons;
  std::vector<Vector3d> initialNormals;  // empty: no normals table
  bool force;
  std::vector<Vector3d> expected;
};

class GeometryVertexNormals : public ::testing::TestWithParam<NormalsCase> {};

// The optional starting table is created in the geometry's own document and filled before the
// compute. This lets a case check whether a table is kept, trimmed or overwritten.
TEST_P(GeometryVertexNormals, ComputesTheExpectedNormals) {
  const NormalsCase& c = GetParam();
  Testing::GeometryParts parts = MakeGeometry(c.points, c.polygons);
  if (!c.initialNormals.empty()) {
    CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(parts.document);
    for (const Vector3d& n : c.initialNormals) normals->AddVertex(n.x, n.y, n.z);
    parts.geometry->SetNormalsTable(normals);
  }
  parts.geometry->ComputeVertexNormals(c.force);
  ExpectNormals(parts.geometry->GetNormalsTable(), c.expected);
}

// A unit square in the z = 0 plane, wound counter-clockwise as seen from +z. Both of its triangles
// therefore have the face normal +z, which is kUp.
const std::vector<Vector3d> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
const std::vector<std::vector<int>> kSquareTriangles = {{0, 1, 2}, {0, 2, 3}};
const Vector3d kUp(0, 0, 1);
// The value the cases expect for vertices that no valid face touches: unused vertices, or vertices
// only in skipped polygons.
const Vector3d kFresh(0, 1, 0);

// A floor (normal +z) and a wall (normal +y) meeting along the x axis, each with its own entries
// for the two vertices of the shared edge.
const std::vector<Vector3d> kFold = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
// Face normals traced from the cross product of the first two edges. {0,1,2} has edges (1,0,0) and
// (0,1,0), giving +z. {3,4,5} has edges (-1,0,0) and (-1,0,1), giving (0,1,0). Vertices 0/4 and
// 1/3 coincide, so smoothing averages +z and +y on them into (0,kHalf,kHalf). Vertices 2 and 5
// keep their own face normal.
const std::vector<std::vector<int>> kFoldTriangles = {{0, 1, 2}, {3, 4, 5}};

// Vertices 0-2 and 10-12 form two triangles, 14-17 a quadrilateral facing -y; 5-9 only a
// pentagon, 3 and 4 only a polygon of two entries; 13 is unused.
const std::vector<Vector3d> kMixed = {
    {0, 0, 0},  {1, 0, 0},  {0, 1, 0},  {0, 0, 5},  {1, 0, 5},    {10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10.5, 2, 0},
    {10, 1, 0}, {5, 0, 0},  {5, 1, 0},  {5, 0, 1},  {7, 7, 7},    {0, 3, 0},  {0, 3, 1},  {1, 3, 1},  {1, 3, 0}};
// Only {0,1,2}, {10,11,12} and the quad affect the expected normals. {10,11,12} has edges (0,1,0)
// and (0,0,1), giving +x. The quad has edges (1,0,0) and (1,0,1) from vertex 14, giving (0,-1,0).
// Vertex 2 still gets kUp, so the rejected {0,2,99} adds nothing to it.
const std::vector<std::vector<int>> kMixedPolygons = {
    {5, 6, 7, 8, 9},  // more than four entries
    {0, 1, 2},
    {0, 2, 99},       // past the end of the vertices table
    {1, -1, 2},       // negative
    {3, 4},           // fewer than three entries
    {10, 11, 12},
    {14, 17, 16, 15}};

// The fold with a pentagon of its own vertices 6-10 before it: the pentagon gets no face, and the fold
// must still be smoothed across its coincident vertices.
std::vector<Vector3d> FoldAndPentagon() {
  // Appending keeps indices 0-5 equal to kFold, so the fold's expected normals carry over
  // unchanged.
  std::vector<Vector3d> points = kFold;
  points.insert(points.end(), {{10, 0, 0}, {11, 0, 0}, {11, 1, 0}, {10.5, 2, 0}, {10, 1, 0}});
  return points;
}
// The pentagon is listed first, so a skipped polygon comes before the faces that count.
const std::vector<std::vector<int>> kFoldAndPentagonPolygons = {{6, 7, 8, 9, 10}, {0, 1, 2}, {3, 4, 5}};

// Two cases differ only in the starting table. Four entries for four vertices, unforced, are kept
// as given. Six entries are trimmed and recomputed. With force, the fold's starting normals (+x on
// one face, -x on the other) lead to separate face normals instead of a smoothed average.
INSTANTIATE_TEST_SUITE_P(
    Cases, GeometryVertexNormals,
    ::testing::Values(
        NormalsCase{"FlatSquareGetsANewTableOfItsPlaneNormal", kSquare, kSquareTriangles, {}, false,
                    {kUp, kUp, kUp, kUp}},
        NormalsCase{"OneNormalPerVertexIsLeftAloneUnlessForced", kSquare, kSquareTriangles,
                    {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, false,
                    {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}},
        NormalsCase{"SurplusNormalsAreRemovedFirst", kSquare, kSquareTriangles,
                    {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}}, false,
                    {kUp, kUp, kUp, kUp}},
        NormalsCase{"DifferingNormalsKeepAHardEdge", kFold, kFoldTriangles,
                    {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}, {-1, 0, 0}}, true,
                    {kUp, kUp, kUp, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        NormalsCase{"FreshNormalsSmoothCoincidentVertices", kFold, kFoldTriangles, {}, false,
                    {{0, kHalf, kHalf}, {0, kHalf, kHalf}, kUp, {0, kHalf, kHalf}, {0, kHalf, kHalf}, {0, 1, 0}}},
        NormalsCase{"CoincidentVerticesStaySmoothedBesideASkippedPentagon", FoldAndPentagon(), kFoldAndPentagonPolygons,
                    {}, false,
                    {{0, kHalf, kHalf}, {0, kHalf, kHalf}, kUp, {0, kHalf, kHalf}, {0, kHalf, kHalf}, {0, 1, 0}, kFresh,
                     kFresh, kFresh, kFresh, kFresh}},
        NormalsCase{"PentagonAndBadEntriesAreSkippedWhileTheValidFacesCompute", kMixed, kMixedPolygons, {}, false,
                    {kUp, kUp, kUp, kFresh, kFresh, kFresh, kFresh, kFresh, kFresh, kFresh, {1, 0, 0}, {1, 0, 0},
                     {1, 0, 0}, kFresh, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}}}),
    Testing::CaseName{});

// The registry's current document now differs from the geometry's. The new normals table must
// still land in the geometry's own document and list the geometry as its only user geometry.
TEST(Geometry, NewNormalsTableJoinsTheVerticesTablesDocument) {
  Testing::GeometryParts parts = MakeGeometry(kSquare, kSquareTriangles);
  CTavrinDocument* other = CTavrinDocument::CreateDocument(true);  // now current
  ASSERT_NE(other, parts.document);
  parts.geometry->ComputeVertexNormals(false);
  CTavrinVerticiesNormalsTable* normals = parts.geometry->GetNormalsTable();
  ASSERT_NE(normals, nullptr);
  EXPECT_EQ(normals->GetID().GetDocument(), parts.document);
  EXPECT_EQ(normals->GetUserGeometries(), (std::vector<CTavrinGeometry*>{parts.geometry}));
}

// Without a polygons table, the table still gets one kFresh entry per vertex. Without a vertices
// table, even a forced compute creates no normals table.
TEST(Geometry, WithoutPolygonsTheNormalsTableIsOnlySized) {
  Testing::GeometryParts parts = MakeGeometry(kSquare, {});
  parts.geometry->SetPolygonsTable(nullptr);
  parts.geometry->ComputeVertexNormals(false);
  ExpectNormals(parts.geometry->GetNormalsTable(), {kFresh, kFresh, kFresh, kFresh});

  CTavrinGeometry* bare = CTavrinGeometry::Create(parts.document);
  bare->ComputeVertexNormals(true);  // no vertices table: nothing
  EXPECT_EQ(bare->GetNormalsTable(), nullptr);
}

// Setting the same table twice registers the geometry once. Replacing a table or setting nullptr
// removes the geometry from the old table's users, and nullptr leaves a handle of index 0.
TEST(Geometry, TableSettersKeepTheUsersOfTheTables) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
  CTavrinVerticiesTable* first = CTavrinVerticiesTable::Create(document);
  CTavrinVerticiesTable* second = CTavrinVerticiesTable::Create(document);
  CTavrinPolygonsTable* polygons = CTavrinPolygonsTable::Create(document);

  geometry->SetVerticesTable(first);
  geometry->SetVerticesTable(first);
  EXPECT_EQ(first->GetUsers().size(), 1u);
  EXPECT_EQ(geometry->GetVerticesTable(), first);
  // Holder hidden stays false because the geometry itself is not hidden.
  EXPECT_FALSE(geometry->GetVerticesTableID().IsHolderHidden());
  geometry->SetVerticesTable(second);
  EXPECT_TRUE(first->GetUsers().empty());
  EXPECT_EQ(second->GetUserGeometries(), (std::vector<CTavrinGeometry*>{geometry}));
  geometry->SetVerticesTable(nullptr);
  EXPECT_TRUE(second->GetUsers().empty());
  EXPECT_EQ(geometry->GetVerticesTable(), nullptr);
  EXPECT_EQ(geometry->GetVerticesTableID().GetIndex(), 0u);

  geometry->SetPolygonsTable(polygons);
  EXPECT_EQ(geometry->GetPolygonsTable(), polygons);
  EXPECT_EQ(geometry->GetNormalsTable(), nullptr);

  // After two removals of `first`, one user is left. So the null entry listed by GetUserObjects
  // can only stand for `first`, which is not a 3D object, and the AddUser(nullptr) call adds no
  // user.
  CTavrin3DObject* object = CTavrin3DObject::Create(document);
  geometry->AddUser(object);
  geometry->AddUser(first);
  geometry->AddUser(nullptr);
  EXPECT_EQ(geometry->GetUserObjects(), (std::vector<CTavrin3DObject*>{object, nullptr}));
  geometry->RemoveUser(first);
  geometry->RemoveUser(first);
  EXPECT_EQ(geometry->GetUsers().size(), 1u);
}

// Calling SetHidden(true) twice must not disturb the state that SetHidden(false) later restores:
// both the handles and the tables come back visible.
TEST(Geometry, HidingPassesOnToTheTableHandles) {
  Testing::GeometryParts parts = MakeGeometry(kSquare, kSquareTriangles);
  CTavrinGeometry* geometry = parts.geometry;
  geometry->SetHidden(true);
  geometry->SetHidden(true);
  EXPECT_TRUE(geometry->GetVerticesTableID().IsHolderHidden());
  EXPECT_TRUE(geometry->GetPolygonsTableID().IsHolderHidden());
  // The geometry was the tables' only holder: they are hidden with it, and shown again with it.
  EXPECT_TRUE(parts.vertices->IsHidden());
  EXPECT_TRUE(parts.vertices->IsAutoHidden());
  geometry->SetHidden(false);
  EXPECT_FALSE(geometry->GetVerticesTableID().IsHolderHidden());
  EXPECT_FALSE(parts.vertices->IsHidden());
  EXPECT_FALSE(parts.polygons->IsHidden());
}

// A null document goes to different places. CreateInDocument uses the registry's default document,
// while Create uses the current document, which is the one just created.
TEST(Geometry, CreateInDocumentDefaultsToTheDefaultDocument) {
  CTavrinDocument* current = CTavrinDocument::CreateDocument(true);
  CTavrinGeometry* geometry = CTavrinGeometry::CreateInDocument(nullptr);
  EXPECT_EQ(geometry->GetID().GetDocument(), CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument());
  EXPECT_EQ(CTavrinGeometry::Create(nullptr)->GetID().GetDocument(), current);
}

TEST(Geometry, SavesHandlesUsersAndBoxAndLoadsThemBack) {
  // Keeps Load reading records as the current revision until the end of the test.
  Testing::CurrentReadRevision revision;
  Testing::GeometryParts parts = MakeGeometry(kSquare, kSquareTriangles);
  parts.geometry->AddUser(CTavrin3DObject::Create(parts.document));
  parts.geometry->GetBoundingBox().ComputeForGeometry(parts.geometry);
  // The box is computed, then marked valid explicitly, so the test can check that the loaded box
  // keeps both its extent and its validity flag.
  parts.geometry->GetBoundingBox().SetValid(true);
  RecordingArchive archive;
  ASSERT_TRUE(parts.geometry->Save(archive));
  // Entity record (6), three handles (9), Int 1 and one handle (4), the box (31).
  ASSERT_EQ(archive.Values().size(), 6u + 9 + 4 + 31);
  EXPECT_EQ(archive.Values()[6], Testing::ArchiveValue::Int(static_cast<int>(parts.vertices->GetID().GetIndex())));
  EXPECT_EQ(archive.Values()[11], Testing::ArchiveValue::Int(0));  // no normals table

  // A default-constructed geometry belongs to no document. The test checks that handle index and
  // type, user count and box all come back from the record alone.
  CTavrinGeometry loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  EXPECT_EQ(loaded.GetVerticesTableID().GetIndex(), parts.vertices->GetID().GetIndex());
  EXPECT_EQ(loaded.GetPolygonsTableID().GetType(), EntityType::kPolygonsTable);
  EXPECT_FALSE(loaded.GetVerticesTableID().IsHolderHidden());
  EXPECT_EQ(loaded.GetUsers().size(), 1u);
  EXPECT_TRUE(loaded.GetBoundingBox().IsValid());
  EXPECT_EQ(loaded.GetBoundingBox().GetMaximum().Point(), Vector3d(1, 1, 0));

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&parts](RecordingArchive& a) { return parts.geometry->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) {
        CTavrinGeometry fresh;
        return fresh.Load(a);
      },
      archive));
}

// Instances form a cycle: the outer document places the inner one twice, and the inner one places
// the outer one. A document pass must still end, and must reach the inner geometry.
TEST(DocumentVertexNormals, ReachesEveryGeometryAndInstancedDocumentsOnce) {
  Testing::GeometryParts outer = MakeGeometry(kSquare, kSquareTriangles);
  Testing::GeometryParts inner = MakeGeometry(kSquare, kSquareTriangles);
  // The outer document places the inner one twice, and the inner one places the outer one back.
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(outer.document), inner.document);
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(outer.document), inner.document);
  CTavrinDocumentInstance::SetDocument(CTavrinDocumentInstance::Create(inner.document), outer.document);
  // A second geometry of the outer document whose normals table already fits.
  CTavrinGeometry* fitted = CTavrinGeometry::Create(outer.document);
  fitted->SetVerticesTable(outer.vertices);
  fitted->SetPolygonsTable(outer.polygons);
  CTavrinVerticiesNormalsTable* fittedNormals = CTavrinVerticiesNormalsTable::Create(outer.document);
  for (int i = 0; i < 4; ++i) fittedNormals->AddVertex(1, 0, 0);
  fitted->SetNormalsTable(fittedNormals);

  outer.document->ComputeAllVertexNormals(false);
  ExpectNormals(outer.geometry->GetNormalsTable(), {kUp, kUp, kUp, kUp});
  ExpectNormals(inner.geometry->GetNormalsTable(), {kUp, kUp, kUp, kUp});
  ExpectNormals(fittedNormals, {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}});

  outer.document->ComputeAllVertexNormals(true);
  ExpectNormals(fittedNormals, {kUp, kUp, kUp, kUp});
}

}  // namespace
}  // namespace Tavrin
