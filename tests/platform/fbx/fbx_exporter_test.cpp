// The exporter: the format chosen from the file name, the formats written through Assimp and the
// failures.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <numbers>

#include "platform/fbx/assimp_writers_loader.h"
#include "platform/fbx/fbx.h"
#include "tests/platform/fbx/fbx_test_support.h"
#include "tests/platform/fbx/sample_scene.h"
#include "tests/support/case_name.h"

namespace Tavrin::Platform::Fbx::Testing {
namespace {

// How the export driver picks the format: what the name names, FBX binary for anything else,
// and 3DS for DXF names.
int ChooseFormat(const std::string& path) {
  // DetectWriterFileFormat answers -1 for a name it does not recognize, as the detection table
  // shows, so this range check sends those names, and any index at or past GetWriterFormatCount,
  // to the native writer. For example, "model.xyz" gives -1 and is then written as FBX binary.
  int format = DetectWriterFileFormat(path);
  if (format < 0 || format >= GetWriterFormatCount()) format = GetNativeWriterFormat();
  // A DXF index is swapped for 3DS only at the very end, so "model.dxf" is written as 3DS. Without
  // the swap the export would fail, because kFormatDxf on its own answers "is not written" in
  // FormatsNotWrittenAnswerFalseWithAMessage.
  return format == kFormatDxf ? kFormat3ds : format;
}

// One row of the detection table: the case name, the path given to DetectWriterFileFormat, and the
// index it must return, with -1 where no writer matches.
struct DetectCase {
  const char* name;
  const char* path;
  int format;
};

// Only the extension of the last path component counts, and letter case is ignored.
// "/out/v1.fbx/model" has its dot in a folder name and "model." ends in an empty extension, so
// both give -1.
const DetectCase kDetectCases[] = {
    {"Fbx", "/out/model.fbx", kFormatFbxBinary},
    {"FbxInCapitals", "/out/MODEL.FBX", kFormatFbxBinary},
    {"Dxf", "/out/model.dxf", kFormatDxf},
    {"ThreeDs", "/out/model.3ds", kFormat3ds},
    {"Obj", "model.obj", kFormatObj},
    {"Collada", "model.Dae", kFormatCollada},
    {"Unknown", "/out/model.xyz", -1},
    {"NoExtension", "/out/model", -1},
    {"DotInAFolderName", "/out/v1.fbx/model", -1},
    {"TrailingDot", "model.", -1},
};

class DetectFormat : public ::testing::TestWithParam<DetectCase> {};

TEST_P(DetectFormat, ByTheExtension) {
  EXPECT_EQ(DetectWriterFileFormat(GetParam().path), GetParam().format);
}

INSTANTIATE_TEST_SUITE_P(Cases, DetectFormat, ::testing::ValuesIn(kDetectCases),
                         Tavrin::Testing::CaseName{});

// Seven writer indices exist, and the loop checks WriterIsFbx on every one of them: it must answer
// true exactly for the indices up to kFormatFbxEncrypted and false for those above it.
TEST(WriterFormats, OnlyTheFirstThreeAreFbx) {
  EXPECT_EQ(GetWriterFormatCount(), 7);
  EXPECT_EQ(GetNativeWriterFormat(), kFormatFbxBinary);
  for (int format = 0; format < GetWriterFormatCount(); ++format) {
    EXPECT_EQ(WriterIsFbx(format), format <= kFormatFbxEncrypted) << format;
  }
}

// One export case: the file name inside a fresh temporary folder, the bytes the written file must
// start with, and whether Assimp should then read the file back.
struct OutputCase {
  const char* name;
  const char* fileName;
  const char* startsWith;  // the file's first bytes
  // This is false where the extension would lead Assimp to the wrong reader, such as an FBX binary
  // saved as ".xyz" or a 3DS file saved as ".dxf".
  bool readableByExtension;  // Assimp picks its reader by the extension
};

// The three FBX rows expect the same binary header, because unknown or missing extensions fall
// back to the native writer. The DXF row expects the 3DS prefix because ChooseFormat swaps it.
const OutputCase kOutputCases[] = {
    {"FbxName", "model.fbx", "Kaydara FBX Binary  ", true},
    {"UnknownExtension", "model.xyz", "Kaydara FBX Binary  ", false},
    {"NoExtension", "model", "Kaydara FBX Binary  ", false},
    {"DxfNameGives3ds", "model.dxf", "\x4d\x4d", false},
    {"ThreeDs", "model.3ds", "\x4d\x4d", true},
    {"Obj", "model.obj", "#", true},
    {"Collada", "model.dae", "<?xml", true},
};

class ExporterOutput : public ::testing::TestWithParam<OutputCase> {};

TEST_P(ExporterOutput, WritesTheFormatTheNameChooses) {
  const OutputCase& c = GetParam();
  TempFolder folder;
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  const std::string path = folder.File(c.fileName);
  Exporter exporter;
  // Export needs a successful Initialize first; without one it answers false, as ExporterFailures
  // shows.
  ASSERT_TRUE(exporter.Initialize(path)) << exporter.GetLastErrorString();
  // The format is set from the path through the same rule as the export driver, so the expected
  // prefix follows ChooseFormat rather than any default inside the exporter.
  exporter.SetFileFormat(ChooseFormat(path));
  ASSERT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
  const std::string bytes = ReadBytes(path);
  // substr stops at the end of the string, so a file shorter than the prefix gives a shorter
  // string and fails the comparison instead of throwing.
  EXPECT_EQ(bytes.substr(0, std::strlen(c.startsWith)), c.startsWith);
  // A file saved under a misleading extension is checked by its leading bytes alone.
  if (!c.readableByExtension) return;
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, path);
  ASSERT_NE(read, nullptr);
  ASSERT_GE(read->mNumMeshes, 1u);
  unsigned faces = 0;
  for (unsigned i = 0; i < read->mNumMeshes; ++i) faces += read->mMeshes[i]->mNumFaces;
  // The sample wall is a quad and a triangle, so a reader keeps two faces or splits the quad into
  // three; at least two accepts both.
  EXPECT_GE(faces, 2u);  // the quad may come back as two triangles
}

INSTANTIATE_TEST_SUITE_P(Cases, ExporterOutput, ::testing::ValuesIn(kOutputCases),
                         Tavrin::Testing::CaseName{});

// The OBJ must reference model.mtl, and that file must hold the sample's Brick material with its
// diffuse map written as the texture name set in the scene.
TEST(ExporterObj, WritesTheMaterialLibraryBesideTheFileWithTheTexture) {
  TempFolder folder;
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(folder.File("model.obj")));
  exporter.SetFileFormat(kFormatObj);
  ASSERT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
  // find answers npos when the text is absent, so each EXPECT_NE requires the text to appear
  // somewhere in the file.
  EXPECT_NE(ReadBytes(folder.File("model.obj")).find("mtllib model.mtl"), std::string::npos);
  const std::string mtl = ReadBytes(folder.File("model.mtl"));
  EXPECT_NE(mtl.find("newmtl Brick"), std::string::npos) << mtl;
  EXPECT_NE(mtl.find("map_Kd textures/brick.png"), std::string::npos) << mtl;
}

