// The cameras and lights of the FBX export: their attributes, the post-rotations that turn the
// file's viewing and shining directions onto ours, and light sources that have no light to write.

#include <assimp/Importer.hpp>
#include <assimp/config.h>
#include <assimp/postprocess.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <tuple>
#include <utility>

#include "model/cameras_lights/basic_light_kinds.h"
#include "model/cameras_lights/camera.h"
#include "model/cameras_lights/ies_light.h"
#include "model/cameras_lights/light.h"
#include "model/cameras_lights/light_source.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin::Testing {
namespace {

namespace FbxTesting = Platform::Fbx::Testing;

constexpr double kRadians = std::numbers::pi / 180.0;

// The direction `local` of the node's own space in the file's (Y-up) world.
aiVector3D WorldDirection(const aiNode* node, const aiVector3D& local) {
  aiMatrix3x3 rotation(FbxTesting::WorldMatrix(node));
  aiVector3D direction = rotation * local;
  return direction.Normalize();
}

// Assimp 5.2.5 folds a post-rotation into the node's transform without inverting it; kept as
// nodes of their own, the pivots come out right. The node named `name` then ends the chain.
const aiScene* ReadKeepingPivots(Assimp::Importer& importer, const std::string& path) {
  importer.SetPropertyBool(AI_CONFIG_IMPORT_FBX_PRESERVE_PIVOTS, true);
  const aiScene* scene = importer.ReadFile(path, aiProcess_ValidateDataStructure);
  EXPECT_NE(scene, nullptr) << importer.GetErrorString();
  return scene;
}

const aiCamera* FindCamera(const aiScene* scene, const char* name) {
  for (unsigned i = 0; i < scene->mNumCameras; ++i) {
    if (std::string(scene->mCameras[i]->mName.C_Str()) == name) return scene->mCameras[i];
  }
  return nullptr;
}

const aiLight* FindLight(const aiScene* scene, const char* name) {
  for (unsigned i = 0; i < scene->mNumLights; ++i) {
    if (std::string(scene->mLights[i]->mName.C_Str()) == name) return scene->mLights[i];
  }
  return nullptr;
}

class ExportCameras : public Testing::DocumentTest {};

// A camera looks along -Z of its own space with +Y up. Unturned in the Z-up model it looks down;
// turned a quarter about X it looks along +Y, the model's "away", which is -Z in the Y-up file.
TEST_F(ExportCameras, KeepTheirPlacementAndViewingDirection) {
  CTavrinCamera* down = CTavrinCamera::Create(document);
  down->SetName(u"Down");
  Place(down, CTavrinMatrix::Translation(0, -10, 2));
  CTavrinCamera* ahead = CTavrinCamera::Create(document);
  ahead->SetName(u"Ahead");
  Place(ahead, CTavrinMatrix::RotationX(std::numbers::pi / 2));
  CTavrinCamera::Create(document)->SetName(u"");
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("cameras.fbx"), file);
  EXPECT_EQ(ObjectNames(file, "Model"), (std::vector<std::string>{"Down", "Ahead", "Camera"}));
  const Record* model = FindObject(file, "Model", "Down");
  EXPECT_EQ(NumberProperty(model, "RotationActive"), 1.0);
  const Point3 post = VectorProperty(model, "PostRotation");
  EXPECT_EQ(post.x, 0.0);
  EXPECT_EQ(post.y, -90.0);
  EXPECT_EQ(post.z, 0.0);
  const Record* attribute = FindObject(file, "NodeAttribute", "Down");
  EXPECT_EQ(NumberProperty(attribute, "NearPlane"), 0.001);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->mNumCameras, 3u);
  const aiCamera* downCamera = FindCamera(scene, "Down");
  const aiCamera* aheadCamera = FindCamera(scene, "Ahead");
  ASSERT_NE(downCamera, nullptr);
  ASSERT_NE(aheadCamera, nullptr);
  EXPECT_NEAR(downCamera->mClipPlaneNear, 0.001, 1e-9);
  ExpectNear(FbxTesting::WorldMatrix(FbxTesting::FindNode(scene->mRootNode, "Down")) * aiVector3D(0, 0, 0), 0, 2,
             10, "position");

  Assimp::Importer pivotImporter;
  const aiScene* pivotScene = ReadKeepingPivots(pivotImporter, file.path);
  ASSERT_NE(pivotScene, nullptr);
  const aiNode* downNode = FbxTesting::FindNode(pivotScene->mRootNode, "Down");
  const aiNode* aheadNode = FbxTesting::FindNode(pivotScene->mRootNode, "Ahead");
  ASSERT_NE(downNode, nullptr);
  ASSERT_NE(aheadNode, nullptr);
  ExpectNear(FbxTesting::WorldMatrix(downNode) * aiVector3D(0, 0, 0), 0, 2, 10, "position with pivots");
  ExpectNear(WorldDirection(downNode, downCamera->mLookAt), 0, -1, 0, "looking down");
  ExpectNear(WorldDirection(downNode, downCamera->mUp), 0, 0, -1, "down camera's up");
  ExpectNear(WorldDirection(aheadNode, aheadCamera->mLookAt), 0, 0, -1, "looking ahead");
  ExpectNear(WorldDirection(aheadNode, aheadCamera->mUp), 0, 1, 0, "ahead camera's up");
}

