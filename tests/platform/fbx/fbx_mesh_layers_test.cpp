// What the writer makes of a mesh's polygons and layer elements: only consistent data reaches the
// file, with exactly one per-polygon entry per written polygon.

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/fbx/fbx.h"
#include "platform/fbx/file_records.h"
#include "platform/fbx/scene_content.h"
#include "tests/platform/fbx/fbx_test_support.h"
#include "tests/support/case_name.h"

namespace Tavrin::Platform::Fbx::Testing {
namespace {

// One mesh recipe for BuildCaseScene, followed by what the built records must contain.
struct MeshLayerCase {
  const char* name;
  int controlPoints;
  std::vector<std::vector<int>> polygons;
  // One material index per polygon, given to BeginPolygon, including polygons the writer later
  // drops.
  std::vector<int> materialPerPolygon;  // handed to BeginPolygon
  // Entry p is written into the texture index array at position p after polygon p closes.
  std::vector<int> texturePerPolygon;   // set after each EndPolygon; none when empty
  // The number of materials on the node. A polygon's material index outside 0 to nodeMaterials - 1
  // is written as -1: with one material, the indices 0, 1, 5 and -7 become 0, -1, -1, -1.
  int nodeMaterials;
  int textures;  // entries of the texture element's direct array
  // Normals and UVs are written only when their count equals the control point count; a count of 0
  // leaves the element off the layer.
  int normals;
  int uvs;
  // When true, the material element joins the layer only after the polygons exist, so it misses
  // every index given to BeginPolygon.
  bool materialElementAfterPolygons;
  // Expected in the file:
  std::vector<int> polygonVertexIndex;
  std::vector<int> materials;
  std::vector<int> textureIds;
  bool normalsWritten;
  bool uvsWritten;
};

// Trace of the third case: there are three control points, so {0, 2, 3} is dropped together with
// its material 1 and texture 0. That leaves {0, 1, -3, 2, 1, -1}, materials {0, 1} and textures
// {1, 0}.
const MeshLayerCase kMeshLayerCases[] = {
    {"UntexturedPolygonsGetTextureMinusOne", 4, {{0, 1, 2}, {0, 2, 3}}, {0, 0}, {}, 1, 0, 4, 4,
     false, {0, 1, -3, 0, 2, -4}, {0, 0}, {-1, -1}, true, true},
    {"TexturedPolygonsGetTheirTextureIndex", 4, {{0, 1, 2}, {0, 2, 3}}, {0, 0}, {0, 0}, 1, 1, 4,
     4, false, {0, 1, -3, 0, 2, -4}, {0, 0}, {0, 0}, true, true},
    {"APolygonWithACornerBeyondTheControlPointsIsLeftOutWithItsEntries", 3,
     {{0, 1, 2}, {0, 2, 3}, {2, 1, 0}}, {0, 1, 1}, {1, 0, 0}, 2, 2, 3, 3, false,
     {0, 1, -3, 2, 1, -1}, {0, 1}, {1, 0}, true, true},
    {"APolygonWithANegativeCornerIsLeftOut", 3, {{0, -1, 2}, {0, 1, 2}}, {0, 0}, {}, 1, 0, 3, 3,
     false, {0, 1, -3}, {0}, {-1}, true, true},
    {"APolygonWithoutCornersIsLeftOut", 3, {{0, 1, 2}, {}, {2, 1, 0}}, {0, -1, 0}, {}, 1, 0, 0,
     0, false, {0, 1, -3, 2, 1, -1}, {0, 0}, {-1, -1}, false, false},
    {"MaterialIndicesOutsideTheNodesMaterialsBecomeMinusOne", 3,
     {{0, 1, 2}, {0, 1, 2}, {0, 1, 2}, {0, 1, 2}}, {0, 1, 5, -7}, {}, 1, 0, 3, 3, false,
     {0, 1, -3, 0, 1, -3, 0, 1, -3, 0, 1, -3}, {0, -1, -1, -1}, {-1, -1, -1, -1}, true, true},
    {"TextureIndicesOutsideTheDirectArrayBecomeMinusOne", 3, {{0, 1, 2}, {0, 1, 2}}, {0, 0},
     {0, 3}, 1, 1, 3, 3, false, {0, 1, -3, 0, 1, -3}, {0, 0}, {0, -1}, true, true},
    {"NormalsAndUVsOfAnotherCountThanTheControlPointsAreLeftOut", 3, {{0, 1, 2}}, {0}, {}, 1, 0,
     2, 4, false, {0, 1, -3}, {0}, {-1}, false, false},
    {"AMaterialElementSetAfterThePolygonsIsFilledWithMinusOne", 3, {{0, 1, 2}, {2, 1, 0}},
     {0, 0}, {}, 1, 0, 3, 3, true, {0, 1, -3, 2, 1, -1}, {-1, -1}, {-1, -1}, true, true},
};

class MeshLayers : public ::testing::TestWithParam<MeshLayerCase> {};

// The layer and its elements exist before any polygon is begun, so BeginPolygon can add each
// polygon's entries to them. Textures fill the direct array before the polygons refer to them.
Scene* BuildCaseScene(Manager& manager, const MeshLayerCase& c) {
  Scene* scene = manager.CreateScene("");
  const auto [node, mesh] = AddMeshNode(manager, *scene, "Object");
  for (int i = 0; i < c.nodeMaterials; ++i) {
    node->AddMaterial(manager.Create<PhongMaterial>(std::string("M").append(std::to_string(i))));
  }
  mesh->InitControlPoints(c.controlPoints);
  // Each control point i sits at (i, i / 2, 1), so no two share a position.
  for (int i = 0; i < c.controlPoints; ++i) mesh->GetControlPoints()[i] = {double(i), i * 0.5, 1};
  mesh->CreateLayer();
  Layer* layer = mesh->GetLayer(0);
  LayerElementNormal* normals = mesh->CreateElementNormal("");
  for (int i = 0; i < c.normals; ++i) normals->GetDirectArray().Add({0, 0, 1});
  // An element with no entries is never attached, which is how normals = 0 gives a layer without
  // normals.
  if (c.normals > 0) layer->SetNormals(normals);
  LayerElementUV* uvs = mesh->CreateElementUV("DiffuseUV");
  for (int i = 0; i < c.uvs; ++i) uvs->GetDirectArray().Add({0.5, 0.5});
  if (c.uvs > 0) layer->SetUVs(uvs);
  LayerElementTexture* textures = mesh->CreateElementTexture("Diffuse Texture");
  for (int i = 0; i < c.textures; ++i) {
    Texture* texture = manager.Create<Texture>("Diffuse Texture");
    texture->SetFileName(std::string("t").append(std::to_string(i)).append(".png"));
    textures->GetDirectArray().Add(texture);
  }
  // The texture element is attached even without textures, so TextureId is always expected, as -1
  // entries in that case.
  layer->SetDiffuseTextures(textures);
  LayerElementMaterial* materials = mesh->CreateElementMaterial("");
  if (!c.materialElementAfterPolygons) layer->SetMaterials(materials);
  for (std::size_t p = 0; p < c.polygons.size(); ++p) {
    mesh->BeginPolygon(c.materialPerPolygon[p]);
    for (int corner : c.polygons[p]) mesh->AddPolygon(corner);
    mesh->EndPolygon();
    if (!c.texturePerPolygon.empty()) {
      // The index p counts dropped polygons too, so the writer must drop a polygon's texture entry
      // along with the polygon.
      textures->GetIndexArray().SetAt(static_cast<int>(p), c.texturePerPolygon[p]);
    }
  }
  if (c.materialElementAfterPolygons) layer->SetMaterials(materials);
  return scene;
}

TEST_P(MeshLayers, WritesOnlyConsistentData) {
  const MeshLayerCase& c = GetParam();
  Manager manager;
  const Scene* scene = BuildCaseScene(manager, c);
  SceneContent content;
  std::string error;
  // Records are built in memory from the gathered content, so the arrays can be compared without
  // reading a file.
  ASSERT_TRUE(GatherSceneContent(*scene, content, error)) << error;
  const std::vector<Record> records = BuildFileRecords(*scene, content);
  const Record* geometry = Find(*Find(records, "Objects"), "Geometry");
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(Ints(Find(*geometry, "PolygonVertexIndex")->properties[0]), c.polygonVertexIndex);
  EXPECT_EQ(Ints(Find(*Find(*geometry, "LayerElementMaterial"), "Materials")->properties[0]),
            c.materials);
  EXPECT_EQ(Ints(Find(*Find(*geometry, "LayerElementTexture"), "TextureId")->properties[0]),
            c.textureIds);
  EXPECT_EQ(Find(*geometry, "LayerElementNormal") != nullptr, c.normalsWritten);
  EXPECT_EQ(Find(*geometry, "LayerElementUV") != nullptr, c.uvsWritten);
  // The layer lists exactly the elements written.
  std::size_t listed = FindAll(*Find(*geometry, "Layer"), "LayerElement").size();
  // The material and texture elements are always listed, plus one each for normals and UVs when
  // written; each bool adds 0 or 1.
  EXPECT_EQ(listed, 2u + c.normalsWritten + c.uvsWritten);

  // An independent reader takes the file without complaint.
  TempFolder folder;
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(folder.File("mesh.fbx")));
  ASSERT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, folder.File("mesh.fbx"));
  ASSERT_NE(read, nullptr);
  unsigned faces = 0;
  for (unsigned i = 0; i < read->mNumMeshes; ++i) faces += read->mMeshes[i]->mNumFaces;
  // Every polygon kept in these cases is a triangle, so the reader's face count matches the
  // materials array one for one.
  EXPECT_EQ(faces, c.materials.size());
}

