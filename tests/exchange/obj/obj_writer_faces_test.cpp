// The OBJ writer's face lines: corner numbers for positions used densely or sparsely, faces of many
// corners, and the corner order of faces that turn away from their normals.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "exchange/obj/obj_writer.h"
#include "model/geometry/vectors_table.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin {
namespace {

using Testing::AddMeshObject;

// The "f" lines of the OBJ text written for `document`.
std::vector<std::string> FaceLines(CTavrinDocument* document) {
  Testing::TemporaryFolder folder("obj-writer-faces");
  const std::filesystem::path path = folder.Path() / "faces.obj";
  CTavrinObjWriter writer;
  EXPECT_TRUE(writer.Write(document, CTavrinString(path.string().c_str()), nullptr, 0)) << writer.GetLastError();
  std::ifstream file(path, std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  std::vector<std::string> faces;
  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    if (text.compare(start, 2, "f ") == 0) faces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return faces;
}

// `count` points on a circle in the xy plane, counter-clockwise seen from +z.
std::vector<Platform::Vector3d> Circle(int count) {
  std::vector<Platform::Vector3d> points;
  for (int k = 0; k < count; ++k) {
    const double angle = 2.0 * M_PI * k / count;
    points.push_back({std::cos(angle), std::sin(angle), 0.0});
  }
  return points;
}

// "f 1//1 2//2 ... " for the 1-based numbers first..last, stepping by `step` (-1 for backwards).
std::string ExpectedFace(int first, int last, int step, bool uv = false) {
  std::string line = "f ";
  for (int n = first;; n += step) {
    const std::string number = std::to_string(n);
    line += number + "/" + (uv ? number : "") + "/" + number + " ";
    if (n == last) break;
  }
  return line;
}

TEST(ObjWriterFaces, FacesOfManyCornersAreWrittenWhole) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  std::vector<int> all(100);
  for (int k = 0; k < 100; ++k) all[static_cast<std::size_t>(k)] = k;
  AddMeshObject(document, Circle(100), {all});
  EXPECT_EQ(FaceLines(document), std::vector<std::string>{ExpectedFace(1, 100, 1)});
}

TEST(ObjWriterFaces, SparselyUsedPositionsAreNumberedInOrder) {
  // Positions far apart in a large table: the written vertices are the used ones, in table order.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  std::vector<Platform::Vector3d> points(200000, Platform::Vector3d{5.0, 5.0, 5.0});
  points[7] = {0, 0, 0};
  points[150000] = {1, 0, 0};
  points[199999] = {0, 1, 0};
  points[90000] = {1, 1, 0};
  AddMeshObject(document, points, {{7, 150000, 199999}, {150000, 90000, 199999}});
  EXPECT_EQ(FaceLines(document), (std::vector<std::string>{"f 1//1 3//3 4//4 ", "f 3//3 2//2 4//4 "}));
}

TEST(ObjWriterFaces, SecondObjectCountsOnFromTheFirstAndFacesTurnedAwayAreReversed) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}});
  const Testing::MeshObject second = AddMeshObject(document, Circle(30), {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12,
                                                                            13, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                                                            23, 24, 25, 26, 27, 28, 29}});
  // Normals pointing down: the face winds clockwise about them, and is written backwards.
  auto* normals = CTavrinVerticiesNormalsTable::Create(document);
  for (int k = 0; k < 30; ++k) normals->AddVertex(0.0, 0.0, -1.0);
  second.geometry->SetNormalsTable(normals);
  const std::vector<std::string> faces = FaceLines(document);
  ASSERT_EQ(faces.size(), 2u);
  EXPECT_EQ(faces[0], ExpectedFace(1, 3, 1, true));
  EXPECT_EQ(faces[1], ExpectedFace(33, 4, -1));
}

TEST(ObjWriterFaces, TextureNumbersCountOnlyTheObjectsWithTextureCoordinates) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
  AddMeshObject(document, {{0, 0, 1}, {1, 0, 1}, {0, 1, 1}}, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}});
  AddMeshObject(document, {{0, 0, 2}, {1, 0, 2}, {0, 1, 2}}, {{2, 0, 1}}, {{0, 0}, {1, 0}, {0, 1}});
  EXPECT_EQ(FaceLines(document),
            (std::vector<std::string>{"f 1//1 2//2 3//3 ", "f 4/1/4 5/2/5 6/3/6 ", "f 9/6/9 7/4/7 8/5/8 "}));
}

}  // namespace
}  // namespace Tavrin
