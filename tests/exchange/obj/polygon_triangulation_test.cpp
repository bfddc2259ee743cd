#include "exchange/obj/polygon_triangulation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "tests/exchange/obj/osg_notify_capture.h"
#include "tests/support/case_name.h"

namespace Tavrin {
namespace {

double SignedArea(const osg::Vec3f& a, const osg::Vec3f& b, const osg::Vec3f& c) {
  return 0.5 * ((b.x() - a.x()) * (c.y() - a.y()) - (c.x() - a.x()) * (b.y() - a.y()));
}

bool Contains(const osg::Vec3f& a, const osg::Vec3f& b, const osg::Vec3f& c, const osg::Vec3f& p) {
  const double d1 = SignedArea(a, b, p), d2 = SignedArea(b, c, p), d3 = SignedArea(c, a, p);
  return (d1 > 0 && d2 > 0 && d3 > 0) || (d1 < 0 && d2 < 0 && d3 < 0);
}

// A polygon in the XY plane and what its triangulation must look like.
struct ShapeCase {
  const char* name;
  std::vector<osg::Vec3f> corners;
  std::size_t triangles;
  std::vector<osg::Vec3f> added;  // the vertices the tessellator adds where edges cross
  double area;                    // the area the triangles cover
  osg::Vec3f outside;             // a point within the corners' hull that the polygon leaves out

  friend void PrintTo(const ShapeCase& shape, std::ostream* os) { *os << shape.name; }
};

const ShapeCase kShapes[] = {
    {"ConvexPentagon", {{0, 0, 0}, {2, 0, 0}, {3, 1, 0}, {1, 3, 0}, {-1, 1, 0}}, 3, {}, 7.0, {2.5f, 2.5f, 0}},
    // Starting at the inner corner, so that a fan from the first corner would cover the notch.
    {"LShapeFromItsInnerCorner", {{2, 1, 0}, {1, 1, 0}, {1, 2, 0}, {0, 2, 0}, {0, 0, 0}, {2, 0, 0}}, 4, {}, 3.0,
     {1.4f, 1.4f, 0}},
    {"BowTieWithCrossingEdges", {{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}}, 3, {{1, 1, 0}}, 3.0,
     {1.0f, 0.5f, 0}},
};

class TriangulatedShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TriangulatedShapes, TrianglesCoverExactlyThePolygon) {
  const ShapeCase& shape = GetParam();
  Testing::OsgNotifyCapture notices;
  // Every corner carries the normal +Z and its own (x, y) as texture coordinate, so that an
  // interpolated coordinate can be told from its position.
  std::vector<osg::Vec3f> normals(shape.corners.size(), osg::Vec3f(0, 0, 1));
  std::vector<osg::Vec2f> coordinates;
  for (const osg::Vec3f& corner : shape.corners) coordinates.emplace_back(corner.x(), corner.y());

  CTavrinPolygonTriangulation result;
  ASSERT_TRUE(TriangulatePolygon(shape.corners, normals, coordinates, result));

  std::vector<osg::Vec3f> expectedPositions = shape.corners;
  expectedPositions.insert(expectedPositions.end(), shape.added.begin(), shape.added.end());
  ASSERT_EQ(result.positions, expectedPositions);
  ASSERT_EQ(result.normals.size(), expectedPositions.size());
  ASSERT_EQ(result.textureCoordinates.size(), expectedPositions.size());
  for (std::size_t i = 0; i < expectedPositions.size(); ++i) {
    EXPECT_EQ(result.normals[i], osg::Vec3f(0, 0, 1)) << "vertex " << i;
    EXPECT_EQ(result.textureCoordinates[i], osg::Vec2f(expectedPositions[i].x(), expectedPositions[i].y())) << "vertex " << i;
  }

