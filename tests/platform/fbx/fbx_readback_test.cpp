// FBX files read back with Assimp's importer, an independent reader.

#include <assimp/material.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>

#include "platform/fbx/exporter.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/phong_material.h"
#include "platform/fbx/texture.h"
#include "tests/platform/fbx/fbx_test_support.h"
#include "tests/platform/fbx/sample_scene.h"

namespace Tavrin::Platform::Fbx::Testing {
namespace {

// Multiplying degrees by this factor gives radians; dividing radians by it gives degrees.
constexpr double kRadians = std::numbers::pi / 180.0;

// The 1e-5 tolerance absorbs float rounding in the reader's matrix products.
void ExpectVector(const aiVector3D& actual, double x, double y, double z, const char* what) {
  EXPECT_NEAR(actual.x, x, 1e-5) << what;
  EXPECT_NEAR(actual.y, y, 1e-5) << what;
  EXPECT_NEAR(actual.z, z, 1e-5) << what;
}

// An ASSERT inside this void helper ends only the helper, so the calling test goes on to check the
// remaining colors.
void ExpectColor(const aiMaterial* material, const char* key, unsigned type, unsigned index,
                 double r, double g, double b) {
  aiColor3D color;
  ASSERT_EQ(material->Get(key, type, index, color), aiReturn_SUCCESS) << key;
  EXPECT_NEAR(color.r, r, 1e-6) << key;
  EXPECT_NEAR(color.g, g, 1e-6) << key;
  EXPECT_NEAR(color.b, b, 1e-6) << key;
}

// A successful export must leave an empty error string. When Initialize fails, the function
// returns false before that check.
bool WriteScene(const Scene& scene, const std::string& path) {
  Exporter exporter;
  if (!exporter.Initialize(path)) return false;
  const bool written = exporter.Export(scene);
  EXPECT_EQ(exporter.GetLastErrorString(), "");
  return written;
}

// Every test gets a freshly written sample file and reads it back once in SetUp. folder_ is
// declared first, so it is destroyed last, after everything that uses the file.
class FbxReadBack : public ::testing::Test {
 protected:
  void SetUp() override {
    path_ = folder_.File("sample.fbx");
    // A fatal failure in SetUp skips the test body, so the body can rely on scene_ being set.
    ASSERT_TRUE(WriteScene(*BuildSampleScene(manager_), path_));
    scene_ = ReadWithAssimp(importer_, path_);
    ASSERT_NE(scene_, nullptr);
  }

