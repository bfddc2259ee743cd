// The meshes of the FBX export: control points, polygons with their winding, normals, texture
// coordinates, and the per-polygon material and texture indices.

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include <osg/Array>

#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin::Testing {
namespace {

namespace FbxTesting = Platform::Fbx::Testing;

// The same two-level walk as IntArray, for doubles; a null geometry or a missing level gives an
// empty vector.
std::vector<double> Doubles(const Record* geometry, const char* element, const char* array) {
  const Record* e = geometry ? FbxTesting::Find(*geometry, element) : nullptr;
  const Record* a = e ? FbxTesting::Find(*e, array) : nullptr;
  return a ? FbxTesting::Doubles(a->properties.at(0)) : std::vector<double>{};
}

// In this array the last corner of each polygon is stored as the complement of its index, -1 - i,
// so {0, 1, 2} becomes 0, 1, -3, and index 0 closing a polygon becomes -1.
std::vector<int> PolygonVertexIndex(const Record* geometry) {
  const Record* a = geometry ? FbxTesting::Find(*geometry, "PolygonVertexIndex") : nullptr;
  return a ? FbxTesting::Ints(a->properties.at(0)) : std::vector<int>{};
}

class ExportMesh : public Testing::DocumentTest {};

TEST_F(ExportMesh, TrianglesNormalsAndTextureCoordinatesReachTheReader) {
  MeshData data = UnitSquare();
  // A different normal and UV at each corner lets the read-back check that each position is paired
  // with its own values; (0, 0.6, 0.8) is unit length because 0.36 + 0.64 = 1.
  data.normals = {{0, 0.6, 0.8}, {0, 0, 1}, {0.6, 0, 0.8}, {0, 0, 1}};
  data.coordinates = {{0, 0}, {0.5, 0}, {0.5, 0.25}, {0, 0.25}};
  MakeObject(document, u"Square", data);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("square.fbx"), file);
  const Record* geometry = FindGeometry(file, "Square");
  // Both triangles turn counter-clockwise about +Z and keep their order: the closing corners 2 and
  // 3 become -3 and -4.
  EXPECT_EQ(PolygonVertexIndex(geometry), (std::vector<int>{0, 1, -3, 0, 2, -4}));
  const Record* uvElement = geometry ? FbxTesting::Find(*geometry, "LayerElementUV") : nullptr;
  ASSERT_NE(uvElement, nullptr);
  EXPECT_EQ(FbxTesting::Find(*uvElement, "Name")->properties.at(0).AsText(), "DiffuseUV");
  // ByVertice means one UV for each control point, which matches the one coordinate per vertex
  // that MakeObject adds.
  EXPECT_EQ(FbxTesting::Find(*uvElement, "MappingInformationType")->properties.at(0).AsText(), "ByVertice");

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->mNumMeshes, 1u);
  const aiMesh* mesh = scene->mMeshes[0];
  ASSERT_EQ(mesh->mNumFaces, 2u);
  ASSERT_TRUE(mesh->HasNormals());
  ASSERT_TRUE(mesh->HasTextureCoords(0));
  // Assimp's vertex v need not be source vertex v, so every face corner is matched against the
  // source corner in the order the polygons were written.
  const int corners[] = {0, 1, 2, 0, 2, 3};
  for (unsigned f = 0, corner = 0; f < mesh->mNumFaces; ++f) {
    ASSERT_EQ(mesh->mFaces[f].mNumIndices, 3u);
    for (unsigned k = 0; k < 3; ++k, ++corner) {
      const unsigned v = mesh->mFaces[f].mIndices[k];
      const Point3& p = data.vertices[corners[corner]];
      const Point3& n = data.normals[corners[corner]];
      const Uv& uv = data.coordinates[corners[corner]];
      const std::string what = "corner " + std::to_string(corner);
      ExpectNear(mesh->mVertices[v], p.x, p.y, p.z, what);
      ExpectNear(mesh->mNormals[v], n.x, n.y, n.z, what);
      // Texture coordinates are 2D, so the third component must be 0.
      ExpectNear(mesh->mTextureCoords[0][v], uv.u, uv.v, 0, what);
    }
  }
}

