// The FBX export as a whole: the format the name chooses, the failures, the empty document, the
// root transform, the axis declaration and a second write.

#include <assimp/Importer.hpp>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_test.h"

namespace Tavrin::Testing {
namespace {

namespace FbxTesting = Platform::Fbx::Testing;

// strlen of this prefix sets how many opening bytes each binary FBX case compares.
const char kFbxMagic[] = "Kaydara FBX Binary  ";

struct FormatCase {
  const char* name;
  const char* fileName;
  const char* startsWith;  // the file's first bytes
  bool readByAssimp;       // Assimp picks its reader by the extension
};

// Only the .3ds, .dxf, .obj and .dae names choose another format; any other extension, or none,
// falls back to binary FBX. The .dxf case expects the same opening bytes as .3ds, but it is not
// read back.
const FormatCase kFormatCases[] = {
    {"FbxNameGivesFbxBinary", "model.fbx", kFbxMagic, true},
    {"UnknownExtensionGivesFbxBinary", "model.xyz", kFbxMagic, false},
    {"NoExtensionGivesFbxBinary", "model", kFbxMagic, false},
    {"DxfNameGives3ds", "model.dxf", "\x4d\x4d", false},
    {"ThreeDsNameGives3ds", "model.3ds", "\x4d\x4d", true},
    {"ObjNameGivesObj", "model.obj", "#", true},
    {"DaeNameGivesCollada", "model.dae", "<?xml", true},
};

class ExportFormat : public Testing::DocumentTestWithParam<FormatCase> {};

TEST_P(ExportFormat, FollowsTheExtension) {
  const FormatCase& c = GetParam();
  MakeObject(document, u"Square", UnitSquare());
  TempFolder folder;
  const std::string path = folder.File(c.fileName);
  CTavrinFBXWriter writer;
  // Written with the bare writer because the result is not always FBX.
  ASSERT_TRUE(writer.Write(document, CTavrinString(path.c_str()), nullptr, 0)) << writer.GetLastError();
  const std::string bytes = FbxTesting::ReadBytes(path);
  // substr keeps only as many bytes as the expected prefix has, so a two-byte prefix compares just
  // two bytes.
  EXPECT_EQ(bytes.substr(0, std::strlen(c.startsWith)), c.startsWith);
  // Only binary FBX results are run through the record reader, and its error text is shown if
  // parsing fails.
  if (std::strcmp(c.startsWith, kFbxMagic) == 0) {
    std::vector<Record> records;
    std::string error;
    EXPECT_TRUE(FbxTesting::ReadBinaryRecords(bytes, records, error)) << error;
  }
  if (!c.readByAssimp) return;
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, path);
  ASSERT_NE(scene, nullptr);
  unsigned faces = 0;
  // Faces are summed over every mesh Assimp produced, so the check holds however the square is
  // split; two faces are expected in total.
  for (unsigned i = 0; i < scene->mNumMeshes; ++i) faces += scene->mMeshes[i]->mNumFaces;
  EXPECT_EQ(faces, 2u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFormat, ::testing::ValuesIn(kFormatCases),
                         Testing::CaseName{});

TEST(ExportFailures, AMissingFolderAnswersFalseAndMakesNoFile) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  TempFolder folder;
  // The subfolder is never created, so opening the file must fail with the system's missing-path
  // message.
  const std::string path = folder.File("missing/model.fbx");
  CTavrinFBXWriter writer;
  EXPECT_FALSE(writer.Write(document, CTavrinString(path.c_str()), nullptr, 0));
  EXPECT_EQ(writer.GetLastError(), "No such file or directory");
  // The writer must not create the missing folder on its way to failing.
  EXPECT_FALSE(std::filesystem::exists(folder.Path() / "missing"));
}

TEST(ExportFailures, ANullDocumentAnswersFalseAndMakesNoFile) {
  TempFolder folder;
  const std::string path = folder.File("model.fbx");
  CTavrinFBXWriter writer;
  // A null document must fail without leaving any file at the path.
  EXPECT_FALSE(writer.Write(nullptr, CTavrinString(path.c_str()), nullptr, 0));
  EXPECT_EQ(writer.GetLastError(), "no document to write");
  EXPECT_FALSE(std::filesystem::exists(path));
}

// A full disk: a name that links to /dev/full (a device is written in place, so the link stays and
// the error shows), and a file-size limit in a child process, which keeps the earlier file whole.
TEST(ExportFailures, AFullDiskAnswersFalse) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  MakeObject(document, u"Square", UnitSquare());
  TempFolder folder;
  const std::string path = folder.File("full.fbx");
  // /dev/full fails every write with ENOSPC. Because the path is a link to a device, a writer that
  // replaced the path would remove the link, and the check below would catch that.
  std::filesystem::create_symlink("/dev/full", path);
  CTavrinFBXWriter writer;
  EXPECT_FALSE(writer.Write(document, CTavrinString(path.c_str()), nullptr, 0));
  // Matched with find, so the system message may come with extra text around it.
  EXPECT_NE(writer.GetLastError().find("No space left on device"), std::string::npos) << writer.GetLastError();
  EXPECT_TRUE(std::filesystem::is_symlink(path));
}