  ASSERT_EQ(result.triangles.size(), shape.triangles);
  double area = 0.0;
  for (const auto& t : result.triangles) {
    ASSERT_LT(std::max({t[0], t[1], t[2]}), result.positions.size());
    const osg::Vec3f &a = result.positions[t[0]], &b = result.positions[t[1]], &c = result.positions[t[2]];
    // Counter-clockwise like the corners; the tessellator may leave a sliver of no area.
    EXPECT_GE(SignedArea(a, b, c), 0.0) << "triangle " << t[0] << " " << t[1] << " " << t[2];
    EXPECT_FALSE(Contains(a, b, c, shape.outside)) << "triangle " << t[0] << " " << t[1] << " " << t[2];
    area += SignedArea(a, b, c);
  }
  EXPECT_NEAR(area, shape.area, 1e-5);
  EXPECT_TRUE(notices.Messages().empty());
}

INSTANTIATE_TEST_SUITE_P(Shapes, TriangulatedShapes, ::testing::ValuesIn(kShapes),
                         Testing::CaseName{});

TEST(PolygonTriangulation, AttributesAreOptionalButMustMatchTheCorners) {
  Testing::OsgNotifyCapture notices;
  const std::vector<osg::Vec3f> hexagon = {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {1, 2, 0}, {0, 2, 0}, {-1, 1, 0}};
  CTavrinPolygonTriangulation result;
  ASSERT_TRUE(TriangulatePolygon(hexagon, {}, {}, result));
  EXPECT_EQ(result.triangles.size(), 4u);
  EXPECT_TRUE(result.normals.empty());
  EXPECT_TRUE(result.textureCoordinates.empty());

  // The result is replaced, not extended, and a list of the wrong length leaves it empty.
  const std::vector<osg::Vec3f> twoNormals(2, osg::Vec3f(0, 0, 1));
  EXPECT_FALSE(TriangulatePolygon(hexagon, twoNormals, {}, result));
  EXPECT_TRUE(result.positions.empty());
  EXPECT_TRUE(result.triangles.empty());
  const std::vector<osg::Vec2f> sevenCoordinates(7);
  EXPECT_FALSE(TriangulatePolygon(hexagon, {}, sevenCoordinates, result));

  // Corners on one line enclose nothing.
  const std::vector<osg::Vec3f> line = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}};
  ASSERT_TRUE(TriangulatePolygon(line, {}, {}, result));
  EXPECT_TRUE(result.triangles.empty());
  EXPECT_EQ(result.positions, line);
}


// The document tables of an OBJ read-back, on OSG arrays, with seven earlier vertices; vertex i lies
// at `points[i]` with normal (0, 0, 1) and texture coordinate (i, -i).
struct FaceFixture {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinVerticiesTable* vertices = CTavrinVerticiesTable::Create(document);
  CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(document);
  CTavrinTextureCoordinatesTable* coordinates = CTavrinTextureCoordinatesTable::Create(document);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
  CTavrinPolygonsTable* polygons = CTavrinPolygonsTable::Create(document);

  explicit FaceFixture(const std::vector<osg::Vec3f>& points) {
    vertices->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(new osg::Vec3Array));
    normals->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(new osg::Vec3Array));
    coordinates->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(new osg::Vec2Array));
    for (std::size_t i = 0; i < points.size(); ++i) {
      vertices->AddVertex(points[i].x(), points[i].y(), points[i].z());
      normals->AddVertex(0, 0, 1);
      coordinates->AddTextureCoordinate(double(i), -double(i));
    }
    geometry->SetPolygonsTable(polygons);
  }

  osg::Vec3f Position(unsigned i) const {
    const CTavrin3DVertex v = vertices->GetVertex(i);
    return osg::Vec3f(float(v.X()), float(v.Y()), float(v.Z()));
  }
};

// Positions 0 .. 6: a pentagon stored out of order (its corners in order are 4, 0, 6, 2, 5) and two
// points no face of these tests uses.
const std::vector<osg::Vec3f> kStoredPoints = {{2, 0, 0}, {9, 9, 9}, {1, 3, 0}, {8, 8, 8}, {0, 0, 0}, {-1, 1, 0}, {3, 1, 0}};

