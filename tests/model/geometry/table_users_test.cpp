// The operations that read element tables, run over every storage a table can have: the own heap
// table, a table whose Get answers one shared element that every Get overwrites, and the OSG-backed
// table (which answers Get the same way). A user that keeps a Get result across the next Get instead of
// copying it reads the wrong values over the last two. Every value here is exact in single precision.

#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/bounding_box.h"
#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "tests/model/geometry/shared_element_tables.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Platform::Vector3d;
using Testing::ArchiveValue;
using Testing::RecordingArchive;

enum class Storage { kOwnHeap, kSharedElement, kOsgArray };

std::string StorageName(const ::testing::TestParamInfo<Storage>& info) {
  switch (info.param) {
    case Storage::kOwnHeap: return "OwnHeapTable";
    case Storage::kSharedElement: return "SharedElementTable";
    case Storage::kOsgArray: return "OsgArrayTable";
  }
  return "Unknown";
}

// Gives an empty entity table the storage under test (the own heap table needs nothing).
void InstallStorage(CTavrin3DVectorsTable& table, Storage storage) {
  if (storage == Storage::kSharedElement) table.SetBorrowedBackingTable(std::make_unique<Testing::SharedElementVerticesTable>());
  if (storage == Storage::kOsgArray) table.SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(new osg::Vec3Array));
}

void InstallStorage(CTavrinTextureCoordinatesTable& table, Storage storage) {
  if (storage == Storage::kSharedElement) {
    table.SetBorrowedBackingTable(std::make_unique<Testing::SharedElementTextureCoordinatesTable>());
  }
  if (storage == Storage::kOsgArray) {
    table.SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(new osg::Vec2Array));
  }
}

// A geometry whose vertices and normals tables (the normals table empty) use the storage under test.
struct Mesh {
  CTavrinDocument* document = nullptr;
  CTavrinGeometry* geometry = nullptr;
  CTavrinVerticiesTable* vertices = nullptr;
  CTavrinVerticiesNormalsTable* normals = nullptr;
  CTavrinPolygonsTable* polygons = nullptr;
};

Mesh MakeMesh(Storage storage, const std::vector<Vector3d>& points, const std::vector<std::vector<int>>& faces) {
  Mesh mesh;
  mesh.document = CTavrinDocument::CreateDocument(true);
  mesh.geometry = CTavrinGeometry::Create(mesh.document);
  mesh.vertices = CTavrinVerticiesTable::Create(mesh.document);
  mesh.normals = CTavrinVerticiesNormalsTable::Create(mesh.document);
  mesh.polygons = CTavrinPolygonsTable::Create(mesh.document);
  InstallStorage(*mesh.vertices, storage);
  InstallStorage(*mesh.normals, storage);
  for (const Vector3d& p : points) mesh.vertices->AddVertex(p.x, p.y, p.z);
  for (const std::vector<int>& face : faces) mesh.polygons->AddPolygon(face.data(), static_cast<int>(face.size()), false, 0, 0);
  mesh.geometry->SetVerticesTable(mesh.vertices);
  mesh.geometry->SetNormalsTable(mesh.normals);
  mesh.geometry->SetPolygonsTable(mesh.polygons);
  return mesh;
}

class TableUsers : public ::testing::TestWithParam<Storage> {};

TEST_P(TableUsers, NegateFlipsEveryVector) {
  CTavrinVerticiesNormalsTable normals;
  InstallStorage(normals, GetParam());
  normals.AddVertex(1, -2, 0.5);
  normals.AddVertex(0.25, 0, -3);
  normals.Negate();
  EXPECT_EQ(normals.GetVertex(0).Point(), Vector3d(-1, 2, -0.5));
  EXPECT_EQ(normals.GetVertex(1).Point(), Vector3d(-0.25, 0, 3));
}

TEST_P(TableUsers, FacingTestReadsThreeCornersAndTheFirstCornersNormal) {
  Mesh mesh = MakeMesh(GetParam(), {{1, 1, 0}, {0, 1, 0}, {1, 0, 0}}, {{0, 1, 2}, {1, 2, 0}});
  mesh.normals->AddVertex(0, 0, -1);
  mesh.normals->AddVertex(0, 0, 1);
  mesh.normals->AddVertex(0, 0, 1);
  // Both wind about +Z; (0, 1, 2) starts at the corner whose normal points down. Reading the first
  // corner's position after the normal's Get would turn the answer round.
  EXPECT_FALSE(IsPolygonFacingNormal(mesh.vertices, mesh.polygons->GetPolygon(0), mesh.normals));
  EXPECT_TRUE(IsPolygonFacingNormal(mesh.vertices, mesh.polygons->GetPolygon(1), mesh.normals));
}