struct WindingCase {
  const char* name;
  std::vector<std::vector<int>> polygons;
  Point3 normal;  // stored at every vertex; none when all zero and `withNormals` is false
  bool withNormals;
  // The expected PolygonVertexIndex array, with the closing corner complemented.
  std::vector<int> written;
};

// Vertices (0,0,0), (1,0,0), (0,1,0), (1,1,0): counter-clockwise seen from +Z is 0, 1, 2.
const WindingCase kWindingCases[] = {
    {"CounterClockwiseAboutTheNormalIsKept", {{0, 1, 2}}, {0, 0, 1}, true, {0, 1, -3}},
    {"ClockwiseAboutTheNormalIsReversed", {{0, 2, 1}}, {0, 0, 1}, true, {1, 2, -1}},
    {"AQuadIsJudgedByItsFirstThreeCorners", {{0, 2, 3, 1}}, {0, 0, 1}, true, {1, 3, 2, -1}},
    {"ANormalInThePlaneKeepsTheOrder", {{0, 2, 1}}, {1, 0, 0}, true, {0, 2, -2}},
    {"WithoutNormalsNothingIsReversed", {{0, 2, 1}}, {0, 0, 0}, false, {0, 2, -2}},
    {"ALineIsNotJudged", {{0, 2}}, {0, 0, 1}, true, {0, -3}},
};

class ExportWinding : public Testing::DocumentTestWithParam<WindingCase> {};

TEST_P(ExportWinding, FollowsTheStoredNormal) {
  const WindingCase& c = GetParam();
  MeshData data{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}, c.polygons, {}, {}};
  // The same normal goes at all four vertices. Without normals the vector stays empty, and
  // MakeObject creates no normals table.
  if (c.withNormals) data.normals.assign(4, c.normal);
  MakeObject(document, u"Face", data);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("winding.fbx"), file);
  const Record* geometry = FindGeometry(file, "Face");
  // Traced: 0, 2, 1 turns clockwise seen from +Z, so with normal +Z it is reversed to 1, 2, 0,
  // written 1, 2, -1. The quad 0, 2, 3, 1 reverses to 1, 3, 2, -1. A +X normal lies in the
  // triangle's plane, so 0, 2, 1 stays as 0, 2, -2. The two-corner line stays as 0, -3.
  EXPECT_EQ(PolygonVertexIndex(geometry), c.written);
  // The pointer test turns into a bool, so LayerElementNormal must exist exactly when normals were
  // stored.
  EXPECT_EQ(geometry && FbxTesting::Find(*geometry, "LayerElementNormal"), c.withNormals);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportWinding, ::testing::ValuesIn(kWindingCases),
                         Testing::CaseName{});

// A mirroring placement (here inherited from the parent) negates the normals; positions and the
// corner order stay as they are.
TEST_F(ExportMesh, AMirroredObjectGetsNegatedNormals) {
  // MeshData{} still gives the parent empty vertex and polygon tables; its Scaling(1, 1, -1)
  // reaches Mirrored only through SetParent.
  CTavrin3DObject* parent = MakeObject(document, u"Parent", MeshData{}, CTavrinMatrix::Scaling(1, 1, -1));
  CTavrin3DObject* mirrored = MakeObject(document, u"Mirrored", UnitSquare());
  mirrored->SetParent(parent);
  // Plain is an unmirrored square in the same file for comparison.
  MakeObject(document, u"Plain", UnitSquare());
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("mirror.fbx"), file);
  const std::vector<double> up = {0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1};
  // The vectors are compared with ==, and -0.0 == 0.0, so the signed zeros only spell out the
  // negation; the -1 entries carry the check.
  const std::vector<double> down = {-0.0, -0.0, -1, -0.0, -0.0, -1, -0.0, -0.0, -1, -0.0, -0.0, -1};
  EXPECT_EQ(Doubles(FindGeometry(file, "Plain"), "LayerElementNormal", "Normals"), up);
  EXPECT_EQ(Doubles(FindGeometry(file, "Mirrored"), "LayerElementNormal", "Normals"), down);
  // Positions and corner order are the same as for the unmirrored square; only the normals change.
  const Record* vertices = FbxTesting::Find(*FindGeometry(file, "Mirrored"), "Vertices");
  EXPECT_EQ(FbxTesting::Doubles(vertices->properties.at(0)),
            (std::vector<double>{0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 0}));
  EXPECT_EQ(PolygonVertexIndex(FindGeometry(file, "Mirrored")), (std::vector<int>{0, 1, -3, 0, 2, -4}));
}