  TempFolder folder_;
  Manager manager_;
  std::string path_;
  Assimp::Importer importer_;
  const aiScene* scene_ = nullptr;
};

TEST_F(FbxReadBack, KeepsTheHierarchyAndConvertsZUpToYUp) {
  const aiNode* root = scene_->mRootNode;
  // The top-level nodes come back in the order the sample scene adds them.
  ASSERT_EQ(root->mNumChildren, 4u);
  EXPECT_STREQ(root->mChildren[0]->mName.C_Str(), "Group");
  EXPECT_STREQ(root->mChildren[1]->mName.C_Str(), "Cam");
  EXPECT_STREQ(root->mChildren[2]->mName.C_Str(), "Spot");
  EXPECT_STREQ(root->mChildren[3]->mName.C_Str(), "Sun");
  const aiNode* wall = FindNode(root, "Wall");
  ASSERT_NE(wall, nullptr);
  EXPECT_EQ(wall->mParent, root->mChildren[0]);
  ASSERT_EQ(wall->mNumMeshes, 1u);

  // Z-up: (1, 0, 0) scaled by 2, turned about Z, moved by (0, 5, 0) and (10, 0, 0) is
  // (10, 7, 0); the conversion to Y-up takes (x, y, z) to (x, z, -y).
  const aiMatrix4x4 world = WorldMatrix(wall);
  // The apex (0.5, 2, 0) scales to (1, 4, 0). The quarter turn that sends (2, 0, 0) to (0, 2, 0)
  // sends it to (-4, 1, 0), and the two moves give (6, 6, 0), which converts to (6, 0, -6).
  ExpectVector(world * aiVector3D(1, 0, 0), 10, 0, -7, "corner 1");
  ExpectVector(world * aiVector3D(0.5, 2, 0), 6, 0, -6, "apex");
  // The group only moves along x, which the conversion keeps.
  ExpectVector(WorldMatrix(root->mChildren[0]) * aiVector3D(0, 0, 0), 10, 0, 0, "group");
  // The spot node's origin (0, 10, 0) in Y-up is (0, 0, 10) in the file's Z-up axes.
  ExpectVector(WorldMatrix(FindNode(root, "Spot")) * aiVector3D(0, 0, 0), 0, 10, 0, "spot");

  ASSERT_NE(scene_->mMetaData, nullptr);
  // Axis indices 0, 1 and 2 are x, y and z: the read scene is Y-up, and OriginalUpAxis 2 records
  // the file's Z-up.
  const std::pair<const char*, int> axes[] = {{"UpAxis", 1},    {"UpAxisSign", 1},
                                              {"FrontAxis", 2}, {"FrontAxisSign", 1},
                                              {"CoordAxis", 0}, {"CoordAxisSign", 1},
                                              {"OriginalUpAxis", 2}};
  for (const auto& [key, expected] : axes) {
    // The -99 sentinel makes a Get that writes nothing fail the value check as well.
    int value = -99;
    EXPECT_TRUE(scene_->mMetaData->Get(key, value)) << key;
    EXPECT_EQ(value, expected) << key;
  }
}

TEST_F(FbxReadBack, KeepsPolygonsNormalsAndTextureCoordinates) {
  ASSERT_EQ(scene_->mNumMeshes, 1u);
  const aiMesh* mesh = scene_->mMeshes[0];
  // The quad keeps its four indices, so the reader does not split the two faces into triangles
  // here.
  ASSERT_EQ(mesh->mNumFaces, 2u);
  EXPECT_EQ(mesh->mFaces[0].mNumIndices, 4u);
  EXPECT_EQ(mesh->mFaces[1].mNumIndices, 3u);
  ASSERT_TRUE(mesh->HasNormals());
  ASSERT_TRUE(mesh->HasTextureCoords(0));
  // When the reader gives no channel names, the fallback passes; only a wrongly named channel
  // fails.
  EXPECT_STREQ(mesh->mTextureCoordsNames ? mesh->mTextureCoordsNames[0]->C_Str() : "DiffuseUV",
               "DiffuseUV");
  // The seven corners appear in file order, the quad's four then the triangle's three; the
  // triangle reuses (0, 1, 0) and (1, 1, 0) from the quad.
  const aiVector3D expected[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0},
                                 {0, 1, 0}, {1, 1, 0}, {0.5, 2, 0}};
  std::size_t corner = 0;
  for (unsigned f = 0; f < mesh->mNumFaces; ++f) {
    // corner runs from 0 to 6 across both faces, while v is the reader's own vertex index, reached
    // through mIndices.
    for (unsigned k = 0; k < mesh->mFaces[f].mNumIndices; ++k, ++corner) {
      const unsigned v = mesh->mFaces[f].mIndices[k];
      const aiVector3D& e = expected[corner];
      ExpectVector(mesh->mVertices[v], e.x, e.y, e.z, "position");
      ExpectVector(mesh->mNormals[v], 0, 0, 1, "normal");
      // In this sample each corner's UV equals the x and y of its position.
      ExpectVector(mesh->mTextureCoords[0][v], e.x, e.y, 0, "uv");
    }
  }
}

TEST_F(FbxReadBack, KeepsThePhongMaterialItsTextureAndTheUserProperty) {
  const aiMaterial* material = scene_->mMaterials[scene_->mMeshes[0]->mMaterialIndex];
  aiString name;
  material->Get(AI_MATKEY_NAME, name);
  EXPECT_STREQ(name.C_Str(), "Brick");
  ExpectColor(material, AI_MATKEY_COLOR_EMISSIVE, 0.1, 0.0, 0.0);
  ExpectColor(material, AI_MATKEY_COLOR_AMBIENT, 0.0, 0.2, 0.0);
  ExpectColor(material, AI_MATKEY_COLOR_DIFFUSE, 0.5, 0.25, 0.125);
  ExpectColor(material, AI_MATKEY_COLOR_SPECULAR, 0.0, 0.0, 0.3);
  int shading = 0;
  ASSERT_EQ(material->Get(AI_MATKEY_SHADING_MODEL, shading), aiReturn_SUCCESS);
  EXPECT_EQ(shading, aiShadingMode_Phong);
  // The -1 sentinels show when a Get fails without writing a value.
  float transparency = -1, opacity = -1;
  EXPECT_EQ(material->Get(AI_MATKEY_TRANSPARENCYFACTOR, transparency), aiReturn_SUCCESS);
  EXPECT_FLOAT_EQ(transparency, 0.75f);
  // The opacity is read back separately from the transparency factor, 0.25 against 0.75.
  EXPECT_EQ(material->Get("$raw.TavrinOpacity", 0, 0, opacity), aiReturn_SUCCESS);
  EXPECT_FLOAT_EQ(opacity, 0.25f);
  aiString texture;
  ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
  // The texture name comes back exactly as set in the sample scene.
  EXPECT_STREQ(texture.C_Str(), "textures/brick.png");
}

TEST_F(FbxReadBack, KeepsCamerasLightsAndMarkers) {
  ASSERT_EQ(scene_->mNumCameras, 1u);
  const aiCamera* camera = scene_->mCameras[0];
  EXPECT_STREQ(camera->mName.C_Str(), "Cam");
  // 45 degrees high across a 4:3 picture.
  EXPECT_NEAR(camera->mHorizontalFOV, 2 * std::atan(std::tan(22.5 * kRadians) * 4 / 3), 1e-6);
  EXPECT_NEAR(camera->mAspect, 4.0 / 3.0, 1e-6);
  // This checks the near clip plane the sample scene gives the camera.
  EXPECT_NEAR(camera->mClipPlaneNear, 0.001, 1e-9);

  ASSERT_EQ(scene_->mNumLights, 2u);
  const aiLight* spot = scene_->mLights[0];
  EXPECT_STREQ(spot->mName.C_Str(), "Spot");
  EXPECT_EQ(spot->mType, aiLightSource_SPOT);
  // 30 degrees is about 0.5236 radians.
  EXPECT_NEAR(spot->mAngleOuterCone, 30.0 * kRadians, 1e-6);
  // The reader takes an intensity of 100 as full strength.
  EXPECT_NEAR(spot->mColorDiffuse.r, 0.025, 1e-6);
  EXPECT_NEAR(spot->mColorDiffuse.g, 0.0125, 1e-6);
  EXPECT_NEAR(spot->mColorDiffuse.b, 0.00625, 1e-6);
  EXPECT_STREQ(scene_->mLights[1]->mName.C_Str(), "Sun");
  EXPECT_EQ(scene_->mLights[1]->mType, aiLightSource_DIRECTIONAL);

  const aiNode* group = FindNode(scene_->mRootNode, "Group");
  ASSERT_NE(group, nullptr);
  // Group carries no geometry: it only places its children.
  EXPECT_EQ(group->mNumMeshes, 0u);

  // (0, -10, 2) in Z-up.
  const aiMatrix4x4 world = WorldMatrix(FindNode(scene_->mRootNode, "Cam"));
  // Converting (0, -10, 2) by (x, y, z) to (x, z, -y) gives (0, 2, 10).
  ExpectVector(world * aiVector3D(0, 0, 0), 0, 2, 10, "camera position");
}

// What readers that follow the SDK's rules take from the file: a post-rotation only while
// RotationActive is on, the angle of view from the focal length and the film width.
TEST_F(FbxReadBack, CamerasAndLightsMeanTheSameToReadersThatFollowTheSdk) {
  std::vector<Record> records;
  std::string error;
  // The raw binary records are read directly to see the properties as written, not as Assimp
  // interprets them.
  ASSERT_TRUE(ReadBinaryRecords(ReadBytes(path_), records, error)) << error;
  const Record* objects = Find(records, "Objects");
  ASSERT_NE(objects, nullptr);
  std::vector<std::string> postRotated;
  for (const Record* model : FindAll(*objects, "Model")) {
    if (!FindP(*model, "PostRotation")) continue;
    // The name ends where its class begins, at "\0\1".
    postRotated.emplace_back(model->properties.at(1).AsText().c_str());
    const Record* active = FindP(*model, "RotationActive");
    ASSERT_NE(active, nullptr) << postRotated.back();
    // The value sits at index 4, the same index the camera lookup below reads.
    EXPECT_EQ(active->properties.at(4).AsInteger(), 1) << postRotated.back();
  }
  // The names appear in file order: the camera, then the spot; the sun has no post-rotation.
  EXPECT_EQ(postRotated, (std::vector<std::string>{"Cam", "Spot"}));

  const Record* camera = nullptr;
  for (const Record* attribute : FindAll(*objects, "NodeAttribute")) {
    // The NodeAttribute whose third property is "Camera" is picked; if several match, the last one
    // wins.
    if (attribute->properties.at(2).AsText() == "Camera") camera = attribute;
  }
  ASSERT_NE(camera, nullptr);
  // The camera's 45 degrees are the vertical angle of a 4:3 picture: FieldOfView holds the
  // horizontal one in the horizontal aperture mode, and the lens gives both across the film.
  const auto value = [camera](const char* name) {
    const Record* p = FindP(*camera, name);
    EXPECT_NE(p, nullptr) << name;
    // A 'D' value is read as a double and anything else is converted from an integer, so
    // ApertureMode compares with 1. A missing property gives NaN, which fails every comparison.
    return p == nullptr ? std::nan("") : p->properties.at(4).Code() == 'D' ? p->properties.at(4).AsDouble()
                                                                         : double(p->properties.at(4).AsInteger());
  };
  // This is about 57.8 degrees, the horizontal angle matching 45 degrees vertical on a 4:3
  // picture.
  const double horizontal = 2 * std::atan(std::tan(22.5 * kRadians) * 4 / 3) / kRadians;
  EXPECT_EQ(value("ApertureMode"), 1);
  EXPECT_NEAR(value("FieldOfView"), horizontal, 1e-9);
  // The film sizes are multiplied by 25.4 below: 0.816 gives 20.7264 and 0.612 gives 15.5448,
  // keeping 4:3. The focal length that gives 45 degrees across the height is 7.7724 / tan(22.5°) ≈
  // 18.76.
  EXPECT_DOUBLE_EQ(value("FilmWidth"), 0.816);
  EXPECT_DOUBLE_EQ(value("FilmHeight"), 0.612);
  const double focalLength = value("FocalLength");
  EXPECT_NEAR(2 * std::atan(value("FilmWidth") * 25.4 / 2 / focalLength) / kRadians, horizontal, 1e-9);
  EXPECT_NEAR(2 * std::atan(value("FilmHeight") * 25.4 / 2 / focalLength) / kRadians, 45.0, 1e-9);
}

TEST(FbxReadBackMaterials, PolygonsKeepTheirOwnNodesMaterial) {
  TempFolder folder;
  Manager manager;
  Scene* scene = manager.CreateScene("");
  const auto [node, mesh] = AddMeshNode(manager, *scene, "Patchwork");
  PhongMaterial* red = manager.Create<PhongMaterial>("Red");
  PhongMaterial* blue = manager.Create<PhongMaterial>("Blue");
  red->SetDiffuseColor({1, 0, 0});
  blue->SetDiffuseColor({0, 0, 1});
  // AddMaterial answers the new material's index on the node, which BeginPolygon then takes.
  ASSERT_EQ(node->AddMaterial(red), 0);
  ASSERT_EQ(node->AddMaterial(blue), 1);
  mesh->InitControlPoints(4);
  const Double3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
  std::copy(std::begin(points), std::end(points), mesh->GetControlPoints());
  mesh->CreateLayer();
  mesh->GetLayer(0)->SetMaterials(mesh->CreateElementMaterial(""));
  // Blue gets polygons 0 and 3 and Red gets polygon 1. Polygon 2, with -1, falls under a third
  // material whose name is not checked.
  const int materials[] = {1, 0, -1, 1};
  for (int material : materials) {
    mesh->BeginPolygon(material);
    for (int corner : {0, 1, 2}) mesh->AddPolygon(corner);
    mesh->EndPolygon();
  }
  const std::string path = folder.File("patchwork.fbx");
  ASSERT_TRUE(WriteScene(*scene, path));
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, path);
  ASSERT_NE(read, nullptr);
  std::map<std::string, unsigned> facesByMaterial;
  for (unsigned i = 0; i < read->mNumMeshes; ++i) {
    aiString name;
    // Faces are tallied by material name, so however the reader splits the mesh, the counts per
    // material stay comparable.
    read->mMaterials[read->mMeshes[i]->mMaterialIndex]->Get(AI_MATKEY_NAME, name);
    facesByMaterial[name.C_Str()] += read->mMeshes[i]->mNumFaces;
  }
  ASSERT_EQ(facesByMaterial.size(), 3u);
  EXPECT_EQ(facesByMaterial["Blue"], 2u);
  EXPECT_EQ(facesByMaterial["Red"], 1u);
}