// --- the angle of view as each reader takes it --------------------------------------------------

struct Angles {
  double horizontal;  // degrees
  double vertical;
};

// The angle across the other side of a picture whose sides are in the ratio `other / side`.
double OtherSide(double degrees, double ratio) {
  return 2 * std::atan(std::tan(degrees * kRadians / 2) * ratio) / kRadians;
}

double PropertyOr(const Record* attribute, const char* name, double fallback) {
  const double value = NumberProperty(attribute, name);
  return std::isnan(value) ? fallback : value;
}

// Readers that follow the SDK (ufbx): "FieldOfView" is the angle across the side the aperture mode
// names, vertical when no mode is written; the other angle follows from the film's proportions,
// FilmWidth / FilmHeight (0.816 and 0.612 inches unless written).
Angles SdkRuleReads(const Record* attribute) {
  const double mode = PropertyOr(attribute, "ApertureMode", 2);
  const double width = PropertyOr(attribute, "FilmWidth", 0.816);
  const double height = PropertyOr(attribute, "FilmHeight", 0.612);
  const double angle = NumberProperty(attribute, "FieldOfView");
  if (mode == 1) return {angle, OtherSide(angle, height / width)};
  EXPECT_EQ(mode, 2) << "an aperture mode this check does not know";
  return {OtherSide(angle, width / height), angle};
}

// Readers that take the lens (Blender): the focal length in millimetres with the film's sides.
Angles LensReads(const Record* attribute) {
  const double focalLength = NumberProperty(attribute, "FocalLength");
  const auto angle = [focalLength](double inches) { return 2 * std::atan(inches * 25.4 / 2 / focalLength) / kRadians; };
  return {angle(NumberProperty(attribute, "FilmWidth")), angle(NumberProperty(attribute, "FilmHeight"))};
}

// Assimp: its camera holds the horizontal angle and the aspect, which gives the vertical one.
Angles AssimpReads(const aiCamera* camera) {
  const double horizontal = camera->mHorizontalFOV / kRadians;
  return {horizontal, OtherSide(horizontal, 1.0 / camera->mAspect)};
}

struct LensCase {
  const char16_t* name;
  double fieldOfView;  // the scene's: the vertical angle
  double aspect;       // width / height
};

// The imported cameras get the aspect of a 1280 x 720 image; a new camera has 4:3.
const LensCase kLenses[] = {
    {u"Imported45", 45.0, 1280.0 / 720.0}, {u"Imported60", 60.0, 1280.0 / 720.0},
    {u"Imported35", 35.0, 1280.0 / 720.0}, {u"New", 45.0, 4.0 / 3.0},
    {u"Portrait", 50.0, 0.5},              {u"Square", 90.0, 1.0},
};

// Every reader finds the scene's vertical angle and the horizontal one its aspect gives, whichever
// properties it takes them from.
TEST_F(ExportCameras, ReadAlikeInEveryReader) {
  for (const LensCase& lens : kLenses) {
    CTavrinCamera* camera = CTavrinCamera::Create(document);
    camera->SetName(lens.name);
    CTavrinProjectionMatrix projection = camera->GetProjection();
    projection.fieldOfView = lens.fieldOfView;
    projection.aspect = lens.aspect;
    camera->SetProjection(projection);
  }
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("lenses.fbx"), file);
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);

  for (const LensCase& lens : kLenses) {
    const std::string name = CTavrinString(lens.name).ToUtf8();
    SCOPED_TRACE(name);
    const Angles expected{OtherSide(lens.fieldOfView, lens.aspect), lens.fieldOfView};
    const Record* attribute = FindObject(file, "NodeAttribute", name);
    ASSERT_NE(attribute, nullptr);
    const aiCamera* read = FindCamera(scene, name.c_str());
    ASSERT_NE(read, nullptr);
    for (const auto& [reader, angles, tolerance] :
         {std::tuple{"SDK rule", SdkRuleReads(attribute), 1e-9}, std::tuple{"lens", LensReads(attribute), 1e-9},
          std::tuple{"Assimp", AssimpReads(read), 1e-4}}) {
      EXPECT_NEAR(angles.horizontal, expected.horizontal, tolerance) << reader;
      EXPECT_NEAR(angles.vertical, expected.vertical, tolerance) << reader;
    }
  }
}

struct LightCase {
  const char* name;
  const char16_t* className;
  int lightType;  // in the file: 0 point, 1 directional, 2 spot
  aiLightSourceType readAs;
};

