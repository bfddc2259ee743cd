#include "platform/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/support/case_name.h"

namespace Tavrin::Platform {
namespace {

MeshFace Triangle(int a, int b, int c) { return MeshFace{{a, b, c, c}}; }
MeshFace Quad(int a, int b, int c, int d) { return MeshFace{{a, b, c, d}}; }

void ExpectNormal(const Vector3f& actual, const Vector3d& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-6) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-6) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-6) << what;
}

// Two faces meeting at a right angle along the x axis, each with its own two entries for the
// shared edge: a floor (normal +z) from entries 0-2 and a wall (normal +y) from entries 3-5.
Mesh FoldedEdge(const Vector3f& floorNormal, const Vector3f& wallNormal) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {0, 0, 0}, {0, 0, 1}};
  mesh.normals = {floorNormal, floorNormal, floorNormal, wallNormal, wallNormal, wallNormal};
  mesh.faces = {Triangle(0, 1, 2), Triangle(3, 4, 5)};
  return mesh;
}

TEST(Mesh, FlatSquareGetsItsPlaneNormalEverywhere) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  mesh.faces = {Triangle(0, 1, 2), Triangle(0, 2, 3)};
  mesh.ComputeVertexNormals();
  ASSERT_EQ(mesh.normals.size(), 4u);
  for (const Vector3f& n : mesh.normals) EXPECT_EQ(n, Vector3f(0, 0, 1));

  mesh.faces = {Quad(0, 3, 2, 1)};  // the same square wound clockwise
  mesh.ComputeVertexNormals();
  for (const Vector3f& n : mesh.normals) EXPECT_EQ(n, Vector3f(0, 0, -1));
}

TEST(Mesh, EqualNormalsMergeCoincidentVerticesAndSmoothTheEdge) {
  Mesh mesh = FoldedEdge({0, 1, 0}, {0, 1, 0});
  EXPECT_EQ(mesh.CombineIdenticalVertices(), 2u);
  ASSERT_EQ(mesh.vertices.size(), 4u);
  // The wall's edge entries now name the floor's vertices; the wall's apex moved to position 3.
  EXPECT_EQ(mesh.faces[1].vi[0], 1);
  EXPECT_EQ(mesh.faces[1].vi[1], 0);
  EXPECT_EQ(mesh.faces[1].vi[2], 3);
  mesh.ComputeVertexNormals();
  const double h = std::sqrt(0.5);
  ExpectNormal(mesh.normals[0], {0, h, h}, "shared edge start");
  ExpectNormal(mesh.normals[1], {0, h, h}, "shared edge end");
  ExpectNormal(mesh.normals[2], {0, 0, 1}, "floor apex");
  ExpectNormal(mesh.normals[3], {0, 1, 0}, "wall apex");
}

TEST(Mesh, DifferentNormalsKeepTheEdgeHard) {
  Mesh mesh = FoldedEdge({0, 0, 1}, {0, 1, 0});
  EXPECT_EQ(mesh.CombineIdenticalVertices(), 0u);
  mesh.ComputeVertexNormals();
  for (int i = 0; i < 3; ++i) ExpectNormal(mesh.normals[i], {0, 0, 1}, "floor");
  for (int i = 3; i < 6; ++i) ExpectNormal(mesh.normals[i], {0, 1, 0}, "wall");
}

TEST(Mesh, MergeTreatsSignedZerosAsEqualAndNanAsUnequal) {
  Mesh mesh;
  const float nan = std::nanf("");
  mesh.vertices = {{0, 1, 0}, {-0.0f, 1, 0}, {nan, 0, 0}, {nan, 0, 0}};
  mesh.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
  mesh.faces = {Quad(0, 1, 2, 3)};
  EXPECT_EQ(mesh.CombineIdenticalVertices(), 1u);
  EXPECT_EQ(mesh.vertices.size(), 3u);
  EXPECT_EQ(mesh.faces[0].vi[0], 0);
  EXPECT_EQ(mesh.faces[0].vi[1], 0);
  EXPECT_EQ(mesh.faces[0].vi[2], 1);
  EXPECT_EQ(mesh.faces[0].vi[3], 2);
}

struct FaceCase {
  const char* name;
  MeshFace face;
  bool valid;
};

class MeshFaceValidity : public ::testing::TestWithParam<FaceCase> {};

// Vertex 3 is touched only by the face under test (besides a degenerate face of its own).
TEST_P(MeshFaceValidity, OnlyValidFacesContributeNormals) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  mesh.faces = {GetParam().face};
  EXPECT_EQ(mesh.IsValidFace(GetParam().face), GetParam().valid);
  mesh.ComputeVertexNormals();
  // Every face under test is wound so that its normal would be -z.
  const Vector3f expected = GetParam().valid ? Vector3f(0, 0, -1) : Vector3f(0, 0, 1);
  for (int index : GetParam().face.vi) {
    if (index >= 0 && index < 4) {
      EXPECT_EQ(mesh.normals[index], expected) << "vertex " << index;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MeshFaceValidity,
    ::testing::Values(FaceCase{"TriangleIsValid", Triangle(0, 2, 1), true},
                      FaceCase{"QuadIsValid", Quad(0, 2, 3, 1), true},
                      FaceCase{"QuadWithTwoEqualCornersIsValid", Quad(0, 2, 3, 3), true},
                      FaceCase{"NegativeIndexIsInvalid", Quad(0, 2, 1, -1), false},
                      FaceCase{"IndexPastTheEndIsInvalid", Triangle(0, 2, 4), false},
                      FaceCase{"TwoDistinctCornersAreInvalid", Triangle(0, 2, 2), false}),
    Testing::CaseName{});

TEST(Mesh, UnusedVerticesCollinearFacesAndCancellingSumsGiveZAxis) {
  Mesh mesh;
  mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {2, 0, 0}, {5, 5, 5}};
  // The triangle and its reverse cancel; (0, 1, 3) lies on the x axis.
  mesh.faces = {Triangle(0, 1, 2), Triangle(0, 2, 1), Triangle(0, 1, 3)};
  mesh.ComputeVertexNormals();
  for (const Vector3f& n : mesh.normals) EXPECT_EQ(n, Vector3f(0, 0, 1));
}

}  // namespace
}  // namespace Tavrin::Platform