// Tables backed by OpenSceneGraph arrays (as after the OBJ read-back) give the file that tables
// holding the same values give: positions, normals (negated under a mirroring placement), texture
// coordinates and the winding, for a clockwise polygon and one with a corner outside the vertices.
TEST_F(ExportMesh, ArrayBackedTablesGiveTheSameFile) {
  // The third polygon points at vertex 7 of four and must be dropped. The fourth, 3, 2, 1, 0, is
  // judged by its first three corners, (1,1), (0,1), (1,0), which turn counter-clockwise about +Z.
  const MeshData data{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}},
                      {{0, 1, 2}, {0, 2, 1}, {1, 3, 7}, {3, 2, 1, 0}},
                      {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}, {0, 0, 1}},
                      {{0, 0}, {1, 0}, {0, 1}, {1, 1}}};
  CTavrin3DObject* parent = MakeObject(document, u"Parent", MeshData{}, CTavrinMatrix::Scaling(1, 1, -1));
  CTavrin3DObject* mirrored = MakeObject(document, u"Mirrored", data);
  mirrored->SetParent(parent);
  CTavrin3DObject* plain = MakeObject(document, u"Plain", data);
  TempFolder folder;
  WrittenFile owned;
  WriteAndParse(document, folder.File("owned.fbx"), owned);

  // Every value here is 0 or 1, exact in float, so copying into osg's float arrays loses nothing
  // and the two files can be compared byte for byte.
  for (CTavrin3DObject* object : {mirrored, plain}) {
    CTavrinGeometry* geometry = object->GetGeometry();
    // Vertices and normals are both handled as CTavrin3DVectorsTable, each copied into its own
    // Vec3Array.
    for (CTavrin3DVectorsTable* table : {static_cast<CTavrin3DVectorsTable*>(geometry->GetVerticesTable()),
                                         static_cast<CTavrin3DVectorsTable*>(geometry->GetNormalsTable())}) {
      osg::ref_ptr<osg::Vec3Array> array = new osg::Vec3Array;
      for (unsigned i = 0; i < table->GetSize(); ++i) {
        const CTavrin3DVertex& v = table->GetVertex(i);
        array->push_back(osg::Vec3f(static_cast<float>(v.X()), static_cast<float>(v.Y()), static_cast<float>(v.Z())));
      }
      // The existing table is switched to the array backing in place, so the second write sees the
      // same objects, names and materials.
      table->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(array.get()));
    }
    CTavrinTextureCoordinatesTable* coordinates = object->GetTextureCoordinatesTable();
    osg::ref_ptr<osg::Vec2Array> array = new osg::Vec2Array;
    for (unsigned i = 0; i < coordinates->GetSize(); ++i) {
      const CTavrinTextureCoordinate& uv = coordinates->GetTextureCoordinate(i);
      array->push_back(osg::Vec2f(static_cast<float>(uv.u), static_cast<float>(uv.v)));
    }
    coordinates->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(array.get()));
  }
  WrittenFile arrays;
  WriteAndParse(document, folder.File("arrays.fbx"), arrays);

  // Reads a whole file into a string; a file that cannot be opened gives no bytes, which
  // ASSERT_FALSE catches for the first file.
  auto bytes = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  };
  const std::string expected = bytes(owned.path);
  ASSERT_FALSE(expected.empty());
  EXPECT_TRUE(bytes(arrays.path) == expected);
  // Traced: 0, 1, 2 kept gives 0, 1, -3; 0, 2, 1 is clockwise and reversed to 1, 2, -1; 1, 3, 7 is
  // dropped; 3, 2, 1, 0 is kept as 3, 2, 1, -1. The mirrored object keeps the winding that its
  // stored normals give.
  EXPECT_EQ(PolygonVertexIndex(FindGeometry(arrays, "Mirrored")), (std::vector<int>{0, 1, -3, 1, 2, -1, 3, 2, 1, -1}));
}

