// The tables collector and its record: what is collected, in which order, and the counts a writer
// reads.

#include <gtest/gtest.h>

#include <vector>

#include "exchange/object_tables.h"
#include "exchange/tables_collector.h"
#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "model/scene/transform_node.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/document_test.h"

namespace Tavrin {
namespace {

using Testing::AddMaterial;
using Testing::AddMeshObject;
using Testing::AddTriangleObject;

// Each test builds its scene in the fixture's document and collects the tables from that document.
class TablesCollector : public Testing::DocumentTest {};

// Material index 0 is the document's prototype material, GetMaterial(0), and it also stands for
// objects without a material. Later materials are listed in the order objects first use them, so
// Stone gets index 1. Unused is never listed because no collected object uses it.
TEST_F(TablesCollector, ListsMaterialsInOrderOfFirstUseAfterThePrototype) {
  CTavrinMaterial* stone = AddMaterial(document, u"Stone");
  CTavrinMaterial* unused = AddMaterial(document, u"Unused");
  const auto first = AddTriangleObject(document, stone);
  const auto bare = AddTriangleObject(document);
  const auto second = AddTriangleObject(document, stone);
  (void)unused;

  CTavrinObjectTables tables;
  CollectObjectTables(document, tables, CTavrinMatrix());

  EXPECT_EQ(tables.materials, (std::vector<CTavrinMaterial*>{document->GetMaterial(0), stone}));
  EXPECT_EQ(tables.objects, (std::vector<CTavrin3DObject*>{first.object, bare.object, second.object}));
  // Indices run parallel to objects: bare has no material and maps to the prototype's 0; both
  // Stone objects map to 1.
  EXPECT_EQ(tables.objectMaterialIndices, (std::vector<int>{1, 0, 1}));
  EXPECT_EQ(tables.objectIndices.at(second.object), 2);
  EXPECT_EQ(tables.materialIndices.at(nullptr), 0);
}

TEST_F(TablesCollector, RecordsTablesWorldMatricesAndUsedVertices) {
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  group->SetTransform(Testing::MakeTransform(document, CTavrinMatrix::Translation(0, 0, 3)));
  // Ten vertices, but the two polygons reference only 2, 5, 7 and 9; the texture coordinate table
  // holds a single coordinate.
  const auto mesh = AddMeshObject(document, std::vector<Platform::Vector3d>(10), {{5, 2, 9}, {2, 9, 7}}, {{0, 0}});
  mesh.object->SetTransform(Testing::MakeTransform(document, CTavrinMatrix::Scaling(2, 2, 2)));
  mesh.object->SetParent(group);
  mesh.geometry->ComputeVertexNormals(false);
  // No geometry at all.
  CTavrin3DObject* empty = CTavrin3DObject::Create(document);
  empty->SetParent(group);
  // Neither collected: a hidden object and one inside a hidden group.
  AddTriangleObject(document).object->SetHidden(true);
  CTavrinTransformNode* hiddenGroup = CTavrinTransformNode::Create(document);
  AddTriangleObject(document).object->SetParent(hiddenGroup);
  hiddenGroup->SetHidden(true);

  CTavrinObjectTables tables;
  const CTavrinMatrix start = CTavrinMatrix::Translation(1, 0, 0);
  CollectObjectTables(document, tables, start);

  // Both hidden cases are skipped. The empty object is still collected, so every per-object table
  // gets a null entry at its position.
  ASSERT_EQ(tables.objects, (std::vector<CTavrin3DObject*>{mesh.object, empty}));
  EXPECT_EQ(tables.geometries, (std::vector<CTavrinGeometry*>{mesh.geometry, nullptr}));
  EXPECT_EQ(tables.verticesTables, (std::vector<CTavrinVerticiesTable*>{mesh.vertices, nullptr}));
  EXPECT_EQ(tables.normalsTables, (std::vector<CTavrinVerticiesNormalsTable*>{mesh.geometry->GetNormalsTable(), nullptr}));
  EXPECT_EQ(tables.polygonsTables, (std::vector<CTavrinPolygonsTable*>{mesh.polygons, nullptr}));
  EXPECT_EQ(tables.textureCoordinatesTables, (std::vector<CTavrinTextureCoordinatesTable*>{mesh.textureCoordinates, nullptr}));
  // Used indices are the distinct vertices the polygons reference, sorted: {5,2,9} and {2,9,7}
  // give {2,5,7,9}. An object without geometry gets an empty list.
  EXPECT_EQ(tables.usedVertexIndices, (std::vector<std::vector<int>>{{2, 5, 7, 9}, {}}));
  // The world matrix is composed with the start matrix leftmost, then the group's transform, then
  // the object's own transform.
  const CTavrinMatrix expected = start * CTavrinMatrix::Translation(0, 0, 3) * CTavrinMatrix::Scaling(2, 2, 2);
  for (int row = 0; row < 4; ++row) {
    for (int column = 0; column < 4; ++column) EXPECT_EQ(tables.objectMatrices[0](row, column), expected(row, column));
  }

  // Every used vertex counts once per present table; the texture table holds one coordinate only.
  EXPECT_EQ(tables.GetElementCounts(EntityType::kVerticiesTable), (std::vector<int>{4, 0}));
  // Normals count 4 even though ten normals were computed, because only used vertices are counted.
  EXPECT_EQ(tables.GetElementCounts(EntityType::kVerticiesNormalsTable), (std::vector<int>{4, 0}));
  // Counted per used vertex, not per stored coordinate, so 4 rather than 1.
  EXPECT_EQ(tables.GetElementCounts(EntityType::kTextureCoordinatesTable), (std::vector<int>{4, 0}));
  EXPECT_EQ(tables.GetElementCounts(EntityType::kPolygonsTable), (std::vector<int>{2, 0}));
  // A transform is not one of the per-object tables, so no counts come back for it.
  EXPECT_TRUE(tables.GetElementCounts(EntityType::kTransform).empty());
}

// Collection splits the quad into two triangles inside the shared polygons table itself.
TEST_F(TablesCollector, SplitsQuadrilateralsOncePerTable) {
  const auto mesh = AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  // A second object showing the same geometry: the table is split once.
  CTavrin3DObject::Create(document)->SetGeometry(mesh.geometry);
  // The second pass finds the table already split and leaves it at two polygons. Both objects
  // report the same two-polygon count.
  for (int pass = 0; pass < 2; ++pass) {
    CTavrinObjectTables tables;
    CollectObjectTables(document, tables, CTavrinMatrix());
    ASSERT_EQ(tables.objects.size(), 2u);
    ASSERT_EQ(mesh.polygons->GetSize(), 2u) << "pass " << pass;
    EXPECT_EQ(mesh.polygons->GetPolygon(1)->indices.Size(), 3);
    EXPECT_EQ(tables.GetElementCounts(EntityType::kPolygonsTable), (std::vector<int>{2, 2}));
  }
}

TEST_F(TablesCollector, ClearEmptiesTheRecordAndCopiesAreDeep) {
  AddTriangleObject(document, AddMaterial(document, u"Stone"));
  CTavrinObjectTables tables;
  CollectObjectTables(document, tables, CTavrinMatrix());

  // The copy is taken before Clear and keeps its contents. It holds two materials, the prototype
  // and Stone, and the triangle's vertices {0,1,2}.
  CTavrinObjectTables copy = tables;
  tables.Clear();
  EXPECT_TRUE(tables.materials.empty());
  EXPECT_TRUE(tables.materialIndices.empty());
  EXPECT_TRUE(tables.objects.empty());
  EXPECT_TRUE(tables.usedVertexIndices.empty());
  EXPECT_EQ(copy.materials.size(), 2u);
  EXPECT_EQ(copy.usedVertexIndices, (std::vector<std::vector<int>>{{0, 1, 2}}));

  // A null node is refused.
  CTavrinTablesCollector collector(&tables);
  CTavrinMatrix world;
  // Apply returns false for a null node.
  EXPECT_FALSE(collector.Apply(nullptr, world, 0));
}

// Three sources share lamp, which is listed once. dark has no light but is still listed as a
// source. The hidden source is skipped.
TEST_F(TablesCollector, ListsEachLightOnceAndEveryVisibleLightSource) {
  CTavrinLight* lamp = CTavrinLight::Create(document, u"CTavrinBasicPointLight");
  CTavrinLightSource* left = CTavrinLightSource::Create(document);
  CTavrinLightSource* right = CTavrinLightSource::Create(document);
  CTavrinLightSource* hidden = CTavrinLightSource::Create(document);
  CTavrinLightSource* dark = CTavrinLightSource::Create(document);  // places no light
  for (CTavrinLightSource* source : {left, right, hidden}) source->SetLight(lamp);
  right->SetTransform(Testing::MakeTransform(document, CTavrinMatrix::Translation(4, 0, 0)));
  hidden->SetHidden(true);

  CTavrinObjectTables tables;
  CollectObjectTables(document, tables, CTavrinMatrix());

  EXPECT_EQ(tables.lightSources, (std::vector<CTavrinLightSource*>{left, right, dark}));
  EXPECT_EQ(tables.lights, (std::vector<CTavrinLight*>{lamp}));
  ASSERT_EQ(tables.lightSourceMatrices.size(), 3u);
  // lightSourceMatrices runs parallel to lightSources; for right, entry (0,3) holds its x
  // translation of 4.
  EXPECT_EQ(tables.lightSourceMatrices[1](0, 3), 4.0);
  EXPECT_TRUE(tables.objects.empty());
  // A null source is not added: AddLightSource returns 0 and the list stays at three.
  EXPECT_EQ(tables.AddLightSource(nullptr, CTavrinMatrix()), 0);
  EXPECT_EQ(tables.lightSources.size(), 3u);
}

}  // namespace
}  // namespace Tavrin