// The sample wall is a quad and a triangle sharing two of five corners: the formats written
// through Assimp keep the polygons whole (OBJ) and the shared corners shared, so that the wall
// is read as one connected surface.
struct SharedCornersCase {
  const char* name;
  const char* fileName;
  const char* positions;  // the text that says the wall has five positions
  const char* polygons;   // the text of the wall's faces
};

// In OBJ the indices start at 1: the quad's corners 3 and 4 come back in the triangle. In Collada,
// 15 floats are five positions of three coordinates each. "4 3" gives one quad and one triangle,
// and indices 3 and 2 in the 0-based list belong to both faces.
const SharedCornersCase kSharedCornersCases[] = {
    {"Obj", "model.obj", "# 5 vertex positions\n",
     "f  1/1/1 2/2/1 3/3/1 4/4/1\nf  4/4/1 3/3/1 5/5/1\n"},
    {"Collada", "model.dae", "-positions-array\" count=\"15\">",
     "<vcount>4 3 </vcount>\n          <p>0 1 2 3 3 2 4 </p>"},
};

class ExporterSharedCorners : public ::testing::TestWithParam<SharedCornersCase> {};

// The match is exact, whitespace included, so a change to a writer's layout fails here even when
// the geometry stays the same.
TEST_P(ExporterSharedCorners, StayShared) {
  TempFolder folder;
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  const std::string path = folder.File(GetParam().fileName);
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(path));
  exporter.SetFileFormat(ChooseFormat(path));
  ASSERT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
  const std::string text = ReadBytes(path);
  EXPECT_NE(text.find(GetParam().positions), std::string::npos) << text;
  EXPECT_NE(text.find(GetParam().polygons), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Cases, ExporterSharedCorners, ::testing::ValuesIn(kSharedCornersCases),
                         Tavrin::Testing::CaseName{});