// The per-polygon arrays hold one entry per polygon. A polygon's material index is its material's
// position in its own node's list: 0 for the one material an object has, whatever the material's
// position among all materials; -1 without a material or with a hidden one. The texture index is
// 0 for a textured material and -1 otherwise.
struct PolygonIndicesCase {
  const char* name;
  int material;  // -1 none, else the position in {Plain, Hidden, Textured}
  // The expected Materials array, one entry for each of the unit square's two triangles.
  std::vector<int> materials;
  // The expected TextureId array, one entry per triangle as well.
  std::vector<int> textureIds;
  // How many materials the node should have; the read material's name is checked only when this is
  // 1.
  int nodeMaterials;
  int textures;  // entries of the texture element's connections to the mesh's node
};

// Traced: Textured is third among all materials, yet it gets index 0 because it is its node's only
// material. Hidden gives -1 in both arrays and no node material, the same as having no material at
// all.
const PolygonIndicesCase kPolygonIndicesCases[] = {
    {"NoMaterial", -1, {-1, -1}, {-1, -1}, 0, 0},
    {"UntexturedMaterial", 0, {0, 0}, {-1, -1}, 1, 0},
    {"HiddenMaterial", 1, {-1, -1}, {-1, -1}, 0, 0},
    {"TexturedMaterialAfterOthers", 2, {0, 0}, {0, 0}, 1, 1},
};

class ExportPolygonIndices : public Testing::DocumentTestWithParam<PolygonIndicesCase> {};

TEST_P(ExportPolygonIndices, OneEntryPerPolygon) {
  const PolygonIndicesCase& c = GetParam();
  CTavrinMaterial* materials[] = {MakeMaterial(document, u"Plain"), MakeMaterial(document, u"Hidden"),
                                  MakeMaterial(document, u"Textured")};
  // Hiding Plain or Textured instead would change the NoMaterial-like outcome of the other cases.
  materials[1]->SetHidden(true);
  General(materials[2]).SetTextureFileName(0, CTavrinString(u"t.png"));
  CTavrin3DObject* object = MakeObject(document, u"Square", UnitSquare());
  // A material of -1 leaves the object without a material.
  if (c.material >= 0) object->SetMaterial(materials[c.material]);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("indices.fbx"), file);
  const Record* geometry = FindGeometry(file, "Square");
  EXPECT_EQ(IntArray(geometry, "LayerElementMaterial", "Materials"), c.materials);
  EXPECT_EQ(IntArray(geometry, "LayerElementTexture", "TextureId"), c.textureIds);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->mNumMeshes, 1u);
  // Assimp still points a mesh without a usable material at some material, so only the texture
  // count is checked in those cases.
  const aiMaterial* read = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
  aiString name;
  read->Get(AI_MATKEY_NAME, name);
  if (c.nodeMaterials == 1) {
    EXPECT_STREQ(name.C_Str(), c.material == 0 ? "Plain" : "Textured");
  }
  // Only Textured, with its t.png, should give the reader a diffuse texture.
  EXPECT_EQ(read->GetTextureCount(aiTextureType_DIFFUSE), unsigned(c.textures));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportPolygonIndices, ::testing::ValuesIn(kPolygonIndicesCases),
                         Testing::CaseName{});

// Two objects of different materials each carry index 0: the reader gives each its own material.
TEST_F(ExportMesh, EachObjectKeepsItsOwnMaterial) {
  CTavrinMaterial* red = MakeMaterial(document, u"Red");
  CTavrinMaterial* blue = MakeMaterial(document, u"Blue");
  // The diffuse channels are exactly 0 or 1, so the float EXPECT_EQ checks below are exact.
  General(red).SetDiffuseColor(1, 0, 0, 1);
  General(blue).SetDiffuseColor(0, 0, 1, 1);
  MakeObject(document, u"RedSquare", UnitSquare())->SetMaterial(red);
  MakeObject(document, u"BlueSquare", UnitSquare())->SetMaterial(blue);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("two.fbx"), file);
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  for (const char* nodeName : {"RedSquare", "BlueSquare"}) {
    // Each node is found by name and its single mesh's material is checked; if both index-0
    // entries resolved to the same material, one of the two nodes would fail.
    const aiNode* node = FbxTesting::FindNode(scene->mRootNode, nodeName);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(node->mNumMeshes, 1u);
    aiColor3D diffuse;
    scene->mMaterials[scene->mMeshes[node->mMeshes[0]]->mMaterialIndex]->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse);
    EXPECT_EQ(diffuse.r, std::string(nodeName) == "RedSquare" ? 1.0f : 0.0f) << nodeName;
    EXPECT_EQ(diffuse.b, std::string(nodeName) == "BlueSquare" ? 1.0f : 0.0f) << nodeName;
  }
}

