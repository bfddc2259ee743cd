/*
 * Tests the polygons table and its entry storage. Adding polygons of various sizes,
 * CTavrinPolygonIndices moving between inline and heap storage, SetTriangle and SplitQuads are
 * covered. Archiving is tested, including records with negative counts. CollectUsedVertexIndices
 * and IsPolygonFacingNormal are tested through parameterized cases. The Polygon and Entries
 * helpers build standalone polygons and read back every stored slot, independent of `count`.
 */
#include "model/geometry/polygons_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/vectors_table.h"
#include "tests/model/geometry/geometry_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/recording_archive.h"

namespace Tavrin {
namespace {

using Testing::ArchiveValue;
using Testing::RecordingArchive;

// A standalone polygon with flag false and both attributes 0.
CTavrinPolygon Polygon(const std::vector<int>& entries) {
  return CTavrinPolygon(entries.data(), static_cast<int>(entries.size()), false, 0, 0);
}

// Copies every stored slot, not just the first `count`. This is why an empty polygon shows three
// zeros while its count is 0.
std::vector<int> Entries(const CTavrinPolygon* polygon) {
  return std::vector<int>(polygon->indices.begin(), polygon->indices.end());
}

// Each Add returns the new polygon's position, and GetPolygon past the end returns nullptr.
// AddEmptyPolygon gives three zero slots with count 0, while AddPolygon with zero entries stores
// none.
TEST(PolygonsTable, AddOperationsAndTheirInvariants) {
  CTavrinPolygonsTable* table = CTavrinPolygonsTable::Create(CTavrinDocument::CreateDocument(true));
  EXPECT_EQ(table->GetType(), 0x10);
  EXPECT_EQ(table->AddTriangle(4, 5, 6, true, 7, 8), 0);
  CTavrinPolygon* empty = table->AddEmptyPolygon(true, 1, 2);
  EXPECT_EQ(Entries(empty), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(empty->count, 0u);
  EXPECT_TRUE(empty->flag);
  EXPECT_EQ(empty->attribute2, 2);
  const int many[] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(table->AddPolygon(many, 6, false, 0, 0), 2);
  EXPECT_EQ(table->AddPolygon(many, 0, false, 0, 0), 3);
  EXPECT_EQ(table->GetSize(), 4u);

  EXPECT_EQ(Entries(table->GetPolygon(0u)), (std::vector<int>{4, 5, 6}));
  EXPECT_EQ(table->GetPolygon(0u)->count, 3u);
  EXPECT_EQ(Entries(table->GetPolygon(2u)), (std::vector<int>(many, many + 6)));
  EXPECT_TRUE(Entries(table->GetPolygon(3u)).empty());
  EXPECT_EQ(table->GetPolygon(3u)->count, 0u);
  EXPECT_EQ(table->GetPolygon(4u), nullptr);

  // A producer fills an empty polygon corner by corner; its address stays while more are added.
  for (int i = 0; i < 100; ++i) table->AddTriangle(i, i, i, false, 0, 0);
  empty->indices[0] = 10;
  empty->indices[1] = 11;
  empty->indices[2] = 12;
  empty->indices.Append(13);
  empty->indices.Append(14);
  empty->count = 5;
  EXPECT_EQ(Entries(table->GetPolygon(1u)), (std::vector<int>{10, 11, 12, 13, 14}));
}

// The entries move from the inline slots to a heap block past four; copies, assignments, shrinking
// and growing again must keep every entry whichever storage each side uses.
TEST(PolygonIndices, KeepTheirEntriesAcrossInlineAndHeapStorage) {
  CTavrinPolygonIndices grown;
  std::vector<int> expected;
  // Checking after every append catches the exact step where storage moves past four entries. k =
  // 0 gives -50, k = 1 gives -47.
  for (int k = 0; k < 100; ++k) {
    grown.Append(k * 3 - 50);
    expected.push_back(k * 3 - 50);
    ASSERT_EQ(std::vector<int>(grown.begin(), grown.end()), expected) << k;
  }

  const CTavrinPolygonIndices copy(grown);
  EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), expected);
  CTavrinPolygonIndices small;
  small.Assign(expected.data(), 2);
  CTavrinPolygonIndices assigned(small);
  assigned = grown;
  EXPECT_EQ(std::vector<int>(assigned.begin(), assigned.end()), expected);
  assigned = small;
  EXPECT_EQ(std::vector<int>(assigned.begin(), assigned.end()), (std::vector<int>{-50, -47}));