// The writers' module decides cameras and lights by the attribute's type, not by the program's type
// information: both reach the Collada file.
TEST(ExporterCollada, KeepsTheCameraAndTheLights) {
  TempFolder folder;
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  const std::string path = folder.File("model.dae");
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(path));
  exporter.SetFileFormat(kFormatCollada);
  ASSERT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
  Assimp::Importer importer;
  const aiScene* read = ReadWithAssimp(importer, path);
  ASSERT_NE(read, nullptr);
  ASSERT_EQ(read->mNumCameras, 1u);
  EXPECT_STREQ(read->mCameras[0]->mName.C_Str(), "Cam");
  // 45 degrees high across a 4:3 picture.
  EXPECT_NEAR(read->mCameras[0]->mHorizontalFOV, 2 * std::atan(std::tan(std::numbers::pi / 8) * 4 / 3), 1e-6);
  // The horizontal angle above works out to about 57.8 degrees: tan(22.5°) ≈ 0.414, times 4/3 ≈
  // 0.552, atan ≈ 28.9°, doubled.
  EXPECT_NEAR(read->mCameras[0]->mAspect, 4.0 / 3.0, 1e-6);
  ASSERT_EQ(read->mNumLights, 2u);
  // Lights are compared through a map keyed by name, so the order in which the reader lists them
  // does not matter.
  std::map<std::string, aiLightSourceType> lights;
  for (unsigned i = 0; i < read->mNumLights; ++i) lights[read->mLights[i]->mName.C_Str()] = read->mLights[i]->mType;
  EXPECT_EQ(lights, (std::map<std::string, aiLightSourceType>{{"Spot", aiLightSource_SPOT},
                                                              {"Sun", aiLightSource_DIRECTIONAL}}));
}

// Points the writers' loader at another library for as long as it lives.
class WritersLibraryOverride {
 public:
  // The destructor ends the override when the object leaves scope, so the other library is used
  // only inside the test that holds it. Copying is deleted so that no second object can end the
  // override early.
  explicit WritersLibraryOverride(std::string path) { SetAssimpWritersLibraryForTesting(std::move(path)); }
  ~WritersLibraryOverride() { SetAssimpWritersLibraryForTesting({}); }
  WritersLibraryOverride(const WritersLibraryOverride&) = delete;
  WritersLibraryOverride& operator=(const WritersLibraryOverride&) = delete;
};

struct UnloadableCase {
  const char* name;
  const char* library;
  // This is matched as a substring of the export error, after the module's name.
  const char* reason;  // what the loader said
};

// Loading fails in two ways: the path does not exist, or a real shared library lacks the
// TavrinWriteWithAssimp entry point.
const UnloadableCase kUnloadableCases[] = {
    {"Missing", "/nonexistent/libTavrinAssimpWriters.so", "No such file or directory"},
    {"WithoutTheEntry", "libm.so.6", "undefined symbol: TavrinWriteWithAssimp"},
};

class ExporterWithoutWriters : public ::testing::TestWithParam<UnloadableCase> {};

