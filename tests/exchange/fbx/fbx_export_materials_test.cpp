// The materials of the FBX export: Phong colours, transparency and the "TavrinOpacity" user
// property, diffuse textures, which materials are written and how they are named.

#include <assimp/Importer.hpp>
#include <assimp/material.h>
#include <gtest/gtest.h>

#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin::Testing {
namespace {

namespace FbxTesting = Platform::Fbx::Testing;

// The AI_MATKEY macros expand to key, type and index, which is why callers pass one macro for
// three parameters. A missing key ends this helper with a fatal failure before any channel is
// compared, and each channel must be within 1e-6.
void ExpectColor(const aiMaterial* material, const char* key, unsigned type, unsigned index, double r, double g,
                 double b) {
  aiColor3D color;
  ASSERT_EQ(material->Get(key, type, index, color), aiReturn_SUCCESS) << key;
  EXPECT_NEAR(color.r, r, 1e-6) << key;
  EXPECT_NEAR(color.g, g, 1e-6) << key;
  EXPECT_NEAR(color.b, b, 1e-6) << key;
}

// Searches the scene's materials by name; the first match wins, and null means no material has
// that name.
const aiMaterial* FindMaterial(const aiScene* scene, const std::string& name) {
  for (unsigned i = 0; i < scene->mNumMaterials; ++i) {
    aiString n;
    scene->mMaterials[i]->Get(AI_MATKEY_NAME, n);
    if (name == n.C_Str()) return scene->mMaterials[i];
  }
  return nullptr;
}

class ExportMaterials : public Testing::DocumentTest {};

TEST_F(ExportMaterials, PhongColoursTransparencyOpacityAndTextureReachTheReader) {
  CTavrinMaterial* brick = MakeMaterial(document, u"Brick");
  CTavrinBasicGeneralMaterial& general = General(brick);
  // The colours' alpha is not written.
  general.SetEmissionColor(0.1, 0.0, 0.0, 0.5);
  // The alpha of 0.5 given to each colour must not reach the reader, which compares only r, g and
  // b.
  general.SetAmbientColor(0.0, 0.2, 0.0, 0.5);
  general.SetDiffuseColor(0.5, 0.25, 0.125, 0.5);
  general.SetSpecularColor(0.0, 0.0, 0.3, 0.5);
  // Alpha 0.25 comes back unchanged as TavrinOpacity, and the transparency factor is derived from
  // it as 1 - 0.25 = 0.75; both are checked below.
  general.SetAlpha(0.25);
  general.SetTextureFileName(0, CTavrinString(u"textures/brick.png"));
  // A node has to use Brick for it to be in the file, as the naming test below shows.
  MakeObject(document, u"Wall", UnitSquare())->SetMaterial(brick);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("brick.fbx"), file);

  const Record* record = FindObject(file, "Material", "Brick");
  ASSERT_NE(record, nullptr);
  // The raw P records are checked before Assimp reads the file: ShadingModel's value is property
  // 4, and TavrinOpacity's property 3 holds the "U" flag.
  const Record* shading = FbxTesting::FindP(*record, "ShadingModel");
  ASSERT_NE(shading, nullptr);
  EXPECT_EQ(shading->properties.at(4).AsText(), "Phong");
  const Record* opacity = FbxTesting::FindP(*record, "TavrinOpacity");
  ASSERT_NE(opacity, nullptr);
  EXPECT_EQ(opacity->properties.at(3).AsText(), "U");  // a user property, not animatable

  // Created before the read so that Messages() covers the import, which must produce no messages
  // at all.
  FbxTesting::AssimpWarnings warnings;
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(warnings.Messages(), std::vector<std::string>{});
  // Follows the single mesh's material index instead of searching by name, so the node-to-material
  // link itself is tested.
  const aiMaterial* material = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
  aiString name;
  material->Get(AI_MATKEY_NAME, name);
  EXPECT_STREQ(name.C_Str(), "Brick");
  ExpectColor(material, AI_MATKEY_COLOR_EMISSIVE, 0.1, 0.0, 0.0);
  ExpectColor(material, AI_MATKEY_COLOR_AMBIENT, 0.0, 0.2, 0.0);
  ExpectColor(material, AI_MATKEY_COLOR_DIFFUSE, 0.5, 0.25, 0.125);
  ExpectColor(material, AI_MATKEY_COLOR_SPECULAR, 0.0, 0.0, 0.3);
  int shadingModel = 0;
  ASSERT_EQ(material->Get(AI_MATKEY_SHADING_MODEL, shadingModel), aiReturn_SUCCESS);
  EXPECT_EQ(shadingModel, aiShadingMode_Phong);
  float transparency = -1, tavrinOpacity = -1;
  ASSERT_EQ(material->Get(AI_MATKEY_TRANSPARENCYFACTOR, transparency), aiReturn_SUCCESS);
  EXPECT_FLOAT_EQ(transparency, 0.75f);
  // The user property is read through the "$raw." key prefix with type and index 0, and keeps the
  // alpha as is, unlike the derived transparency factor.
  ASSERT_EQ(material->Get("$raw.TavrinOpacity", 0, 0, tavrinOpacity), aiReturn_SUCCESS);
  EXPECT_FLOAT_EQ(tavrinOpacity, 0.25f);
  aiString texture;
  ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
  EXPECT_STREQ(texture.C_Str(), "textures/brick.png");
}