// Where a texture's image lies, as folders below one root, and the relative name it gets.
struct RelativeTextureCase {
  const char* name;
  const char* outputFolder;  // the folder of the written file
  const char* image;
  // The name is relative to the output folder and uses "/" separators.
  const char* relativeName;
};

class TextureRelativeName : public ::testing::TestWithParam<RelativeTextureCase> {};

// Readers that resolve the relative name against the folder of the file they read must find the
// image; the absolute name stays beside it.
TEST_P(TextureRelativeName, LeadsFromTheFilesFolderToTheImage) {
  const RelativeTextureCase& c = GetParam();
  TempFolder folder;
  const std::filesystem::path image = folder.Path() / c.image;
  std::filesystem::create_directories(image.parent_path());
  std::filesystem::create_directories(folder.Path() / c.outputFolder);
  std::ofstream(image) << "png";

  Manager manager;
  Scene* scene = manager.CreateScene("");
  const auto [node, mesh] = AddMeshNode(manager, *scene, "Wall");
  PhongMaterial* brick = manager.Create<PhongMaterial>("Brick");
  Texture* texture = manager.Create<Texture>("Diffuse Texture");
  texture->SetFileName(image.string());
  mesh->InitControlPoints(3);
  const Double3 points[] = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
  std::copy(std::begin(points), std::end(points), mesh->GetControlPoints());
  mesh->CreateLayer();
  Layer* layer = mesh->GetLayer(0);
  LayerElementUV* uvs = mesh->CreateElementUV("DiffuseUV");
  for (const Double3& p : points) uvs->GetDirectArray().Add({p.x, p.y});
  layer->SetUVs(uvs);
  LayerElementTexture* textures = mesh->CreateElementTexture("Diffuse Texture");
  layer->SetDiffuseTextures(textures);
  layer->SetMaterials(mesh->CreateElementMaterial(""));
  // Add answers the new entry's position, which becomes polygon 0's texture index below.
  const int textureIndex = textures->GetDirectArray().Add(texture);
  mesh->BeginPolygon(node->AddMaterial(brick));
  for (int corner : {0, 1, 2}) mesh->AddPolygon(corner);
  mesh->EndPolygon();
  // Polygon 0's texture entry is set once the polygon is closed.
  textures->GetIndexArray().SetAt(0, textureIndex);

  const std::filesystem::path output = folder.Path() / c.outputFolder / "scene.fbx";
  ASSERT_TRUE(WriteScene(*scene, output.string()));
  std::vector<Record> records;
  std::string error;
  ASSERT_TRUE(ReadBinaryRecords(ReadBytes(output.string()), records, error)) << error;
  const Record* objects = Find(records, "Objects");
  ASSERT_NE(objects, nullptr);
  const Record* textureRecord = Find(*objects, "Texture");
  const Record* video = Find(*objects, "Video");
  ASSERT_TRUE(textureRecord && video);
  // Both records carry the absolute and the relative name; the Texture record spells the field
  // FileName and the Video record spells it Filename.
  EXPECT_EQ(Find(*textureRecord, "FileName")->properties.at(0).AsText(), image.string());
  EXPECT_EQ(Find(*textureRecord, "RelativeFilename")->properties.at(0).AsText(), c.relativeName);
  EXPECT_EQ(Find(*video, "Filename")->properties.at(0).AsText(), image.string());
  EXPECT_EQ(Find(*video, "RelativeFilename")->properties.at(0).AsText(), c.relativeName);
  EXPECT_NE(Find(*video, "Properties70"), nullptr);
  // Resolving the relative name against the written file's folder must reach the image:
  // models/../../../tmp/brick.png under home/artist leads back to tmp/brick.png at the root.
  EXPECT_TRUE(std::filesystem::exists(output.parent_path() / c.relativeName));

  // Assimp hands the relative name on, and finds nothing to warn about in the file.
  AssimpWarnings warnings;
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, output.string());
  ASSERT_NE(read, nullptr);
  // Comparing with an empty list prints every warning in the failure output.
  EXPECT_EQ(warnings.Messages(), std::vector<std::string>{});
  aiString path;
  ASSERT_EQ(read->mMaterials[read->mMeshes[0]->mMaterialIndex]->GetTexture(aiTextureType_DIFFUSE,
                                                                             0, &path),
            aiReturn_SUCCESS);
  EXPECT_STREQ(path.C_Str(), c.relativeName);
}