// Every format written through Assimp fails with the module's name and the loader's reason, and
// leaves nothing in the folder; the FBX writer does not need the module.
TEST_P(ExporterWithoutWriters, FailsNamingTheModuleAndMakesNoFile) {
  // It is held for the whole test body, so every export below, the FBX one included, runs against
  // the library that cannot be loaded.
  const WritersLibraryOverride unloadable(GetParam().library);
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  // Each name gets its own TempFolder, so the emptiness check covers that export alone.
  for (const char* name : {"model.3ds", "model.obj", "model.dae"}) {
    TempFolder folder;
    Exporter exporter;
    ASSERT_TRUE(exporter.Initialize(folder.File(name)));
    exporter.SetFileFormat(ChooseFormat(folder.File(name)));
    EXPECT_FALSE(exporter.Export(*scene)) << name;
    const std::string& error = exporter.GetLastErrorString();
    // The prefix names the usual module file even when the override points at another library; the
    // loader's reason follows the colon.
    EXPECT_NE(error.find("cannot load the 3DS, OBJ and Collada writers libTavrinAssimpWriters.so: "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find(GetParam().reason), std::string::npos) << error;
    // A failed export leaves no partial file behind.
    EXPECT_TRUE(std::filesystem::is_empty(folder.Path())) << name;
  }
  TempFolder folder;
  Exporter exporter;
  // No SetFileFormat call here: the FBX export succeeds while the override is still active, so the
  // FBX writer does not load the module.
  ASSERT_TRUE(exporter.Initialize(folder.File("model.fbx")));
  EXPECT_TRUE(exporter.Export(*scene)) << exporter.GetLastErrorString();
}

INSTANTIATE_TEST_SUITE_P(Cases, ExporterWithoutWriters, ::testing::ValuesIn(kUnloadableCases),
                         Tavrin::Testing::CaseName{});

TEST(ExporterFailures, AMissingFolderAnswersFalseAndMakesNoFile) {
  TempFolder folder;
  const std::string path = folder.File("missing/model.fbx");
  Exporter exporter;
  // The folder is checked at Initialize time, the error is the plain system message, and the
  // missing folder is not created.
  EXPECT_FALSE(exporter.Initialize(path));
  EXPECT_EQ(exporter.GetLastErrorString(), "No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
  Manager manager;
  // The same exporter then refuses Export with its own message. The empty scene ensures the
  // refusal does not depend on scene content.
  EXPECT_FALSE(exporter.Export(*manager.CreateScene("")));
  EXPECT_EQ(exporter.GetLastErrorString(), "Export without a successful Initialize");
}

// The parameter is the writer index passed to SetFileFormat.
class DiskFull : public ::testing::TestWithParam<int> {};

TEST_P(DiskFull, AnswersFalse) {
  TempFolder folder;
  const std::string path = folder.File("full.fbx");
  // The link lets the file open, but every write to /dev/full fails with "No space left on
  // device", so the failure shows up during Export rather than at Initialize.
  std::filesystem::create_symlink("/dev/full", path);
  Manager manager;
  const Scene* scene = BuildSampleScene(manager);
  Exporter exporter;
  ASSERT_TRUE(exporter.Initialize(path));
  exporter.SetFileFormat(GetParam());
  EXPECT_FALSE(exporter.Export(*scene));
  EXPECT_NE(exporter.GetLastErrorString().find("No space left on device"), std::string::npos)
      << exporter.GetLastErrorString();
  // After the failure the path is still the symlink: the exporter has neither removed it nor
  // replaced it with a regular file.
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

// One FBX writer and the three writers that go through Assimp.
INSTANTIATE_TEST_SUITE_P(Formats, DiskFull,
                         ::testing::Values(kFormatFbxBinary, kFormat3ds, kFormatObj,
                                           kFormatCollada));

TEST(ExporterFailures, FormatsNotWrittenAnswerFalseWithAMessage) {
  // The list covers ASCII and encrypted FBX, which count as FBX but are not written, plus DXF
  // without ChooseFormat's swap, 7 (one past the last index) and -1. The int{} wrapping gives the
  // braced list a single element type.
  for (int format : {int{kFormatFbxAscii}, int{kFormatFbxEncrypted}, int{kFormatDxf}, 7, -1}) {
    TempFolder folder;
    Manager manager;
    Exporter exporter;
    ASSERT_TRUE(exporter.Initialize(folder.File("model.fbx")));
    exporter.SetFileFormat(format);
    EXPECT_FALSE(exporter.Export(*manager.CreateScene("")));
    // The message quotes the number as passed, -1 included.
    EXPECT_EQ(exporter.GetLastErrorString(),
              "file format " + std::to_string(format) + " is not written");
  }
}

}  // namespace
}  // namespace Tavrin::Platform::Fbx::Testing