const LightCase kLightCases[] = {
    {"Point", CTavrinBasicPointLight::kClassName, 0, aiLightSource_POINT},
    {"Directional", CTavrinBasicDirectionalLight::kClassName, 1, aiLightSource_DIRECTIONAL},
    {"SunIsDirectional", CTavrinBasicSunLight::kClassName, 1, aiLightSource_DIRECTIONAL},
    {"Spot", CTavrinBasicSpotLight::kClassName, 2, aiLightSource_SPOT},
    {"AreaIsPoint", CTavrinBasicAreaLight::kClassName, 0, aiLightSource_POINT},
    {"IesIsPoint", CTavrinBasicIESLight::kClassName, 0, aiLightSource_POINT},
};

class ExportLights : public Testing::DocumentTestWithParam<LightCase> {};

// Colour without alpha and the power unscaled; a spot light's cone angle; the post-rotation
// (-90, 0, 0), which the file switches on so that every reader turns the light alike.
TEST_P(ExportLights, KeepTheirKindColourAndPower) {
  const LightCase& c = GetParam();
  CTavrinLight* light = CTavrinLight::Create(document, CTavrinString(c.className));
  ASSERT_NE(light->GetBasicLight(), nullptr);
  light->GetBasicLight()->SetColor(CTavrinColor(1.0, 0.5, 0.25, 0.1));
  light->GetBasicLight()->SetPower(2.5);
  CTavrinLightSource* source = CTavrinLightSource::Create(document);
  source->SetName(u"Lamp");
  source->SetLight(light);
  Place(source, CTavrinMatrix::Translation(0, 10, 0));
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("light.fbx"), file);
  const Record* attribute = FindObject(file, "NodeAttribute", "Lamp");
  ASSERT_NE(attribute, nullptr);
  EXPECT_EQ(attribute->properties.at(2).AsText(), "Light");
  EXPECT_EQ(NumberProperty(attribute, "LightType"), c.lightType);
  const Point3 color = VectorProperty(attribute, "Color");
  EXPECT_EQ(color.x, 1.0);
  EXPECT_EQ(color.y, 0.5);
  EXPECT_EQ(color.z, 0.25);
  EXPECT_EQ(NumberProperty(attribute, "Intensity"), 2.5);
  if (c.lightType == 2) {
    EXPECT_EQ(NumberProperty(attribute, "Cone angle"), 30.0);
  }
  const Record* model = FindObject(file, "Model", "Lamp");
  const Point3 post = VectorProperty(model, "PostRotation");
  EXPECT_EQ(post.x, -90.0);
  EXPECT_EQ(post.y, 0.0);
  EXPECT_EQ(post.z, 0.0);
  EXPECT_EQ(NumberProperty(model, "RotationActive"), 1.0);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  const aiLight* read = FindLight(scene, "Lamp");
  ASSERT_NE(read, nullptr);
  EXPECT_EQ(read->mType, c.readAs);
  if (c.readAs == aiLightSource_SPOT) {
    EXPECT_NEAR(read->mAngleOuterCone, 30.0 * kRadians, 1e-6);
  }
  ExpectNear(FbxTesting::WorldMatrix(FbxTesting::FindNode(scene->mRootNode, "Lamp")) * aiVector3D(0, 0, 0), 0, 0,
             -10, "position");
  if (c.readAs == aiLightSource_POINT) return;
  // Unturned, directional and spot lights shine down the model's -Z: -Y in the file.
  Assimp::Importer pivotImporter;
  const aiScene* pivotScene = ReadKeepingPivots(pivotImporter, file.path);
  ASSERT_NE(pivotScene, nullptr);
  const aiNode* lamp = FbxTesting::FindNode(pivotScene->mRootNode, "Lamp");
  ExpectNear(WorldDirection(lamp, FindLight(pivotScene, "Lamp")->mDirection), 0, -1, 0, "shining down");
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportLights, ::testing::ValuesIn(kLightCases),
                         Testing::CaseName{});

// A light source that places no light, or a light of a kind no one knows, has nothing to write as a
// light: it keeps its place in the hierarchy as a marker. Lights have their own name table.
TEST(ExportLights, SourcesWithoutALightBecomeMarkers) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinLightSource* empty = CTavrinLightSource::Create(document);
  empty->SetName(u"Empty");
  CTavrinLightSource* unknown = CTavrinLightSource::Create(document);
  unknown->SetName(u"Unknown");
  unknown->SetLight(CTavrinLight::Create(document, CTavrinString(u"CTavrinBasicLaserLight")));
  CTavrinLightSource* lamp = CTavrinLightSource::Create(document);
  lamp->SetName(u"");
  lamp->SetLight(CTavrinLight::Create(document, CTavrinString(CTavrinBasicPointLight::kClassName)));
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("sources.fbx"), file);
  EXPECT_EQ(FindObject(file, "Model", "Empty")->properties.at(2).AsText(), "Marker");
  EXPECT_EQ(FindObject(file, "Model", "Unknown")->properties.at(2).AsText(), "Marker");
  EXPECT_EQ(FindObject(file, "Model", "Light")->properties.at(2).AsText(), "Light");
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->mNumLights, 1u);
}

}  // namespace
}  // namespace Tavrin::Testing