TEST(ExportFailures, AFileSizeLimitAnswersFalse) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  MakeObject(document, u"Square", UnitSquare());
  TempFolder folder;
  const std::string path = folder.File("limited.fbx");
  std::ofstream(path, std::ios::binary) << "an earlier file";
  // The file-size limit is set in a forked child so it does not bind the test process. The child
  // reports its verdict only through its exit code.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Ignoring SIGXFSZ turns a write past the limit into an EFBIG error instead of a signal that
    // kills the child.
    std::signal(SIGXFSZ, SIG_IGN);
    // 512 bytes for both the soft and the hard limit; the square's file is expected to outgrow
    // this, so the write must fail.
    const rlimit limit{512, 512};
    setrlimit(RLIMIT_FSIZE, &limit);
    CTavrinFBXWriter writer;
    const bool written = writer.Write(document, CTavrinString(path.c_str()), nullptr, 0);
    // _exit skips the exit handlers and test teardown copied from the parent. The exit code is 0
    // only for a false return carrying the file-too-large text, and 1 otherwise.
    _exit(!written && writer.GetLastError().find("File too large") != std::string::npos ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // A child ended by a signal fails here instead of producing a misleading exit code.
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the write did not answer false with the file system's message";
  // The earlier contents must survive the failed write, and the folder must still hold exactly one
  // entry, so no partial or side file is left behind.
  EXPECT_EQ(FbxTesting::ReadBytes(path), "an earlier file");
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.Path()), std::filesystem::directory_iterator()), 1);
}

class ExportEmptyDocument : public Testing::DocumentTest {};

TEST_F(ExportEmptyDocument, GivesAValidFileDeclaredYUpFromZUp) {
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("empty.fbx"), file);
  EXPECT_TRUE(ObjectNames(file, "Model").empty());
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  EXPECT_EQ(scene->mRootNode->mNumChildren, 0u);
  EXPECT_EQ(scene->mNumMeshes, 0u);
  ASSERT_NE(scene->mMetaData, nullptr);
  // With axes numbered 0, 1, 2 as X, Y, Z, the file declares Y up, Z front and X as the coordinate
  // axis, all positive, and records Z as the original up axis.
  const std::pair<const char*, int> axes[] = {{"UpAxis", 1},    {"UpAxisSign", 1},    {"FrontAxis", 2},
                                              {"FrontAxisSign", 1}, {"CoordAxis", 0}, {"CoordAxisSign", 1},
                                              {"OriginalUpAxis", 2}, {"OriginalUpAxisSign", 1}};
  for (const auto& [key, expected] : axes) {
    // Starting from -99 means a failed lookup cannot match an expected value by chance.
    int value = -99;
    EXPECT_TRUE(scene->mMetaData->Get(key, value)) << key;
    EXPECT_EQ(value, expected) << key;
  }
}

class ExportAxes : public Testing::DocumentTest {};

// The model is Z-up: a point at height z comes out at height z in the Y-up file, and +Y (away
// from the viewer) becomes -Z.
TEST_F(ExportAxes, ZUpCoordinatesAreConvertedToYUp) {
  MakeObject(document, u"Square", UnitSquare(), CTavrinMatrix::Translation(2, 3, 4));
  TempFolder folder;
  WrittenFile file;
  WriteAndParse(document, folder.File("axes.fbx"), file);
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  const aiMatrix4x4 world = FbxTesting::WorldMatrix(FbxTesting::FindNode(scene->mRootNode, "Square"));
  // Z-up to Y-up maps (x, y, z) to (x, z, -y). The origin moves to (2, 3, 4) and comes out at (2,
  // 4, -3). The corner (1, 1, 0) becomes (3, 4, 4) and comes out at (3, 4, -4).
  ExpectNear(world * aiVector3D(0, 0, 0), 2, 4, -3, "origin");
  ExpectNear(world * aiVector3D(1, 1, 0), 3, 4, -4, "far corner");
}

class ExportRootTransform : public Testing::DocumentTest {};