// The texture's file name as the material stores it, not joined with the material's folder.
TEST_F(ExportMaterials, TheTextureKeepsItsFileNameWithoutTheFolder) {
  CTavrinMaterial* material = MakeMaterial(document, u"Tile");
  General(material).SetTextureFileName(0, CTavrinString(u"tile.png"));
  // The folder is set after the file name, and FileName below must still be "tile.png" alone.
  General(material).GetDiffuseTexture().SetFolder(CTavrinString(u"/images/"));
  MakeObject(document, u"Floor", UnitSquare())->SetMaterial(material);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("tile.fbx"), file);
  // The texture object is named "Diffuse Texture", not after its file or its material.
  const Record* texture = FindObject(file, "Texture", "Diffuse Texture");
  ASSERT_NE(texture, nullptr);
  const Record* fileName = FbxTesting::Find(*texture, "FileName");
  ASSERT_NE(fileName, nullptr);
  EXPECT_EQ(fileName->properties.at(0).AsText(), "tile.png");
  // UVSet names the same DiffuseUV layer that the mesh test finds on LayerElementUV.
  const Record* uvSet = FbxTesting::FindP(*texture, "UVSet");
  ASSERT_NE(uvSet, nullptr);
  EXPECT_EQ(uvSet->properties.at(4).AsText(), "DiffuseUV");
}

// Hidden materials are not built; visible ones are, used or not. The file holds the materials its
// nodes use, so a material unused shows only in the names it takes before later ones.
TEST_F(ExportMaterials, VisibleMaterialsAreBuiltUsedOrNot) {
  MakeMaterial(document, u"Brick")->SetHidden(true);
  MakeMaterial(document, u"Brick");
  // Traced: the hidden Brick is skipped; the second, unused Brick is built and takes "Brick"; so
  // the used third becomes "Brick_2", the only one written.
  CTavrinMaterial* used = MakeMaterial(document, u"Brick");
  MakeObject(document, u"Wall", UnitSquare())->SetMaterial(used);
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("materials.fbx"), file);
  EXPECT_EQ(ObjectNames(file, "Material"), std::vector<std::string>{"Brick_2"});
  // No Texture object exists because none of these materials has a texture file name.
  EXPECT_TRUE(ObjectNames(file, "Texture").empty());

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  const aiMaterial* usedRead = FindMaterial(scene, "Brick_2");
  ASSERT_NE(usedRead, nullptr);
  EXPECT_EQ(usedRead->GetTextureCount(aiTextureType_DIFFUSE), 0u);
}

// Each of `names` goes to its own material on its own object, so every material is used and
// written; `written` lists the expected Material names in file order.
struct NamingCase {
  const char* name;
  std::vector<const char16_t*> names;
  std::vector<std::string> written;
};

// Traced: Brick, then Brick_2 and Brick_3; the fourth, named Brick_2, finds that name taken and
// becomes Brick_2_2. Empty names become "material", so the explicit "material" in third place
// becomes material_3. Names are compared with case, so brick and Brick are both kept.
const NamingCase kNamingCases[] = {
    {"RepeatedNamesGetCounters", {u"Brick", u"Brick", u"Brick", u"Brick_2"},
     {"Brick", "Brick_2", "Brick_3", "Brick_2_2"}},
    {"EmptyNamesBecomeMaterial", {u"", u"", u"material"}, {"material", "material_2", "material_3"}},
    {"NamesDifferingInCaseAreKept", {u"brick", u"Brick"}, {"brick", "Brick"}},
};

class ExportMaterialNames : public Testing::DocumentTestWithParam<NamingCase> {};

TEST_P(ExportMaterialNames, FollowTheNameRule) {
  for (const char16_t* name : GetParam().names) {
    // Every object is named Square; only the material names are checked.
    MakeObject(document, u"Square", UnitSquare())->SetMaterial(MakeMaterial(document, name));
  }
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("names.fbx"), file);
  // ObjectNames keeps file order, so the order of creation must match the order of the names.
  EXPECT_EQ(ObjectNames(file, "Material"), GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportMaterialNames, ::testing::ValuesIn(kNamingCases),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