  // Shrinking to 3 and growing to 6 zero-fills the new slots. It does not bring back the old -41,
  // -38 and -35.
  grown.Resize(3);
  grown.Resize(6);
  EXPECT_EQ(std::vector<int>(grown.begin(), grown.end()), (std::vector<int>{-50, -47, -44, 0, 0, 0}));
  grown.Assign(nullptr, 0);
  EXPECT_EQ(grown.Size(), 0);
  // `copy` still holds all hundred entries, so copying made separate storage.
  EXPECT_EQ(std::vector<int>(copy.begin(), copy.end()), expected);
}

// A source longer than three entries is ignored. Two entries are padded with 0, and the count is
// set to 3. A position past the end changes nothing and adds nothing.
TEST(PolygonsTable, SetTriangleCopiesThreeEntriesOfAtMostATriangle) {
  CTavrinPolygonsTable table;
  table.AddTriangle(1, 2, 3, false, 0, 0);
  const int one[] = {9};
  table.AddPolygon(one, 1, false, 0, 0);

  table.SetTriangle(0, Polygon({7, 8, 9, 10}));  // too long: nothing
  EXPECT_EQ(Entries(table.GetPolygon(0u)), (std::vector<int>{1, 2, 3}));
  table.SetTriangle(0, Polygon({5, 6}));
  EXPECT_EQ(Entries(table.GetPolygon(0u)), (std::vector<int>{5, 6, 0}));
  EXPECT_EQ(table.GetPolygon(0u)->count, 3u);
  // A destination with fewer than three entries is grown to three.
  table.SetTriangle(1, Polygon({4, 5, 6}));
  EXPECT_EQ(Entries(table.GetPolygon(1u)), (std::vector<int>{4, 5, 6}));
  table.SetTriangle(2, Polygon({4, 5, 6}));  // no polygon: nothing
  EXPECT_EQ(table.GetSize(), 2u);
}

// The quad {4,5,6,7} stays as it is, and {4,7,6} is appended at the end with the quad's flag and
// attributes. The triangle and pentagon are left alone. The split flag then blocks a second run,
// even for a quad added later.
TEST(PolygonsTable, SplitQuadsAppendsTheSecondTriangleOnce) {
  CTavrinPolygonsTable table;
  const int quad[] = {4, 5, 6, 7};
  const int pentagon[] = {0, 1, 2, 3, 4};
  table.AddPolygon(quad, 4, true, 3, -4);
  table.AddTriangle(1, 2, 3, false, 0, 0);
  table.AddPolygon(pentagon, 5, false, 0, 0);
  table.SplitQuads();
  ASSERT_EQ(table.GetSize(), 4u);
  EXPECT_TRUE(table.AreQuadsSplit());
  const CTavrinPolygon* added = table.GetPolygon(3u);
  EXPECT_EQ(Entries(added), (std::vector<int>{4, 7, 6}));
  EXPECT_TRUE(added->flag);
  EXPECT_EQ(added->attribute1, 3);
  EXPECT_EQ(added->attribute2, -4);
  EXPECT_EQ(Entries(table.GetPolygon(0u)), (std::vector<int>(quad, quad + 4)));

  table.AddPolygon(quad, 4, false, 0, 0);
  table.SplitQuads();  // a second run does nothing
  EXPECT_EQ(table.GetSize(), 5u);
}

TEST(PolygonsTable, SavesPolygonsAndTheSplitFlagAndLoadsThemBack) {
  Testing::CurrentReadRevision revision;
  CTavrinPolygonsTable* table = CTavrinPolygonsTable::Create(CTavrinDocument::CreateDocument(true));
  const int quad[] = {4, 5, 6, 7};
  table->AddPolygon(quad, 4, true, 3, 4);
  table->AddEmptyPolygon(false, 0, 0);
  table->SplitQuads();
  RecordingArchive archive;
  ASSERT_TRUE(table->Save(archive));
  // Layout: table count, then for each polygon flag, attribute1, attribute2, count and entries,
  // then the split flag. The added triangle shows this order: true, 3, 4, count 3, then 4, 7, 6.
  // The empty polygon writes count 0 and no entries.
  const std::vector<ArchiveValue> expectedAfterEntity = {
      ArchiveValue::Int(3),
      ArchiveValue::Bool(true), ArchiveValue::Int(3), ArchiveValue::Int(4), ArchiveValue::Int(4),
      ArchiveValue::Int(4), ArchiveValue::Int(5), ArchiveValue::Int(6), ArchiveValue::Int(7),
      ArchiveValue::Bool(false), ArchiveValue::Int(0), ArchiveValue::Int(0), ArchiveValue::Int(0),
      ArchiveValue::Bool(true), ArchiveValue::Int(3), ArchiveValue::Int(4), ArchiveValue::Int(3),
      ArchiveValue::Int(4), ArchiveValue::Int(7), ArchiveValue::Int(6),
      ArchiveValue::Bool(true)};
  ASSERT_EQ(archive.Values().size(), 6u + expectedAfterEntity.size());
  EXPECT_EQ(std::vector<ArchiveValue>(archive.Values().begin() + 6, archive.Values().end()), expectedAfterEntity);

  CTavrinPolygonsTable loaded;
  ASSERT_TRUE(loaded.Load(archive));
  EXPECT_TRUE(archive.AllRead());
  ASSERT_EQ(loaded.GetSize(), 3u);
  EXPECT_EQ(Entries(loaded.GetPolygon(0u)), (std::vector<int>(quad, quad + 4)));
  // The reloaded empty polygon again has three zero slots with count 0, just like AddEmptyPolygon.
  EXPECT_EQ(Entries(loaded.GetPolygon(1u)), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(loaded.GetPolygon(1u)->count, 0u);
  EXPECT_TRUE(loaded.AreQuadsSplit());
  loaded.SplitQuads();
  EXPECT_EQ(loaded.GetSize(), 3u);

  EXPECT_TRUE(Testing::StopsAtFirstFailure([table](RecordingArchive& a) { return table->Save(a); }));
  EXPECT_TRUE(Testing::StopsAtFirstFailure(
      [](RecordingArchive& a) {
        CTavrinPolygonsTable fresh;
        return fresh.Load(a);
      },
      archive));
}

// One malformed record following the entity part.
struct NegativeCountCase {
  const char* name;
  std::vector<ArchiveValue> afterEntity;  // what follows the entity part of the record
  std::size_t readAfterEntity;            // values read before the load gives up
};

class PolygonsTableNegativeCount : public ::testing::TestWithParam<NegativeCountCase> {};

TEST_P(PolygonsTableNegativeCount, LoadRefusesTheRecord) {
  const NegativeCountCase& c = GetParam();
  Testing::CurrentReadRevision revision;
  CTavrinPolygonsTable source;
  RecordingArchive entityPart;
  // Saving through the base class writes only the entity part. This is the exact prefix Load
  // expects under the current revision.
  ASSERT_TRUE(source.CTavrinEntity::Save(entityPart));
  std::vector<ArchiveValue> record = entityPart.Values();
  record.insert(record.end(), c.afterEntity.begin(), c.afterEntity.end());

  RecordingArchive archive(record);
  CTavrinPolygonsTable loaded;
  EXPECT_FALSE(loaded.Load(archive));
  // In the polygon case the load stops after table count, flag, two attributes and the -1 count
  // (five values), and never reads 5, 6 or the flag. In the table case it stops after the -1
  // itself.
  EXPECT_EQ(archive.ReadPosition(), entityPart.Values().size() + c.readAfterEntity);
  // Nothing that was read may make the next Save write more entries than the polygons hold.
  for (unsigned i = 0; i < loaded.GetSize(); ++i) {
    EXPECT_LE(loaded.GetPolygon(i)->count, static_cast<std::uint32_t>(loaded.GetPolygon(i)->indices.Size()));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonsTableNegativeCount,
    ::testing::Values(
        NegativeCountCase{"PolygonCount",
                          {ArchiveValue::Int(1), ArchiveValue::Bool(false), ArchiveValue::Int(0), ArchiveValue::Int(0),
                           ArchiveValue::Int(-1), ArchiveValue::Int(5), ArchiveValue::Int(6), ArchiveValue::Bool(false)},
                          5},
        NegativeCountCase{"TableCount", {ArchiveValue::Int(-1), ArchiveValue::Bool(false)}, 1}),
    Testing::CaseName{});

struct UsedIndicesCase {
  const char* name;
  std::vector<std::vector<int>> polygons;
  std::vector<int> expected;
};

class CollectUsedVertices : public ::testing::TestWithParam<UsedIndicesCase> {};

// The result starts non-empty to check that it is cleared before collecting.
TEST_P(CollectUsedVertices, ListsEachUsedPositionOnceAscending) {
  CTavrinPolygonsTable table;
  for (const std::vector<int>& p : GetParam().polygons) table.AddPolygon(p.data(), static_cast<int>(p.size()), false, 0, 0);
  std::vector<int> result = {42};  // emptied first
  CollectUsedVertexIndices(&table, result);
  EXPECT_EQ(result, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CollectUsedVertices,
    ::testing::Values(UsedIndicesCase{"NoPolygonsUseNothing", {}, {}},
                      UsedIndicesCase{"SharedEdgeListedOnce", {{5, 2, 9}, {2, 9, 7}}, {2, 5, 7, 9}},
                      UsedIndicesCase{"PolygonWithoutEntriesAddsNothing", {{}, {3, 1, 2}}, {1, 2, 3}},
                      UsedIndicesCase{"SparsePositionsKeepSignedOrder",
                                      {{2000000000, -7, 3}, {3, -2000000000, 2000000000}},
                                      {-2000000000, -7, 3, 2000000000}}),
    Testing::CaseName{});

// The empty polygon has count 0 but three zero slots, and vertex 0 is still listed. Collection
// therefore reads the stored slots; a polygon added with no entries has none to read.
TEST(PolygonsTable, EmptyPolygonUsesVertexZero) {
  CTavrinPolygonsTable table;
  table.AddEmptyPolygon(false, 0, 0);
  std::vector<int> used;
  CollectUsedVertexIndices(&table, used);
  EXPECT_EQ(used, (std::vector<int>{0}));
}

struct FacingCase {
  const char* name;
  Platform::Vector3d normal;
  std::vector<int> polygon;
  bool facing;
};

class PolygonFacing : public ::testing::TestWithParam<FacingCase> {};

// Only vertex 0's normal carries the case value, and the others are 9s. The triangle
// (0,0,0),(1,0,0),(0,1,0) wound 0,1,2 has face normal +z. A missing vertices or normals table
// always counts as facing.
TEST_P(PolygonFacing, ComparesTheFirstTriangleWithTheFirstVertexNormal) {
  CTavrinVerticiesTable vertices;
  vertices.AddVertex(0, 0, 0);
  vertices.AddVertex(1, 0, 0);
  vertices.AddVertex(0, 1, 0);
  CTavrinVerticiesNormalsTable normals;
  const Platform::Vector3d& n = GetParam().normal;
  for (int i = 0; i < 3; ++i) normals.AddVertex(i == 0 ? n.x : 9, i == 0 ? n.y : 9, i == 0 ? n.z : 9);
  const std::vector<int>& entries = GetParam().polygon;
  const CTavrinPolygon polygon(entries.data(), static_cast<int>(entries.size()), false, 0, 0);
  EXPECT_EQ(IsPolygonFacingNormal(&vertices, &polygon, &normals), GetParam().facing);
  EXPECT_TRUE(IsPolygonFacingNormal(nullptr, &polygon, &normals));
  EXPECT_TRUE(IsPolygonFacingNormal(&vertices, &polygon, nullptr));
}

// A perpendicular normal, a NaN normal and a polygon without entries all count as facing. Only a
// clearly opposite direction does not. {0,1,2,1} reads only its first three entries, so a -z
// normal is not faced.
INSTANTIATE_TEST_SUITE_P(
    Cases, PolygonFacing,
    ::testing::Values(FacingCase{"CounterClockwiseFacesItsNormal", {0, 0, 1}, {0, 1, 2}, true},
                      FacingCase{"OppositeNormalIsNotFaced", {0, 0, -1}, {0, 1, 2}, false},
                      FacingCase{"ClockwiseDoesNotFaceIt", {0, 0, 1}, {0, 2, 1}, false},
                      FacingCase{"PerpendicularNormalCountsAsFacing", {1, 0, 0}, {0, 1, 2}, true},
                      FacingCase{"NanNormalCountsAsFacing", {0, 0, std::nan("")}, {0, 1, 2}, true},
                      FacingCase{"PolygonWithoutEntriesCountsAsFacing", {0, 0, -1}, {}, true},
                      FacingCase{"QuadIsJudgedByItsFirstThreeEntries", {0, 0, -1}, {0, 1, 2, 1}, false}),
    Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