// The root transform goes in front of the nodes without a parent only: a child keeps its matrix
// relative to its parent.
TEST_F(ExportRootTransform, IsAppliedToTheRootNodesOnly) {
  CTavrinTransformNode* group = CTavrinTransformNode::Create(document);
  group->SetName(u"Group");
  Place(group, CTavrinMatrix::Translation(10, 0, 0));
  CTavrin3DObject* child = MakeObject(document, u"Child", UnitSquare(), CTavrinMatrix::Translation(0, 1, 0));
  child->SetParent(group);
  CTavrin3DObject* loose = MakeObject(document, u"Loose", UnitSquare());
  (void)loose;
  CTavrinTransform* root = CTavrinTransform::Create(document);
  root->SetMatrix(CTavrinMatrix::Scaling(2, 2, 2));
  TempFolder folder;
  WrittenFile file;
  // The root transform is passed as WriteAndParse's fourth argument.
  WriteAndParse(document, folder.File("root.fbx"), file, root);
  const Point3 groupT = VectorProperty(FindObject(file, "Model", "Group"), "Lcl Translation");
  const Point3 childT = VectorProperty(FindObject(file, "Model", "Child"), "Lcl Translation");
  const Point3 childS = VectorProperty(FindObject(file, "Model", "Child"), "Lcl Scaling");
  const Point3 looseS = VectorProperty(FindObject(file, "Model", "Loose"), "Lcl Scaling");
  // Group is a root node, so its translation of 10 is doubled to 20. Child has a parent, so it
  // keeps translation 1 and unit scale. Loose is also a root node and gets scale 2.
  EXPECT_NEAR(groupT.x, 20, 1e-9);
  EXPECT_NEAR(childT.y, 1, 1e-9);
  EXPECT_NEAR(childS.x, 1, 1e-9);
  EXPECT_NEAR(looseS.x, 2, 1e-9);

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  // (1, 1, 0) of the child: (1, 2, 0) in the group, (11, 2, 0) scaled to (22, 4, 0), Y-up (22, 0, -4).
  const aiMatrix4x4 world = FbxTesting::WorldMatrix(FbxTesting::FindNode(scene->mRootNode, "Child"));
  ExpectNear(world * aiVector3D(1, 1, 0), 22, 0, -4, "child corner");
}

class ExportWriter : public Testing::DocumentTest {};

// Every write starts from empty lists and name tables: a second write of the same document gives
// the same names, not "_2" ones.
TEST_F(ExportWriter, ASecondWriteGivesTheSameFile) {
  CTavrin3DObject* object = MakeObject(document, u"Wall", UnitSquare());
  object->SetMaterial(MakeMaterial(document, u"Brick"));
  TempFolder folder;
  CTavrinFBXWriter writer;
  // The same writer object writes twice, so equal bytes show that nothing from the first write
  // carries into the second.
  ASSERT_TRUE(writer.Write(document, CTavrinString(folder.File("first.fbx").c_str()), nullptr, 0));
  ASSERT_TRUE(writer.Write(document, CTavrinString(folder.File("second.fbx").c_str()), nullptr, 0));
  EXPECT_EQ(FbxTesting::ReadBytes(folder.File("first.fbx")), FbxTesting::ReadBytes(folder.File("second.fbx")));
  WrittenFile file;
  WriteAndParse(document, folder.File("third.fbx"), file);
  EXPECT_EQ(ObjectNames(file, "Model"), std::vector<std::string>{"Wall"});
  EXPECT_EQ(ObjectNames(file, "Material"), std::vector<std::string>{"Brick"});
}

class ExportNames : public Testing::DocumentTest {};

TEST_F(ExportNames, NamesAndPathsReachTheFileAsUtf8) {
  // The last character lies outside the Basic Multilingual Plane, so the UTF-16 literal stores it
  // as a surrogate pair that must become one four-byte UTF-8 sequence.
  CTavrin3DObject* object = MakeObject(document, u"Wand \u00fc \u6a21\u578b \U0001F9F1", UnitSquare());
  CTavrinMaterial* material = MakeMaterial(document, u"Ziegel \u00df");
  // The texture path uses a backslash separator, and Assimp is expected to report it with a
  // forward slash.
  General(material).SetTextureFileName(0, CTavrinString(u"Texturen\\\u00fcber.png"));
  object->SetMaterial(material);
  TempFolder folder;
  WrittenFile file;
  // The file name is spelled as UTF-8 escapes. Splitting the literal stops the hex escape from
  // absorbing the following letters, which are themselves hex digits.
  WriteAndParse(document, folder.File("\xc3\xbc" "ber \xe6\xa8\xa1.fbx"), file);
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, file.path);
  ASSERT_NE(scene, nullptr);
  ASSERT_NE(FbxTesting::FindNode(scene->mRootNode, "Wand \xc3\xbc \xe6\xa8\xa1\xe5\x9e\x8b \xf0\x9f\xa7\xb1"),
            nullptr);
  // The material is reached through the first mesh's material index, so the square must come back
  // with at least one mesh.
  const aiMaterial* read = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
  aiString name, texture;
  read->Get(AI_MATKEY_NAME, name);
  EXPECT_STREQ(name.C_Str(), "Ziegel \xc3\x9f");
  ASSERT_EQ(read->GetTexture(aiTextureType_DIFFUSE, 0, &texture), aiReturn_SUCCESS);
  EXPECT_STREQ(texture.C_Str(), "Texturen/\xc3\xbc" "ber.png");
}

}  // namespace
}  // namespace Tavrin::Testing