INSTANTIATE_TEST_SUITE_P(Cases, MeshLayers, ::testing::ValuesIn(kMeshLayerCases),
                         Tavrin::Testing::CaseName{});

// The mesh keeps its corners in the file's encoding; its accessors answer them plainly, for an
// open polygon and a one-corner polygon too, and the file takes them as they are.
TEST(MeshPolygons, AnswerPlainCornersAndWriteTheLastOfEachPolygonComplemented) {
  Manager manager;
  Scene* scene = manager.CreateScene("");
  const auto [node, mesh] = AddMeshNode(manager, *scene, "Object");
  mesh->InitControlPoints(4);
  // The single-corner polygon {3} is stored as -4, and the last polygon, left open, is still
  // closed in the file, so its final 1 becomes -2.
  const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {3}, {0, 2, 3, 1}};
  for (const std::vector<int>& polygon : polygons) {
    mesh->BeginPolygon();
    for (int corner : polygon) mesh->AddPolygon(corner);
    // The last polygon stays open.
    if (&polygon != &polygons.back()) mesh->EndPolygon();
  }
  // The open polygon is counted along with the two closed ones.
  ASSERT_EQ(mesh->GetPolygonCount(), 3);
  for (int p = 0; p < 3; ++p) {
    std::vector<int> corners;
    // GetPolygonVertex answers the plain index, for example 2 rather than the stored -3.
    for (int k = 0; k < mesh->GetPolygonSize(p); ++k) corners.push_back(mesh->GetPolygonVertex(p, k));
    EXPECT_EQ(corners, polygons[p]) << "polygon " << p;
  }

  SceneContent content;
  std::string error;
  ASSERT_TRUE(GatherSceneContent(*scene, content, error)) << error;
  const std::vector<Record> records = BuildFileRecords(*scene, content);
  const Record* geometry = Find(*Find(records, "Objects"), "Geometry");
  ASSERT_NE(geometry, nullptr);
  EXPECT_EQ(Ints(Find(*geometry, "PolygonVertexIndex")->properties[0]),
            (std::vector<int>{0, 1, -3, -4, 0, 2, 3, -2}));
}