// A sibling folder is one ".." away from "out", while home/artist/models needs three to reach the
// root before descending into tmp.
const RelativeTextureCase kRelativeTextureCases[] = {
    {"BesideTheFile", "out", "out/brick.png", "brick.png"},
    {"InASubfolder", "out", "out/maps/brick.png", "maps/brick.png"},
    {"InASiblingFolder", "out", "maps/brick.png", "../maps/brick.png"},
    // The converter's images lie in the temporary folder, usually far from the output.
    {"InTheTemporaryFolder", "home/artist/models", "tmp/brick.png", "../../../tmp/brick.png"},
};

INSTANTIATE_TEST_SUITE_P(Layouts, TextureRelativeName, ::testing::ValuesIn(kRelativeTextureCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FbxReadBackNames, NamesAndPathsStayUtf8) {
  TempFolder folder;
  Manager manager;
  Scene* scene = manager.CreateScene("");
  // The node and the marker share a name with non-ASCII bytes, and the byte-for-byte comparison at
  // the end fails on any re-encoding.
  const std::string name = "Wand \xc3\xbc \xe6\xa8\xa1\xe5\x9e\x8b";
  Node* node = manager.Create<Node>(name);
  node->SetNodeAttribute(manager.Create<Marker>(name));
  scene->GetRootNode()->AddChild(node);
  // The literal is split because "b" and "e" are hex digits that would otherwise extend the
  // preceding escape sequence.
  const std::string path = folder.File("\xc3\xbc" "ber.fbx");
  ASSERT_TRUE(WriteScene(*scene, path));
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, path);
  ASSERT_NE(read, nullptr);
  // The marker node must be the root's only child for the name check to read the right node.
  ASSERT_EQ(read->mRootNode->mNumChildren, 1u);
  EXPECT_EQ(std::string(read->mRootNode->mChildren[0]->mName.C_Str()), name);
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx::Testing