TEST_P(TableUsers, VertexNormalsComeFromTheVertexPositions) {
  // A square in the XZ plane, wound so that it faces -Y; the normals table starts empty.
  Mesh mesh = MakeMesh(GetParam(), {{0, 0, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}}, {{0, 1, 2}, {0, 2, 3}});
  mesh.geometry->ComputeVertexNormals(false);
  ASSERT_EQ(mesh.normals->GetSize(), 4u);
  for (unsigned i = 0; i < 4; ++i) EXPECT_EQ(mesh.normals->GetVertex(i).Point(), Vector3d(0, -1, 0)) << "vertex " << i;
}

TEST_P(TableUsers, BoxSpansTheUsedVertices) {
  Mesh mesh = MakeMesh(GetParam(), {{1, 5, -2}, {100, 100, 100}, {-3, 0.5, 4}, {2, -1, 0}}, {{0, 2, 3}});
  CTavrinBoundingBox box;
  box.ComputeForGeometry(mesh.geometry);
  EXPECT_EQ(box.GetMinimum().Point(), Vector3d(-3, -1, -2));
  EXPECT_EQ(box.GetMaximum().Point(), Vector3d(2, 5, 4));
}

TEST_P(TableUsers, SaveWritesEveryElement) {
  CTavrinVerticiesTable vertices;
  InstallStorage(vertices, GetParam());
  vertices.AddVertex(1, 2, 3);
  vertices.AddVertex(-4, 0.5, 6);
  RecordingArchive archive;
  ASSERT_TRUE(vertices.Save(archive));
  // After the entity record (6 values): the count, the coordinates, no users.
  const std::vector<ArchiveValue> elements(archive.Values().begin() + 6, archive.Values().end());
  EXPECT_EQ(elements, (std::vector<ArchiveValue>{ArchiveValue::Int(2), ArchiveValue::Double(1), ArchiveValue::Double(2),
                                                 ArchiveValue::Double(3), ArchiveValue::Double(-4),
                                                 ArchiveValue::Double(0.5), ArchiveValue::Double(6),
                                                 ArchiveValue::Int(0)}));

  CTavrinTextureCoordinatesTable coordinates;
  InstallStorage(coordinates, GetParam());
  coordinates.AddTextureCoordinate(1, 2);
  coordinates.AddTextureCoordinate(3, 4);
  RecordingArchive coordinateArchive;
  ASSERT_TRUE(coordinates.Save(coordinateArchive));
  const std::vector<ArchiveValue> pairs(coordinateArchive.Values().begin() + 6, coordinateArchive.Values().end());
  EXPECT_EQ(pairs, (std::vector<ArchiveValue>{ArchiveValue::Int(2), ArchiveValue::Double(1), ArchiveValue::Double(2),
                                              ArchiveValue::Double(3), ArchiveValue::Double(4), ArchiveValue::Int(0)}));
}

TEST_P(TableUsers, TextureCoordinatesRotateAndScale) {
  CTavrinTextureCoordinatesTable coordinates;
  InstallStorage(coordinates, GetParam());
  coordinates.AddTextureCoordinate(1, 0);
  coordinates.AddTextureCoordinate(0, 2);
  coordinates.Scale(2, 0.5);
  EXPECT_EQ(coordinates.GetTextureCoordinate(0).u, 2.0);
  EXPECT_EQ(coordinates.GetTextureCoordinate(1).v, 1.0);
  coordinates.Rotate(std::numbers::pi / 2);
  const CTavrinTextureCoordinate first = coordinates.GetTextureCoordinate(0);
  const CTavrinTextureCoordinate second = coordinates.GetTextureCoordinate(1);
  EXPECT_NEAR(first.u, 0, 1e-6);
  EXPECT_NEAR(first.v, 2, 1e-6);
  EXPECT_NEAR(second.u, -1, 1e-6);
  EXPECT_NEAR(second.v, 0, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(EveryStorage, TableUsers,
                         ::testing::Values(Storage::kOwnHeap, Storage::kSharedElement, Storage::kOsgArray), StorageName);

}  // namespace
}  // namespace Tavrin