TEST(FaceTriangulation, AppendsFreshCopiesOfTheCornersAndTrianglesOverThem) {
  Testing::OsgNotifyCapture notices;
  FaceFixture tables(kStoredPoints);
  // Corners outside the table are left out; the pentagon remains.
  const std::vector<int> face = {4, 0, -1, 6, 2, 99, 5};
  ASSERT_TRUE(TriangulateFace(face, *tables.geometry, *tables.vertices, tables.normals, tables.coordinates));
  ASSERT_EQ(tables.vertices->GetSize(), 12u);
  ASSERT_EQ(tables.normals->GetSize(), 12u);
  ASSERT_EQ(tables.coordinates->GetSize(), 12u);
  const int kept[] = {4, 0, 6, 2, 5};
  for (unsigned k = 0; k < 5; ++k) {
    EXPECT_EQ(tables.Position(7 + k), kStoredPoints[static_cast<std::size_t>(kept[k])]) << "copy " << k;
    EXPECT_EQ(tables.normals->GetVertex(7 + k).Point(), Platform::Vector3d(0, 0, 1));
    const CTavrinTextureCoordinate t = tables.coordinates->GetTextureCoordinate(7 + k);
    EXPECT_EQ(t.u, kept[k]) << "copy " << k;
    EXPECT_EQ(t.v, -kept[k]) << "copy " << k;
  }
  ASSERT_EQ(tables.polygons->GetSize(), 3u);
  for (unsigned p = 0; p < 3; ++p) {
    for (int corner : tables.polygons->GetPolygon(p)->indices) {
      EXPECT_GE(corner, 7);
      EXPECT_LT(corner, 12);
    }
  }

  // A second face of the geometry gets copies of its own after the first one's.
  const std::vector<int> again = {4, 0, 6, 2, 5};
  ASSERT_TRUE(TriangulateFace(again, *tables.geometry, *tables.vertices, tables.normals, tables.coordinates));
  EXPECT_EQ(tables.vertices->GetSize(), 17u);
  ASSERT_EQ(tables.polygons->GetSize(), 6u);
  for (int corner : tables.polygons->GetPolygon(5)->indices) EXPECT_GE(corner, 12);
  EXPECT_TRUE(notices.Messages().empty());
}

TEST(FaceTriangulation, CrossingVertexComesLastAndRefusedFacesAddNothing) {
  Testing::OsgNotifyCapture notices;
  // A bow-tie; the texture-coordinates table is left out.
  FaceFixture tables({{0, 0, 0}, {2, 2, 0}, {2, 0, 0}, {0, 2, 0}, {-1, 1, 0}});
  const std::vector<int> bowTie = {0, 1, 2, 3, 4};
  ASSERT_TRUE(TriangulateFace(bowTie, *tables.geometry, *tables.vertices, tables.normals, nullptr));
  ASSERT_EQ(tables.vertices->GetSize(), 11u);
  EXPECT_EQ(tables.Position(10), osg::Vec3f(1, 1, 0));
  EXPECT_EQ(tables.normals->GetSize(), 11u);
  EXPECT_EQ(tables.coordinates->GetSize(), 5u);
  EXPECT_EQ(tables.polygons->GetSize(), 3u);

  // Nothing is added without a polygons table, or with fewer than three usable corners.
  const std::vector<int> twoUsable = {0, 1, 40, -2};
  EXPECT_FALSE(TriangulateFace(twoUsable, *tables.geometry, *tables.vertices, tables.normals, tables.coordinates));
  tables.geometry->SetPolygonsTable(nullptr);
  EXPECT_FALSE(TriangulateFace(bowTie, *tables.geometry, *tables.vertices, tables.normals, tables.coordinates));
  EXPECT_EQ(tables.vertices->GetSize(), 11u);
  EXPECT_EQ(tables.polygons->GetSize(), 3u);
}

}  // namespace
}  // namespace Tavrin
