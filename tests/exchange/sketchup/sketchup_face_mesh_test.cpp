// Face meshes read from a mesh object of our own, which can hand out what the reader component
// refuses to: corners outside the points, the lowest integer, short polygons.

#include "exchange/sketchup/sketchup_face_mesh.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "platform/com/component_call.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Detail::CTavrinSkpMeshScratch;
using Detail::ReadSkpBackUVs;
using Detail::ReadSkpFrontUVs;
using Detail::ReadSkpMesh;
using namespace Platform::Com;
using ::testing::ElementsAreArray;

// A point or vector handed out with one reference.
template <class Interface>
class FakeValue final : public Interface {
 public:
  // Keeps the three coordinates it answers with. The reference count starts at one, so whoever
  // receives the pointer from a getter holds the only reference, and one Release frees the value.
  FakeValue(double x, double y, double z) : x_(x), y_(y), z_(z) {}
  // Refuses every interface and clears the out pointer, so code that asks this value for any other
  // interface gets null and E_NOINTERFACE.
  HRESULT QueryInterface(const GUID&, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  std::uint32_t AddRef() override { return ++references_; }
  // Counts down and deletes the object once the count reaches zero; the count it returns was read
  // before the delete, because the object is gone afterwards.
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // Each getter writes its coordinate through the out pointer and answers S_OK by way of the comma
  // operator.
  HRESULT GetX(double* x) override { return *x = x_, S_OK; }
  HRESULT GetY(double* y) override { return *y = y_, S_OK; }
  HRESULT GetZ(double* z) override { return *z = z_, S_OK; }

 private:
  // A private destructor keeps values off the stack and out of a plain delete, so the last Release
  // is the only way to free one.
  ~FakeValue() = default;
  double x_, y_, z_;
  // The one reference that the getter hands out along with the new object.
  std::uint32_t references_ = 1;
};

// Point i is (i, 10 i, 100 i) with the normal (0, 0, i), front UVQ (0.5, 2 i, 4) and back (-i, 0, 1).
class FakeMesh final : public SketchUpMesh {
 public:
  // points may be zero or negative. The corner lists hold raw one-based indices exactly as the
  // reader will see them: zero, negatives, indices past the points and the lowest integer. Nothing
  // is checked here.
  FakeMesh(std::int32_t points, std::vector<std::vector<std::int32_t>> polygons)
      : points_(points), polygons_(std::move(polygons)) {}
  HRESULT QueryInterface(const GUID&, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // Both calls answer a constant and never delete, since the mesh is owned by the test's stack and
  // outlives every read.
  std::uint32_t AddRef() override { return 1; }  // lives on the test's stack
  std::uint32_t Release() override { return 1; }
  HRESULT GetPolygonCount(std::int32_t* count) override { return *count = static_cast<std::int32_t>(polygons_.size()), S_OK; }
  HRESULT GetPointCount(std::int32_t* count) override { return *count = points_, S_OK; }
  // Makes a fresh value with one reference on every call, and the caller has to Release it. The
  // point number is used as given, so point 1 is (1, 10, 100).
  HRESULT GetPoint(std::int32_t i, SketchUpPoint** point) override {
    return *point = new FakeValue<SketchUpPoint>(i, 10.0 * i, 100.0 * i), S_OK;
  }
  // Polygon numbers count from one: polygon 1 is the first list.
  HRESULT GetPolygonPointCount(std::int32_t p, std::int32_t* count) override {
    return *count = static_cast<std::int32_t>(polygons_[static_cast<size_t>(p) - 1].size()), S_OK;
  }
  // Both numbers count from one. The stored index comes back untouched, so a case's odd corners
  // reach the reader exactly as they were written.
  HRESULT GetPolygonPointIndex(std::int32_t p, std::int32_t c, std::int32_t* point) override {
    return *point = polygons_[static_cast<size_t>(p) - 1][static_cast<size_t>(c) - 1], S_OK;
  }
  HRESULT GetFrontUVQ(std::int32_t i, SketchUpPoint** uvq) override {
    return *uvq = new FakeValue<SketchUpPoint>(0.5, 2.0 * i, 4.0), S_OK;
  }
  HRESULT GetBackUVQ(std::int32_t i, SketchUpPoint** uvq) override {
    return *uvq = new FakeValue<SketchUpPoint>(-i, 0.0, 1.0), S_OK;
  }
  HRESULT GetNormal(std::int32_t i, SketchUpVector** normal) override {
    return *normal = new FakeValue<SketchUpVector>(0.0, 0.0, i), S_OK;
  }
  // The bulk getters fill the same values as the one-at-a-time ones, point 1 first, so either way
  // of reading gives the same mesh.
  HRESULT GetPoints(std::int32_t capacity, double* xyz) override {
    return Fill(capacity, xyz, [](std::int32_t i) { return std::array<double, 3>{1.0 * i, 10.0 * i, 100.0 * i}; });
  }
  HRESULT GetNormals(std::int32_t capacity, double* xyz) override {
    return Fill(capacity, xyz, [](std::int32_t i) { return std::array<double, 3>{0.0, 0.0, 1.0 * i}; });
  }
  // Point i gets a front Q of 4, so a test can tell whether U and V were divided by it.
  HRESULT GetFrontUVQs(std::int32_t capacity, double* uvq) override {
    return Fill(capacity, uvq, [](std::int32_t i) { return std::array<double, 3>{0.5, 2.0 * i, 4.0}; });
  }
  HRESULT GetBackUVQs(std::int32_t capacity, double* uvq) override {
    return Fill(capacity, uvq, [](std::int32_t i) { return std::array<double, 3>{-1.0 * i, 0.0, 1.0}; });
  }
  // The sum of the corner lists' lengths, for example 6 for two triangles. countSkew leaves it
  // unchanged, which is how a test makes the per-polygon counts disagree with it.
  HRESULT GetCornerCount(std::int32_t* count) override {
    std::size_t total = 0;
    for (const auto& polygon : polygons_) total += polygon.size();
    return *count = static_cast<std::int32_t>(total), S_OK;
  }
  // Writes each polygon's corner count into counts and all corners, one after another, into
  // points. The EXPECTs turn buffers that the reader sized too small into test failures.
  HRESULT GetPolygons(std::int32_t polygonCapacity, std::int32_t* counts, std::int32_t cornerCapacity,
                      std::int32_t* points) override {
    EXPECT_GE(static_cast<std::size_t>(polygonCapacity), polygons_.size());
    std::size_t next = 0;
    for (std::size_t p = 0; p < polygons_.size(); ++p) {
      // With countSkew at 1, two triangles are reported as 4 and 4 corners, 8 in all, while only 6
      // corners are written.
      counts[p] = static_cast<std::int32_t>(polygons_[p].size()) + countSkew;
      for (const std::int32_t point : polygons_[p]) {
        EXPECT_LT(next, static_cast<std::size_t>(cornerCapacity));
        points[next++] = point;
      }
    }
    return S_OK;
  }

  // Added to every polygon's corner count that GetPolygons hands out.
  std::int32_t countSkew = 0;

 private:
  // Writes three doubles per point for points 1 to points_, in that order. With points_ zero or
  // negative the loop writes nothing.
  template <class Value>
  HRESULT Fill(std::int32_t capacity, double* out, Value value) const {
    // The reader must offer room for every point, for example 12 doubles for 4 points.
    EXPECT_GE(capacity, 3 * points_);
    for (std::int32_t i = 1; i <= points_; ++i, out += 3) {
      const std::array<double, 3> v = value(i);
      out[0] = v[0], out[1] = v[1], out[2] = v[2];
    }
    return S_OK;
  }

  std::int32_t points_;
  std::vector<std::vector<std::int32_t>> polygons_;
};

// One document with a geometry whose vertex, normal and polygon tables are its own. Members are
// made in declaration order, so the document exists before the others are created in it.
struct Tables {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinGeometry* geometry = CTavrinGeometry::Create(document);
  CTavrinVerticiesTable* vertices = CTavrinVerticiesTable::Create(document);
  CTavrinVerticiesNormalsTable* normals = CTavrinVerticiesNormalsTable::Create(document);
  CTavrinPolygonsTable* polygons = CTavrinPolygonsTable::Create(document);