// Missing or hidden tables leave their parts out: a hidden geometry gives a mesh without points or
// polygons that still has its texture and material elements; normals or texture coordinates of
// another count than the points are not written, and a polygon with a corner beyond the points is
// left out with its per-polygon entries.
TEST_F(ExportMesh, MissingHiddenAndInconsistentTablesLeaveTheirPartsOut) {
  CTavrin3DObject* hiddenGeometry = MakeObject(document, u"HiddenGeometry", UnitSquare());
  // Hiding the geometry, not the object, keeps the node and its mesh but drops the points and
  // polygons.
  hiddenGeometry->GetGeometry()->SetHidden(true);
  // Bare keeps positions and polygons, but its empty normal and coordinate vectors give it neither
  // table.
  MakeObject(document, u"Bare", MeshData{UnitSquare().vertices, UnitSquare().polygons, {}, {}});
  MeshData inconsistent = UnitSquare();
  inconsistent.normals.pop_back();
  inconsistent.coordinates.push_back({2, 2});
  // Now there are three normals and five coordinates for four vertices, and a third polygon that
  // reaches vertex 4, one past the last.
  inconsistent.polygons.push_back({0, 2, 4});
  MakeObject(document, u"Inconsistent", inconsistent);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("tables.fbx"), file);

  const Record* hidden = FindGeometry(file, "HiddenGeometry");
  ASSERT_NE(hidden, nullptr);
  EXPECT_TRUE(PolygonVertexIndex(hidden).empty());
  EXPECT_EQ(FbxTesting::Find(*hidden, "LayerElementNormal"), nullptr);
  EXPECT_EQ(FbxTesting::Find(*hidden, "LayerElementUV"), nullptr);
  // Although it has no corners, the hidden mesh keeps its texture and material elements.
  EXPECT_NE(FbxTesting::Find(*hidden, "LayerElementTexture"), nullptr);
  EXPECT_NE(FbxTesting::Find(*hidden, "LayerElementMaterial"), nullptr);

  const Record* bare = FindGeometry(file, "Bare");
  ASSERT_NE(bare, nullptr);
  EXPECT_EQ(FbxTesting::Find(*bare, "LayerElementNormal"), nullptr);
  EXPECT_EQ(FbxTesting::Find(*bare, "LayerElementUV"), nullptr);
  EXPECT_EQ(PolygonVertexIndex(bare), (std::vector<int>{0, 1, -3, 0, 2, -4}));

  const Record* bad = FindGeometry(file, "Inconsistent");
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(FbxTesting::Find(*bad, "LayerElementNormal"), nullptr);
  EXPECT_EQ(FbxTesting::Find(*bad, "LayerElementUV"), nullptr);
  // Only the two valid triangles remain.
  EXPECT_EQ(PolygonVertexIndex(bad), (std::vector<int>{0, 1, -3, 0, 2, -4}));
  // The arrays have two entries, not three, because the dropped polygon takes its entries with it.
  EXPECT_EQ(IntArray(bad, "LayerElementMaterial", "Materials"), (std::vector<int>{-1, -1}));
  EXPECT_EQ(IntArray(bad, "LayerElementTexture", "TextureId"), (std::vector<int>{-1, -1}));

  Assimp::Importer importer;
  // The file as a whole, with all three meshes, must still import.
  ASSERT_NE(FbxTesting::ReadWithAssimp(importer, file.path), nullptr);
}

}  // namespace
}  // namespace Tavrin::Testing
