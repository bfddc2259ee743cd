/*
 * Tests the two basic table kinds, one of vertices and one of texture coordinates, made by factory
 * functions. The tests cover adding, reading, overwriting and removing the last element, the
 * shared default returned for reads past the end, and deep cloning. They also check the archive
 * format, a count followed by each element's coordinates, and that a negative count is refused.
 */
#include "model/geometry/basic_table.h"

#include <gtest/gtest.h>

#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

TEST(BasicTable, AddGetSetAndRemoveLast) {
  auto table = CreateBasicVerticesTable();
  table->RemoveLast();  // empty: nothing
  // Add takes a heap element and returns its index, starting at 0.
  EXPECT_EQ(table->Add(new CTavrin3DVertex(1, 2, 3)), 0);
  // A null element is still counted and reads back as the origin.
  EXPECT_EQ(table->Add(nullptr), 1);
  EXPECT_EQ(table->Size(), 2u);
  EXPECT_EQ(table->Get(0).Y(), 2.0);
  EXPECT_EQ(table->Get(1).Point(), Platform::Vector3d(0, 0, 0));

  // Set copies the coordinates into the stored element; the argument is not stored.
  const CTavrin3DVertex* stored = &table->Get(0);
  table->Set(0, CTavrin3DVertex(7, 8, 9));
  EXPECT_EQ(&table->Get(0), stored);
  EXPECT_EQ(stored->Point(), Platform::Vector3d(7, 8, 9));
  // Index 2 equals the size, one past the end, so Set ignores it instead of growing the table.
  table->Set(2, CTavrin3DVertex(5, 5, 5));  // out of range: nothing
  EXPECT_EQ(table->Size(), 2u);

  table->RemoveLast();
  EXPECT_EQ(table->Size(), 1u);
  EXPECT_EQ(table->Get(0).X(), 7.0);
}

// Every table of one element type answers reads past the end with the same default element. Their
// addresses therefore compare equal even across separate tables.
TEST(BasicTable, OutOfRangeGetAnswersTheOneDefaultElementOfItsType) {
  auto first = CreateBasicVerticesTable();
  auto second = CreateBasicVerticesTable();
  second->Add(new CTavrin3DVertex(1, 1, 1));
  // Get(Size()) is the first index past the end: 0 for the empty table and 1 for the table with
  // one element.
  EXPECT_EQ(&first->Get(0), &second->Get(second->Size()));
  EXPECT_EQ(first->Get(0).Point(), Platform::Vector3d(0, 0, 0));

  auto coordinates = CreateBasicTextureCoordinatesTable();
  auto others = CreateBasicTextureCoordinatesTable();
  EXPECT_EQ(&coordinates->Get(3), &others->Get(0));
  EXPECT_EQ(coordinates->Get(3).u, 0.0);
  EXPECT_EQ(coordinates->Get(3).v, 0.0);
}

TEST(BasicTable, CloneIsDeep) {
  auto table = CreateBasicVerticesTable();
  for (int i = 0; i < 3; ++i) table->Add(new CTavrin3DVertex(i, i + 0.5, -i));
  // Clone copies each element, so the addresses differ, and a Set on the clone leaves the source
  // unchanged.
  auto clone = table->Clone();
  ASSERT_EQ(clone->Size(), 3u);
  for (unsigned i = 0; i < 3; ++i) {
    EXPECT_NE(&clone->Get(i), &table->Get(i));
    EXPECT_EQ(clone->Get(i).Point(), table->Get(i).Point());
  }
  clone->Set(1, CTavrin3DVertex(9, 9, 9));
  EXPECT_EQ(table->Get(1).X(), 1.0);

  auto coordinates = CreateBasicTextureCoordinatesTable();
  coordinates->Add(new CTavrinTextureCoordinate(1, 2));
  auto coordinatesClone = coordinates->Clone();
  coordinatesClone->Set(0, {5, 6});
  EXPECT_EQ(coordinates->Get(0).u, 1.0);
  EXPECT_EQ(coordinatesClone->Get(0).v, 6.0);
}

TEST(BasicTable, SavesCountAndCoordinatesAndLoadsThemBack) {
  RecordingArchive empty;
  ASSERT_TRUE(CreateBasicVerticesTable()->Save(empty));
  // An empty table writes only its count, 0.
  EXPECT_EQ(empty.Values(), (std::vector<ArchiveValue>{ArchiveValue::Int(0)}));

  auto coordinates = CreateBasicTextureCoordinatesTable();
  coordinates->Add(new CTavrinTextureCoordinate(1, 2));
  coordinates->Add(new CTavrinTextureCoordinate(3, 4));
  RecordingArchive archive;
  ASSERT_TRUE(coordinates->Save(archive));
  // The count comes first, then u and v of each coordinate in order: 2, then 1, 2, 3, 4.
  EXPECT_EQ(archive.Values(), (std::vector<ArchiveValue>{ArchiveValue::Int(2), ArchiveValue::Double(1),
                                                         ArchiveValue::Double(2), ArchiveValue::Double(3),
                                                         ArchiveValue::Double(4)}));
  auto loaded = CreateBasicTextureCoordinatesTable();
  ASSERT_TRUE(loaded->Load(archive));
  ASSERT_EQ(loaded->Size(), 2u);
  EXPECT_EQ(loaded->Get(1).u, 3.0);
  EXPECT_EQ(loaded->Get(1).v, 4.0);

  auto vertices = CreateBasicVerticesTable();
  vertices->Add(new CTavrin3DVertex(1, 2, 3));
  vertices->Add(new CTavrin3DVertex(4, 5, 6));
  RecordingArchive vertexArchive;
  ASSERT_TRUE(vertices->Save(vertexArchive));
  // One count plus three doubles per vertex: 1 + 2 × 3 = 7 values.
  EXPECT_EQ(vertexArchive.Values().size(), 7u);
  auto loadedVertices = CreateBasicVerticesTable();
  ASSERT_TRUE(loadedVertices->Load(vertexArchive));
  EXPECT_EQ(loadedVertices->Get(1).Point(), Platform::Vector3d(4, 5, 6));

  EXPECT_TRUE(Testing::StopsAtFirstFailure([&vertices](RecordingArchive& a) { return vertices->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) { return CreateBasicVerticesTable()->Load(a); }, vertexArchive));
}

TEST(BasicTable, LoadRefusesANegativeCount) {
  RecordingArchive archive({ArchiveValue::Int(-1), ArchiveValue::Double(1), ArchiveValue::Double(2)});
  auto table = CreateBasicTextureCoordinatesTable();
  // A count of -1 makes Load fail and leaves the table empty; the doubles that follow add no
  // elements.
  EXPECT_FALSE(table->Load(archive));
  EXPECT_EQ(table->Size(), 0u);
}

}  // namespace
}  // namespace Tavrin