  // Puts existingVertices placeholder vertices and normals in first, so a case can check that new
  // corners are numbered after what the tables already held.
  explicit Tables(int existingVertices) {
    geometry->SetVerticesTable(vertices);
    geometry->SetNormalsTable(normals);
    geometry->SetPolygonsTable(polygons);
    for (int i = 0; i < existingVertices; ++i) {
      vertices->AddVertex(-1, -1, -1);
      normals->AddVertex(0, 0, 1);
    }
  }
  // Cuts each polygon's indices to its count, so the comparison ignores anything in indices past
  // the count.
  std::vector<std::vector<int>> Polygons() const {
    std::vector<std::vector<int>> all;
    for (unsigned p = 0; p < polygons->GetSize(); ++p) {
      const CTavrinPolygon* polygon = polygons->GetPolygon(p);
      all.emplace_back(polygon->indices.begin(), polygon->indices.begin() + polygon->count);
    }
    return all;
  }
};

// corners are the one-based indices the mesh hands out; polygons are the zero-based indices
// expected in the polygons table.
struct MeshCase {
  const char* name;
  int existingVertices;
  std::int32_t points;
  std::vector<std::vector<std::int32_t>> corners;
  std::vector<std::vector<int>> polygons;
};

// Traced cases. With 2 vertices already present and 4 points, corners 1, 2, 5, 3 lose 5, which is
// past the 4 points, and become 2+0, 2+1, 2+2. Corners 3, -2, 1 count -2 as 2 and give 2, 1, 0.
// Corners 1, 2, 9 keep only two corners once 9 is dropped, so that polygon vanishes.
const MeshCase kMeshCases[] = {
    {"CornersFollowTheVerticesAlreadyThere", 6, 4, {{1, 2, 3, 4}}, {{6, 7, 8, 9}}},
    {"ANegativeCornerCountsByItsAbsoluteValue", 0, 3, {{1, -2, -3}}, {{0, 1, 2}}},
    {"PolygonsKeepTheirCornerCounts", 0, 5, {{1, 2, 3}, {1, 2, 3, 4}, {5, 4, 3, 2, 1}}, {{0, 1, 2}, {0, 1, 2, 3}, {4, 3, 2, 1, 0}}},
    {"ACornerPastThePointsIsDropped", 2, 4, {{1, 2, 5, 3}}, {{2, 3, 4}}},
    {"CornerZeroAndTheLowestIntegerAreDropped", 0, 4, {{1, 0, 2, INT32_MIN, 3, 4}}, {{0, 1, 2, 3}}},
    {"APolygonLeftWithTwoCornersIsDropped", 0, 3, {{1, 2, 9}, {3, -2, 1}}, {{2, 1, 0}}},
    {"AMeshWithoutPointsAddsNothing", 3, 0, {{1, 2, 3}}, {}},
    {"ANegativePointCountAddsNothing", 0, -4, {{1, 2, 3}}, {}},
};

class SkpMesh : public ::testing::TestWithParam<MeshCase> {};

TEST_P(SkpMesh, AppendsPointsNormalsAndPolygons) {
  const MeshCase& c = GetParam();
  Tables tables(c.existingVertices);
  FakeMesh mesh(c.points, c.corners);
  CTavrinSkpMeshScratch scratch;
  ReadSkpMesh(*tables.geometry, &mesh, scratch);

  // A negative point count, such as -4, adds no vertices, the same as zero.
  const unsigned added = c.points > 0 ? static_cast<unsigned>(c.points) : 0u;
  ASSERT_EQ(tables.vertices->GetSize(), c.existingVertices + added);
  ASSERT_EQ(tables.normals->GetSize(), c.existingVertices + added);
  // Point i of the mesh lands at existingVertices + i - 1. With 6 vertices already there, point 1
  // becomes vertex 6 at (1, 10, 100), and its normal's Z is 1.
  for (unsigned i = 1; i <= added; ++i) {
    const CTavrin3DVertex vertex = tables.vertices->GetVertex(c.existingVertices + i - 1);
    EXPECT_EQ(vertex.X(), i);
    EXPECT_EQ(vertex.Y(), 10.0 * i);
    EXPECT_EQ(vertex.Z(), 100.0 * i);
    EXPECT_EQ(tables.normals->GetVertex(c.existingVertices + i - 1).Z(), i);
  }
  EXPECT_EQ(tables.Polygons(), c.polygons);
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, SkpMesh, ::testing::ValuesIn(kMeshCases),
                         Testing::CaseName{});

// Corner counts adding up to more corners than the mesh says it has would send the walk past the
// corners handed out: the import fails with the component-call error instead.
TEST(SkpMeshPolygons, CornerCountsBeyondTheCornersHandedOutFailTheRead) {
  Tables tables(0);
  FakeMesh mesh(4, {{1, 2, 3}, {1, 3, 4}});
  // Makes the two triangles report 4 corners each, against a corner count of 6.
  mesh.countSkew = 1;
  CTavrinSkpMeshScratch scratch;
  // The read has to throw; reaching FAIL means it returned normally.
  try {
    ReadSkpMesh(*tables.geometry, &mesh, scratch);
    FAIL() << "no error raised";
  } catch (const ComponentCallError& error) {
    // The error names the call whose answer was out of line and quotes the corner count it
    // outgrew.
    EXPECT_EQ(error.Operation(), "GetPolygons");
    EXPECT_THAT(error.what(), ::testing::HasSubstr("more than GetCornerCount's 6"));
  }
}

class SkpMeshCoordinates : public Testing::DocumentTest {};

TEST_F(SkpMeshCoordinates, TakeUAndVOfTheSideAndFillUpToTheVertexCount) {
  // Three points and no polygons, so only the coordinate readers are exercised.
  FakeMesh mesh(3, {});
  CTavrinTextureCoordinatesTable* front = CTavrinTextureCoordinatesTable::Create(document);
  // One coordinate is already in the front table; the read keeps it and appends after it.
  front->AddTextureCoordinate(9, 9);
  CTavrinSkpMeshScratch scratch;
  // Traced: the table holds 1 entry, the 3 points add (0.5, 2), (0.5, 4) and (0.5, 6), and two (0,
  // 0) pairs fill it up to 6.
  ReadSkpFrontUVs(&mesh, *front, 6, scratch);
  CTavrinTextureCoordinatesTable* back = CTavrinTextureCoordinatesTable::Create(document);
  // The table ends with exactly the three appended entries.
  ReadSkpBackUVs(&mesh, *back, 2, scratch);  // already past the count: nothing is filled or cut

  // Collects each entry's U and V in table order.
  const auto all = [](const CTavrinTextureCoordinatesTable* table) {
    std::vector<std::pair<double, double>> values;
    for (unsigned i = 0; i < table->GetSize(); ++i) {
      const CTavrinTextureCoordinate value = table->GetTextureCoordinate(i);
      values.emplace_back(value.u, value.v);
    }
    return values;
  };
  // Q (4) is not divided out.
  EXPECT_THAT(all(front), ElementsAreArray(std::vector<std::pair<double, double>>{
                              {9, 9}, {0.5, 2}, {0.5, 4}, {0.5, 6}, {0, 0}, {0, 0}}));
  // Back U is -i and V is 0 for points 1 to 3.
  EXPECT_THAT(all(back), ElementsAreArray(std::vector<std::pair<double, double>>{{-1, 0}, {-2, 0}, {-3, 0}}));
}

}  // namespace
}  // namespace Tavrin