// A whole polygon added at once is stored as the same polygon added corner by corner: its corners,
// an empty one included, and one entry per polygon in the material and texture index arrays.
TEST(MeshPolygons, AWholePolygonAtOnceEqualsOneAddedCornerByCorner) {
  // The set includes an empty polygon and a seven-corner one that repeats corners. The material
  // runs from -1 upward with p, and the texture alternates 0 and 1.
  const std::vector<std::vector<int>> polygons = {{0, 1, 2}, {}, {3}, {0, 2, 3, 1, 2, 0, 1}};
  auto build = [&](Mesh& mesh, bool whole) {
    mesh.InitControlPoints(4);
    mesh.CreateLayer();
    LayerElementMaterial* materials = mesh.CreateElementMaterial("");
    LayerElementTexture* textures = mesh.CreateElementTexture("");
    mesh.GetLayer(0)->SetMaterials(materials);
    mesh.GetLayer(0)->SetDiffuseTextures(textures);
    for (std::size_t p = 0; p < polygons.size(); ++p) {
      const int material = static_cast<int>(p) - 1;
      const int texture = static_cast<int>(p) % 2;
      if (whole) {
        // AddWholePolygon takes the corners, the material and the texture in one call, in place of
        // Begin, Add and End.
        mesh.AddWholePolygon(polygons[p], material, texture);
        continue;
      }
      mesh.BeginPolygon(material, texture);
      for (int corner : polygons[p]) mesh.AddPolygon(corner);
      mesh.EndPolygon();
    }
  };
  Manager manager;
  Scene* scene = manager.CreateScene("");
  Mesh* byCorner = AddMeshNode(manager, *scene, "ByCorner").mesh;
  Mesh* whole = AddMeshNode(manager, *scene, "Whole").mesh;
  build(*byCorner, false);
  build(*whole, true);
  // same compares both length and elements, so it works on whatever range type each accessor
  // returns.
  auto same = [](auto a, auto b) { return std::equal(a.begin(), a.end(), b.begin(), b.end()); };
  EXPECT_TRUE(same(whole->EncodedCorners(), byCorner->EncodedCorners()));
  EXPECT_TRUE(same(whole->PolygonStarts(), byCorner->PolygonStarts()));
  EXPECT_TRUE(same(whole->GetLayer(0)->GetMaterials()->GetIndexArray().Values(),
                   byCorner->GetLayer(0)->GetMaterials()->GetIndexArray().Values()));
  EXPECT_TRUE(same(whole->GetLayer(0)->GetDiffuseTextures()->GetIndexArray().Values(),
                   byCorner->GetLayer(0)->GetDiffuseTextures()->GetIndexArray().Values()));
  // The empty polygon is kept in the mesh, which makes four, and each of the four has a material
  // entry; only the writer drops empty polygons.
  EXPECT_EQ(whole->GetPolygonCount(), 4);
  EXPECT_EQ(whole->GetLayer(0)->GetMaterials()->GetIndexArray().GetCount(), 4);
}

TEST(MeshLayerModes, AModeTheWriterDoesNotWriteFailsTheExportWithAMessage) {
  Manager manager;
  Scene* scene = manager.CreateScene("");
  // The error message quotes "Odd", the fourth argument here, not the node name "Object".
  const auto [node, mesh] = AddMeshNode(manager, *scene, "Object", "Odd");
  mesh->CreateLayer();
  LayerElementNormal* normals = mesh->CreateElementNormal("");
  // A by-polygon mapping for normals is not a mode the writer writes, so Export fails with a
  // message instead of writing the element.
  normals->SetMappingMode(MappingMode::ByPolygon);
  mesh->GetLayer(0)->SetNormals(normals);
  TempFolder folder;
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(folder.File("odd.fbx")));
  EXPECT_FALSE(exporter.Export(*scene));
  EXPECT_EQ(exporter.GetLastErrorString(),
            "the normals of mesh \"Odd\" use a mapping or reference mode that the writer does not "
            "write");
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx::Testing
