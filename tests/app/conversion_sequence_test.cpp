// The SketchUp-into-Maya conversion after the import: the OBJ export beside the output, its
// read-back, the FBX export and the completion box, with a document built here in place of the
// SketchUp import.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QDir>
#include <QRegularExpression>
#include <QFileInfo>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/plugin_sketchup_into_maya.h"
#include "exchange/obj_rendering_info.h"
#include "exchange/sketchup/sketchup_reader.h"
#include "model/cameras_lights/camera.h"
#include "model/core/entity.h"
#include "model/scene/transform.h"
#include "platform/private_folder.h"
#include "tests/app/allocation_failure.h"
#include "tests/app/modal_descriptions.h"
#include "tests/exchange/fbx/fbx_export_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/command_line.h"
#include "tests/support/dialog_actions.h"
#include "tests/support/second_user.h"
#include "tests/support/test_dialog_driver.h"

namespace Tavrin {
namespace {

using Testing::AnswerFileDialog;
using Testing::ClickButton;
using Testing::DescribeModal;
using Testing::MakeMaterial;
using Testing::MakeObject;
using Testing::MeshData;
using Testing::TestDialogDriver;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

namespace FbxTesting = Platform::Fbx::Testing;

// A camera far from the model, as every import has one; the OBJ file does not keep it.
CTavrinCamera* AddCamera(CTavrinDocument* document) {
  CTavrinCamera* camera = CTavrinCamera::Create(document);
  Testing::Place(camera, CTavrinMatrix::Translation(40, -30, 25));
  return camera;
}

// Two squares of one unit, "Wall" (material "Brick") at z = 0 and "Roof" (material "Tile") at z = 2,
// and a camera: the geometry's box has its centre at (0.5, 0.5, 1).
class BuiltModelPlugin : public CTavrinPluginSketchupIntoMaya {
 public:
  CTavrinDocument* ImportFile(CTavrinString path) override {
    imported.push_back(path.Wide());
    CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
    MakeObject(document, u"Wall", Testing::UnitSquare())->SetMaterial(MakeMaterial(document, u"Brick"));
    MeshData roof = Testing::UnitSquare();
    for (Testing::Point3& p : roof.vertices) p.z = roofHeight;
    MakeObject(document, u"Roof", roof)->SetMaterial(MakeMaterial(document, u"Tile"));
    AddCamera(document);
    return document;
  }
  std::vector<std::u16string> imported;
  double roofHeight = 2;
};

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class ConversionSequence : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // A failed export rewrites "error_log.txt" in the current folder.
    previousFolder_ = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(folder_.path()));
    QSettings(QStringLiteral("Tavrin"), QStringLiteral("Halvenmoor")).clear();
    model_ = folder_.filePath(QStringLiteral("model.skp"));
    QFile file(model_);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  void TearDown() override {
    QDir::setCurrent(previousFolder_);
    QSettings(QStringLiteral("Tavrin"), QStringLiteral("Halvenmoor")).clear();
  }

  static void StoreOptions(const QVariant& scale, bool singleObject) {
    QSettings settings(QStringLiteral("Tavrin"), QStringLiteral("Halvenmoor"));
    settings.setValue(QStringLiteral("Obj/scale"), scale);
    settings.setValue(QStringLiteral("Obj/exportAsSingleObject"), singleObject);
  }

  // Runs the conversion to `output`, choosing the model in the open-file dialog and closing the
  // box that follows; answers the exit code and the description of that box in `shown`.
  int Convert(const QString& output, QString& shown, bool imports = true) {
    TestDialogDriver driver;
    driver.Then([&](QWidget* modal) {
      EXPECT_EQ(DescribeModal(modal), Testing::kOpenFileDialog);
      EXPECT_TRUE(AnswerFileDialog(modal, model_));
    });
    driver.Then([&](QWidget* modal) {
      shown = DescribeModal(modal);
      EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
    });
    Testing::CommandLine command({"skpconvert", "0", output.toStdString()});
    const int exitCode = plugin_.Run(command.argc(), command.argv(), CTavrinString());
    EXPECT_EQ(driver.PendingSteps(), 0);
    EXPECT_EQ(plugin_.imported, imports ? std::vector<std::u16string>{model_.toStdU16String()}
                                        : std::vector<std::u16string>{});
    return exitCode;
  }

  QStringList Entries() const {
    return QDir(folder_.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
  }

  QTemporaryDir folder_;
  QString previousFolder_;
  QString model_;
  BuiltModelPlugin plugin_;
};

// The warning box's text, which the log in the current folder holds as well.
QString ExpectedLog(const QString& shown) { return shown.section(u'\t', 2); }

// The FBX file's meshes in the model's Z-up world space (the file is Y-up: its top-level nodes were
// turned by -90 degrees about X, which is undone here): per material name, every vertex position.
std::map<std::string, std::vector<aiVector3D>> PositionsByMaterial(const aiScene* scene) {
  std::map<std::string, std::vector<aiVector3D>> positions;
  std::vector<const aiNode*> nodes{scene->mRootNode};
  while (!nodes.empty()) {
    const aiNode* node = nodes.back();
    nodes.pop_back();
    for (unsigned c = 0; c < node->mNumChildren; ++c) nodes.push_back(node->mChildren[c]);
    const aiMatrix4x4 world = FbxTesting::WorldMatrix(node);
    for (unsigned m = 0; m < node->mNumMeshes; ++m) {
      const aiMesh* mesh = scene->mMeshes[node->mMeshes[m]];
      const std::string material = scene->mMaterials[mesh->mMaterialIndex]->GetName().C_Str();
      for (unsigned v = 0; v < mesh->mNumVertices; ++v) {
        const aiVector3D p = world * mesh->mVertices[v];
        positions[material].push_back(aiVector3D(p.x, -p.z, p.y));
      }
    }
  }
  return positions;
}

struct OptionsCase {
  const char* name;
  double scale;
  bool singleObject;
};

class ConversionWithOptions : public ConversionSequence, public ::testing::WithParamInterface<OptionsCase> {};

TEST_P(ConversionWithOptions, WritesObjBesideTheOutputAndTheCentredScaledFbx) {
  const OptionsCase& c = GetParam();
  StoreOptions(c.scale, c.singleObject);
  const QString output = folder_.filePath(QStringLiteral("house.fbx"));

  QString shown;
  EXPECT_EQ(Convert(output, shown), 0);
  EXPECT_EQ(shown, Testing::kCompletionBox);
  EXPECT_THAT(Entries(), ElementsAre("house.fbx", "house.mtl", "house.obj", "model.skp"));

  // Group lines unless the options ask for a single object.
  const QByteArray obj = ReadAll(folder_.filePath(QStringLiteral("house.obj")));
  EXPECT_TRUE(obj.contains("mtllib house.mtl\n"));
  EXPECT_EQ(obj.contains("\ng "), !c.singleObject) << obj.toStdString();
  const QByteArray mtl = ReadAll(folder_.filePath(QStringLiteral("house.mtl")));
  EXPECT_TRUE(mtl.contains("newmtl Brick\n") && mtl.contains("newmtl Tile\n")) << mtl.toStdString();

  // Centred on the geometry's centre (0.5, 0.5, 1), then scaled; no turn about X.
  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, output.toStdString());
  ASSERT_NE(scene, nullptr);
  const auto positions = PositionsByMaterial(scene);
  std::set<std::string> materials;
  for (const auto& [material, points] : positions) materials.insert(material);
  EXPECT_THAT(materials, UnorderedElementsAre("Brick", "Tile"));
  const double half = 0.5 * c.scale;
  const std::map<std::string, double> heights{{"Brick", -c.scale}, {"Tile", c.scale}};
  for (const auto& [material, points] : positions) {
    ASSERT_TRUE(heights.contains(material)) << material;
    ASSERT_FALSE(points.empty()) << material;
    std::set<std::pair<int, int>> corners;
    for (const aiVector3D& p : points) {
      EXPECT_NEAR(std::abs(p.x), half, 1e-5) << material;
      EXPECT_NEAR(std::abs(p.y), half, 1e-5) << material;
      EXPECT_NEAR(p.z, heights.at(material), 1e-5) << material;
      corners.insert({p.x > 0, p.y > 0});
    }
    EXPECT_EQ(corners.size(), 4u) << material << ": the square keeps its four corners";
  }
}

const OptionsCase kOptionsCases[] = {
    {"Defaults", 1.0, false},
    {"ScaleTwoAndAHalf", 2.5, false},
    {"SingleObject", 2.5, true},
};

INSTANTIATE_TEST_SUITE_P(Options, ConversionWithOptions, ::testing::ValuesIn(kOptionsCases),
                         Testing::CaseName{});

// An output named ".Obj" is the intermediate OBJ file itself, under the name as typed, and Assimp's
// files replace ours there: one OBJ file and the one library it names.
TEST_F(ConversionSequence, AMixedCaseObjOutputGivesOneObjAndItsLibrary) {
  QString shown;
  EXPECT_EQ(Convert(folder_.filePath(QStringLiteral("J.Obj")), shown), 0);
  EXPECT_EQ(shown, Testing::kCompletionBox);
  EXPECT_THAT(Entries(), ElementsAre("J.Obj", "J.mtl", "model.skp"));
  const QByteArray obj = ReadAll(folder_.filePath(QStringLiteral("J.Obj")));
  EXPECT_TRUE(obj.contains("mtllib J.mtl\n")) << obj.left(300).toStdString();
}

TEST_F(ConversionSequence, UnwritableObjStopsBeforeTheReadBackWithOneWarning) {
  // The folder of the output is a regular file: nothing can be written below it.
  QFile blocker(folder_.filePath(QStringLiteral("blocker")));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  const QString output = folder_.filePath(QStringLiteral("blocker/house.fbx"));

  QString shown;
  EXPECT_EQ(Convert(output, shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QStringLiteral("blocker/house.obj")),
                                                 QStringLiteral("Not a directory")));
  EXPECT_THAT(Entries(), ElementsAre("blocker", "error_log.txt", "model.skp"));
  EXPECT_EQ(QString::fromUtf8(ReadAll(QStringLiteral("error_log.txt"))), ExpectedLog(shown));
}

TEST_F(ConversionSequence, UnwritableFbxEndsWithOneWarning) {
  const QString output = folder_.filePath(QStringLiteral("house.fbx"));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), output));

  QString shown;
  EXPECT_EQ(Convert(output, shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(output, QStringLiteral("No space left on device")));
  // The OBJ export before it succeeded.
  EXPECT_THAT(Entries(), ElementsAre("error_log.txt", "house.fbx", "house.mtl", "house.obj", "model.skp"));
  EXPECT_EQ(QString::fromUtf8(ReadAll(QStringLiteral("error_log.txt"))), ExpectedLog(shown));
}

TEST_F(ConversionSequence, AMissingOutputFolderIsNamedAsTheReason) {
  const QString output = folder_.filePath(QStringLiteral("missing/house.fbx"));
  QString shown;
  EXPECT_EQ(Convert(output, shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QStringLiteral("missing/house.obj")),
                                                 QStringLiteral("No such file or directory")));
  EXPECT_THAT(Entries(), ElementsAre("error_log.txt", "model.skp"));
}

TEST_F(ConversionSequence, CoordinatesThatOverflowFailAndLeaveNoFiles) {
  // The roof lies 5 units above the centre: scaled by 1e308 it passes the largest double.
  plugin_.roofHeight = 10;
  StoreOptions(1e308, false);
  QString shown;
  EXPECT_EQ(Convert(folder_.filePath(QStringLiteral("house.fbx")), shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QStringLiteral("house.obj")),
                                                 QStringLiteral("a coordinate is not a finite number")));
  EXPECT_THAT(Entries(), ElementsAre("error_log.txt", "model.skp"));
}

TEST_F(ConversionSequence, ObjOfAnEarlierRunIsNotConvertedWhenTheNewOneFails) {
  // A folder stands at the OBJ path: the writer cannot replace it, and nothing may be read from
  // there or converted.
  ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("house.obj")));
  const QString output = folder_.filePath(QStringLiteral("house.fbx"));

  QString shown;
  EXPECT_EQ(Convert(output, shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QStringLiteral("house.obj")),
                                                 QStringLiteral("Is a directory")));
  EXPECT_FALSE(QFile::exists(output));
}

struct SameFileCase {
  const char* name;
  const char* model;     // the model chosen in the dialog
  const char* output;    // the output path given
  const char* refused;   // the file named in the warning
};

const SameFileCase kSameFileCases[] = {
    {"OutputIsTheModel", "model.skp", "model.skp", "model.skp"},
    {"ObjIsTheModel", "house.obj", "house.fbx", "house.obj"},
    {"MtlIsTheModel", "house.mtl", "house", "house.mtl"},
    {"OutputLinksToTheModel", "model.skp", "link.fbx", "link.fbx"},
};

class OutputNamingTheModel : public ConversionSequence, public ::testing::WithParamInterface<SameFileCase> {};

TEST_P(OutputNamingTheModel, IsRefusedBeforeAnythingIsRead) {
  model_ = folder_.filePath(QString::fromUtf8(GetParam().model));
  QFile model(model_);
  ASSERT_TRUE(model.open(QIODevice::WriteOnly) && model.write("the model") == 9);
  model.close();
  ASSERT_TRUE(QFile::link(QStringLiteral("model.skp"), folder_.filePath(QStringLiteral("link.fbx"))));
  const QStringList before = Entries();

  QString shown;
  EXPECT_EQ(Convert(folder_.filePath(QString::fromUtf8(GetParam().output)), shown, false), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QString::fromUtf8(GetParam().refused)),
                                                 QStringLiteral("it is the model being converted")));
  EXPECT_EQ(ReadAll(model_), QByteArray("the model"));
  QStringList after = Entries();
  after.removeOne(QStringLiteral("error_log.txt"));
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputNamingTheModel, ::testing::ValuesIn(kSameFileCases),
                         Testing::CaseName{});

// Texture names of the model that would break the MTL line naming them: the image is written under
// the name with its control characters and trailing blanks made '_', the MTL and FBX files name that
// file, and the material keeps its own colour.
struct HostileTextureCase {
  const char* name;
  const char* reported;  // JSON text of the texture name in the model
  const char* written;   // the image's name in the temporary folder
};

const HostileTextureCase kHostileTextures[] = {
    {"LineBreaksInjectingAColour", R"("a\nKd 1 0 0\nb.png")", "a_Kd 1 0 0_b.png"},
    {"CarriageReturn", R"("sub/wall\r.tga")", "wall_.png"},
    {"TrailingBlanks", R"("brick.png  ")", "brick.png__"},
    {"Tab", R"("tab\tname.png")", "tab_name.png"},
};

class HostileTextureName : public ::testing::TestWithParam<HostileTextureCase> {};

TEST_P(HostileTextureName, KeepsTheTextureAndInjectsNothing) {
  const HostileTextureCase& c = GetParam();
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  QSettings(QStringLiteral("Tavrin"), QStringLiteral("Halvenmoor")).clear();
  const QString image = QString::fromUtf8(qgetenv("TAVRIN_SOURCE_DIR")) + QStringLiteral("/samples/textures/brick.png");
  const QString model = folder.filePath(QStringLiteral("model.skp"));
  {
    QFile file(model);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"materials": [{"name": "Blue", "color": [0, 0, 255], "texture": {"name": )" + QByteArray(c.reported) +
               R"(, "image": ")" + image.toUtf8() + R"("}}], "entities": {"faces": [{"front": "Blue",
               "points": [[0,0,0], [1,0,0], [0,1,0]], "front_uvq": [[0,0], [1,0], [0,1]], "polygons": [[1,2,3]]}]}})");
  }

  CTavrinPluginSketchupIntoMaya plugin;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) { EXPECT_TRUE(AnswerFileDialog(modal, model)); });
  driver.Then([&](QWidget* modal) {
    EXPECT_EQ(DescribeModal(modal), Testing::kCompletionBox);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
  });
  const QString output = folder.filePath(QStringLiteral("out.fbx"));
  Testing::CommandLine command({"skpconvert", "0", output.toStdString()});
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), 0);
  EXPECT_EQ(driver.PendingSteps(), 0);

  const std::string texture =
      CTavrinSketchUpReader::MakeFolderPath(CTavrinSketchUpReader::TempFolderPath()).ToUtf8() + c.written;
  EXPECT_EQ(ReadAll(QString::fromStdString(texture)), ReadAll(image)) << texture;
  const QByteArray mtl = ReadAll(folder.filePath(QStringLiteral("out.mtl")));
  // The colour and texture statements of the material "Blue", up to the next material.
  QByteArrayList statements;
  bool inBlue = false;
  for (const QByteArray& line : mtl.split('\n')) {
    if (line.startsWith("newmtl ")) inBlue = line == "newmtl Blue";
    if (inBlue && (line.startsWith("Kd ") || line.startsWith("map_Kd "))) statements.append(line);
  }
  EXPECT_EQ(statements, (QByteArrayList{"Kd 0 0 1 1", "map_Kd " + QByteArray::fromStdString(texture)}))
      << mtl.toStdString();

  Assimp::Importer importer;
  const aiScene* scene = FbxTesting::ReadWithAssimp(importer, output.toStdString());
  ASSERT_NE(scene, nullptr);
  ASSERT_EQ(scene->mNumMeshes, 1u);
  const aiMaterial* material = scene->mMaterials[scene->mMeshes[0]->mMaterialIndex];
  aiColor3D diffuse;
  ASSERT_EQ(material->Get(AI_MATKEY_COLOR_DIFFUSE, diffuse), aiReturn_SUCCESS);
  EXPECT_EQ(diffuse, aiColor3D(0, 0, 1));
  aiString file;
  ASSERT_EQ(material->GetTexture(aiTextureType_DIFFUSE, 0, &file), aiReturn_SUCCESS);
  // Assimp hands on the name relative to the FBX file's folder.
  const QString found = QDir::cleanPath(QFileInfo(output).absoluteDir().filePath(QString::fromUtf8(file.C_Str())));
  EXPECT_EQ(found.toStdString(), QDir::cleanPath(QString::fromStdString(texture)).toStdString());
}

INSTANTIATE_TEST_SUITE_P(Textures, HostileTextureName, ::testing::ValuesIn(kHostileTextures),
                         Testing::CaseName{});

// A model of cameras alone has nothing else to centre: the export moves its cameras' box to the
// origin, as it did for every model.
TEST_F(ConversionSequence, ObjExportCentresAModelOfCamerasAloneOnTheirBox) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddCamera(document);
  const unsigned transforms = document->GetEntityCount(EntityType::kTransform);
  const QString obj = folder_.filePath(QStringLiteral("cameras.obj"));
  ASSERT_TRUE(plugin_.CTavrinPluginSketchup::ExportScene(document, CTavrinString(obj.toStdU16String()), nullptr));

  ASSERT_EQ(document->GetEntityCount(EntityType::kTransform), transforms + 1);
  const auto* placement =
      static_cast<const CTavrinTransform*>(document->GetEntityOfType(EntityType::kTransform, transforms));
  const CTavrinMatrix& matrix = placement->GetMatrix();
  EXPECT_NEAR(matrix(0, 3), -40, 1e-9);
  EXPECT_NEAR(matrix(1, 3), 30, 1e-9);
  EXPECT_NEAR(matrix(2, 3), -25, 1e-9);
}

// A log in the current folder that another user planted as a link to root's file, in a folder every
// user may write (sticky): the failed export's warning is shown, and the file it points to stays.
TEST_F(ConversionSequence, APlantedLogLinkInTheCurrentFolderIsNotFollowed) {
  QTemporaryDir secretFolder;
  const QString secret = secretFolder.filePath(QStringLiteral("secret.conf"));
  {
    QFile file(secret);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write("root's own settings") == 19);
  }
  ASSERT_TRUE(QFile::link(secret, folder_.filePath(QStringLiteral("error_log.txt"))));
  const std::string log = folder_.filePath(QStringLiteral("error_log.txt")).toStdString();
  ASSERT_EQ(::lchown(log.c_str(), Testing::kSecondUser, Testing::kSecondGroup), 0);
  ASSERT_EQ(::chmod(folder_.path().toStdString().c_str(), 01777), 0);

  QString shown;
  EXPECT_EQ(Convert(folder_.filePath(QStringLiteral("missing/house.fbx")), shown), -1);
  EXPECT_EQ(shown, Testing::UnwrittenFileWarning(folder_.filePath(QStringLiteral("missing/house.obj")),
                                                 QStringLiteral("No such file or directory")));
  EXPECT_EQ(ReadAll(secret), QByteArray("root's own settings"));
}

// Memory that runs out at any step after the import (the OBJ export, its read-back, the sharing, the
// FBX export) fails the conversion as a failed write does: one warning names the file and the step and
// says "out of memory", the log holds it, the exit code is -1, and no new file of the step is left
// beside the outputs. Once the FBX file is in place, running out of memory fails nothing: the run ends
// with 0, the completion box, every file and no log. Each run fails one allocation, counted from the
// end of the import, across the whole road up to the end of the run, the last allocations of the FBX
// export (its rename among them) and everything after them one by one; one the code gets round may
// leave the conversion to succeed. The completion box is Qt's: its allocations are left alone here,
// and the real program's sweep fails them.
class OutOfMemoryPlugin : public BuiltModelPlugin {
 public:
  CTavrinDocument* ImportFile(CTavrinString path) override {
    CTavrinDocument* document = BuiltModelPlugin::ImportFile(path);
    Testing::FailAllocationAfter(failAt);
    return document;
  }
  bool ExportFbx(CTavrinDocument* document, CTavrinString path) override {
    const bool written = CTavrinPluginSketchupIntoMaya::ExportFbx(document, path);
    fbxWrittenAt = Testing::AllocationsSinceArmed();
    return written;
  }
  void ShowCompletion() override {
    Testing::AllocationFailurePause pause;
    CTavrinPluginSketchupIntoMaya::ShowCompletion();
  }
  long failAt = 0;
  long fbxWrittenAt = 0;
};

TEST_F(ConversionSequence, RunningOutOfMemoryAfterTheImportFailsLikeAWrite) {
  // How many allocations the road makes after the import, from a run that fails none, into the same
  // path as the runs below.
  long fbxWritten = 0;
  long total = 0;
  QDir run(folder_.filePath(QStringLiteral("run")));
  {
    ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("run")));
    OutOfMemoryPlugin counting;
    counting.failAt = std::numeric_limits<long>::max();
    TestDialogDriver driver;
    driver.Then([&](QWidget* modal) { EXPECT_TRUE(AnswerFileDialog(modal, model_)); });
    driver.Then([&](QWidget* modal) {
      EXPECT_EQ(DescribeModal(modal), Testing::kCompletionBox);
      EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
    });
    Testing::CommandLine command({"skpconvert", "0", run.filePath(QStringLiteral("house.fbx")).toStdString()});
    ASSERT_EQ(counting.Run(command.argc(), command.argv(), CTavrinString()), 0);
    total = Testing::AllocationsSinceArmed();
    Testing::DisarmAllocationFailure();
    fbxWritten = counting.fbxWrittenAt;
    ASSERT_TRUE(run.removeRecursively());
  }
  ASSERT_GT(fbxWritten, 16);
  std::set<long> failures;
  for (long failAt = 0; failAt <= total; failAt += failAt < 16 ? 1 : failAt / 8) failures.insert(failAt);
  for (long failAt = fbxWritten - 16; failAt <= total; ++failAt) failures.insert(failAt);

  const QRegularExpression outOfMemory(
      QString::fromUtf8(R"re(^QMessageBox\tExport Failed\tThe file "(.*)/run/house\.(obj|fbx)" cannot be )re"
                        R"re((written|read back): out of memory\.$)re"));
  std::set<std::string> stepsFailed;
  for (const long failAt : failures) {
    SCOPED_TRACE(failAt);
    ASSERT_TRUE(QDir(folder_.path()).mkpath(QStringLiteral("run")));
    QFile::remove(QStringLiteral("error_log.txt"));
    OutOfMemoryPlugin plugin;
    plugin.failAt = failAt;
    QString shown;
    TestDialogDriver driver;
    driver.Then([&](QWidget* modal) { EXPECT_TRUE(AnswerFileDialog(modal, model_)); });
    driver.Then([&](QWidget* modal) {
      shown = DescribeModal(modal);
      EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
    });
    Testing::CommandLine command({"skpconvert", "0", run.filePath(QStringLiteral("house.fbx")).toStdString()});
    int exitCode = 1;
    EXPECT_NO_THROW(exitCode = plugin.Run(command.argc(), command.argv(), CTavrinString()));
    const bool failed = Testing::DisarmAllocationFailure();
    EXPECT_EQ(driver.PendingSteps(), 0);
    const QStringList entries = run.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
    if (exitCode == 0 || failAt >= fbxWritten) {
      EXPECT_EQ(exitCode, 0);
      EXPECT_EQ(shown, Testing::kCompletionBox);
      EXPECT_EQ(entries, (QStringList{QStringLiteral("house.fbx"), QStringLiteral("house.mtl"), QStringLiteral("house.obj")}));
      EXPECT_FALSE(QFile::exists(QStringLiteral("error_log.txt")));
    } else {
      EXPECT_EQ(exitCode, -1);
      EXPECT_TRUE(failed);
      const QRegularExpressionMatch match = outOfMemory.match(shown);
      ASSERT_TRUE(match.hasMatch()) << shown.toStdString();
      stepsFailed.insert((match.captured(2) + u' ' + match.captured(3)).toStdString());
      EXPECT_EQ(QString::fromUtf8(ReadAll(QStringLiteral("error_log.txt"))), ExpectedLog(shown));
      // The OBJ file and its library come as a pair, once the OBJ export is behind them.
      const QStringList pair{QStringLiteral("house.mtl"), QStringLiteral("house.obj")};
      if (match.captured(2) == u"obj") {
        EXPECT_EQ(entries, match.captured(3) == u"read back" ? pair : QStringList());
      } else {
        EXPECT_TRUE(entries.isEmpty() || entries == pair) << entries.join(u' ').toStdString();
      }
    }
    ASSERT_TRUE(run.removeRecursively());
  }
  EXPECT_EQ(stepsFailed, (std::set<std::string>{"fbx written", "obj read back", "obj written"}))
      << "the failures reach every step (" << total << " allocations after the import)";
}

// Memory that runs out at any step of an import without TAVRIN_TEMP_DIR fails the import (a null
// document, a line in error_log.txt) and leaves no folder of its own in the system temporary folder,
// whatever step failed: before its folder is made, while it is made and handed over, or while the
// images are written. Each run fails one allocation of the import, every one in turn. A watch on the
// temporary folder tells the runs that made the folder, the first of them failing the first
// allocation after the folder came to be.
TEST_F(ConversionSequence, RunningOutOfMemoryInTheImportLeavesNoImageFolder) {
  const QString temporary = folder_.filePath(QStringLiteral("system-temp"));
  ASSERT_TRUE(QDir().mkpath(temporary));
  {
    QFile image(folder_.filePath(QStringLiteral("image.png")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.write("image") == 5);
    QFile model(model_);
    ASSERT_TRUE(model.open(QIODevice::WriteOnly));
    model.write(R"({"materials": [{"name": "Brick", "texture": {"name": "brick.png", "image": "image.png"}}],
      "entities": {"faces": [{"front": "Brick", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})");
  }
  // The variables as the test found them, back once it ends.
  struct SavedVariable {
    explicit SavedVariable(const char* name) : name(name), value(qgetenv(name)), set(qEnvironmentVariableIsSet(name)) {}
    ~SavedVariable() { set ? qputenv(name, value) : qunsetenv(name); }
    const char* name;
    QByteArray value;
    bool set;
  } textureFolder("TAVRIN_TEMP_DIR"), systemFolder("TMPDIR");
  qunsetenv("TAVRIN_TEMP_DIR");
  qputenv("TMPDIR", QFile::encodeName(temporary));
  const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  ASSERT_GE(watch, 0);
  ASSERT_GE(::inotify_add_watch(watch, QFile::encodeName(temporary).constData(), IN_CREATE), 0);
  // Whether a folder was made in the temporary folder since the last call.
  const auto folderMade = [watch] {
    bool made = false;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t got; (got = ::read(watch, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < got;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        made = made || (event->mask & IN_ISDIR) != 0;
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return made;
  };

  long firstAfterTheFolder = -1;  // the first run that made the folder
  long failedAfterTheFolder = 0;  // runs from there on that failed an allocation
  for (long failAt = 0;; ++failAt) {
    SCOPED_TRACE(failAt);
    QFile::remove(QStringLiteral("error_log.txt"));
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolderFromEnvironment();
    CTavrinString model(model_.toStdU16String());
    Testing::FailAllocationAfter(failAt);
    CTavrinDocument* document = reader.Read(std::move(model));
    const bool failed = Testing::DisarmAllocationFailure();
    std::unique_ptr<Platform::PrivateFolder> images = reader.TakePrivateFolder();
    const bool made = folderMade();
    if (made && firstAfterTheFolder < 0) firstAfterTheFolder = failAt;
    if (!failed) {
      ASSERT_NE(document, nullptr) << "the import makes no more than " << failAt << " allocations";
      ASSERT_TRUE(images);
      images->Remove();
      break;
    }
    if (made) ++failedAfterTheFolder;
    if (document != nullptr) {
      // A failure the import got round: its images are where its materials name them.
      ASSERT_TRUE(images);
      images->Remove();
    } else {
      EXPECT_FALSE(images);
      EXPECT_FALSE(ReadAll(QStringLiteral("error_log.txt")).isEmpty());
    }
    ASSERT_EQ(QDir(temporary).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList())
        << "the run failing allocation " << failAt << " left its folder";
  }
  ::close(watch);
  EXPECT_GE(firstAfterTheFolder, 0) << "no run made the folder";
  EXPECT_GE(failedAfterTheFolder, 5) << "the runs reach the allocations after the folder is made";
}

// Two runs into one output path, interleaved: run B writes between run A's export and A's read-back.
// A reads back only what it wrote, and refuses what B put there; B reads its own files.
enum class Meanwhile {
  kAnotherRun,       // run B exports its own model to the same path
  kLibraryReplaced,  // another program puts a library of its own at the library's path
  kLibraryRemoved,
  kObjEditedWithSizeAndTimeKept,  // one digit of the OBJ file changed, its modification time set back
};

// Changes the last digit of the file in place and sets its modification time back, as another user
// who may write the file can: only its change time tells. The change comes after the file's change
// time as the kernel's clock counts it, so that the new one differs.
void EditKeepingSizeAndTime(const QString& path) {
  const std::string name = QFile::encodeName(path).toStdString();
  struct stat before {};
  ASSERT_EQ(::stat(name.c_str(), &before), 0);
  for (timespec now{};;) {
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    if (now.tv_sec > before.st_ctim.tv_sec ||
        (now.tv_sec == before.st_ctim.tv_sec && now.tv_nsec > before.st_ctim.tv_nsec)) {
      break;
    }
    ::usleep(1000);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadWrite));
  const QByteArray text = file.readAll();
  qsizetype at = text.size() - 1;
  while (at >= 0 && (text[at] < '0' || text[at] > '9')) --at;
  ASSERT_GE(at, 0);
  ASSERT_TRUE(file.seek(at));
  ASSERT_EQ(file.write(text[at] == '1' ? "2" : "1", 1), 1);
  file.close();
  const timespec times[2] = {before.st_atim, before.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
  struct stat after {};
  ASSERT_EQ(::stat(name.c_str(), &after), 0);
  ASSERT_EQ(after.st_size, before.st_size);
  ASSERT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

struct InterleaveCase {
  const char* name;
  Meanwhile meanwhile;
  bool throughLinks;  // house.obj and house.mtl are links, so both runs write their files in place
  const char* refusedFile;
  const char* reason;
};

const InterleaveCase kInterleaveCases[] = {
    {"ObjReplacedByAnotherRun", Meanwhile::kAnotherRun, false, "house.obj",
     "another program replaced it after it was written"},
    {"ObjWrittenInPlaceByAnotherRun", Meanwhile::kAnotherRun, true, "house.obj",
     "another program wrote to it after it was written"},
    {"LibraryReplaced", Meanwhile::kLibraryReplaced, false, "house.mtl",
     "another program replaced it after it was written"},
    {"LibraryRemoved", Meanwhile::kLibraryRemoved, false, "house.mtl", "another program removed it after it was written"},
    {"ObjEditedWithItsSizeAndTimeKept", Meanwhile::kObjEditedWithSizeAndTimeKept, false, "house.obj",
     "another program wrote to it after it was written"},
};

class InterleavedRuns : public ConversionSequence, public ::testing::WithParamInterface<InterleaveCase> {};

TEST_P(InterleavedRuns, ReadBackOnlyWhatTheRunWrote) {
  const InterleaveCase& c = GetParam();
  const QString obj = folder_.filePath(QStringLiteral("house.obj"));
  const QString mtl = folder_.filePath(QStringLiteral("house.mtl"));
  if (c.throughLinks) {
    ASSERT_TRUE(QDir(folder_.path()).mkdir(QStringLiteral("real")));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/house.obj"), obj));
    ASSERT_TRUE(QFile::link(QStringLiteral("real/house.mtl"), mtl));
  }
  const CTavrinString objPath(obj.toStdU16String());
  BuiltModelPlugin runA;
  BuiltModelPlugin runB;
  runB.roofHeight = 7;
  ASSERT_TRUE(runA.CTavrinPluginSketchup::ExportScene(runA.ImportFile(CTavrinString(u"a.skp")), objPath, nullptr));
  switch (c.meanwhile) {
    case Meanwhile::kAnotherRun:
      ASSERT_TRUE(runB.CTavrinPluginSketchup::ExportScene(runB.ImportFile(CTavrinString(u"b.skp")), objPath, nullptr));
      ASSERT_NE(runB.ReadBackObj(objPath), nullptr) << "run B reads its own files";
      break;
    case Meanwhile::kLibraryReplaced: {
      QFile other(folder_.filePath(QStringLiteral("other.mtl")));
      ASSERT_TRUE(other.open(QIODevice::WriteOnly) && other.write("newmtl Brick\nKd 1 0 0\n") > 0);
      other.close();
      ASSERT_EQ(::rename(other.fileName().toStdString().c_str(), mtl.toStdString().c_str()), 0);
      break;
    }
    case Meanwhile::kLibraryRemoved: ASSERT_TRUE(QFile::remove(mtl)); break;
    case Meanwhile::kObjEditedWithSizeAndTimeKept: EditKeepingSizeAndTime(obj); break;
  }

  QString shown;
  TestDialogDriver driver;
  driver.Then([&](QWidget* modal) {
    shown = DescribeModal(modal);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
  });
  EXPECT_EQ(runA.ReadBackObj(objPath), nullptr);
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(shown, QStringLiteral("QMessageBox\tExport Failed\tThe file \"%1\" cannot be read back: %2.")
                       .arg(folder_.filePath(QString::fromLatin1(c.refusedFile)), QString::fromLatin1(c.reason)));
  EXPECT_EQ(QString::fromUtf8(ReadAll(QStringLiteral("error_log.txt"))), ExpectedLog(shown));
}

INSTANTIATE_TEST_SUITE_P(Cases, InterleavedRuns, ::testing::ValuesIn(kInterleaveCases), Testing::CaseName{});

// A stored scale that the export refuses stops the conversion before the import, so that nothing is
// written, the import's texture images included; the box and the log show the stored value.
struct RefusedScaleCase {
  const char* name;
  QVariant stored;
  const char* shown;
};

const RefusedScaleCase kRefusedScales[] = {
    {"Zero", 0.0, "0"},
    {"Negative", -1.0, "-1"},
    {"NotANumber", std::numeric_limits<double>::quiet_NaN(), "nan"},
    {"Infinite", std::numeric_limits<double>::infinity(), "inf"},
    {"Text", QStringLiteral("abc"), "abc"},
    {"Empty", QString(), ""},
    {"List", QStringList{QStringLiteral("1"), QStringLiteral("2")}, "1, 2"},
};

class RefusedScale : public ConversionSequence, public ::testing::WithParamInterface<RefusedScaleCase> {};

TEST_P(RefusedScale, WarnsOnceBeforeTheImportAndWritesNothing) {
  StoreOptions(GetParam().stored, false);
  QString shown;
  EXPECT_EQ(Convert(folder_.filePath(QStringLiteral("house.fbx")), shown, false), -1);
  EXPECT_EQ(shown, QStringLiteral("QMessageBox\tExport Failed\tThe scale %1 is not a positive number: nothing was "
                                  "written.")
                       .arg(QString::fromLatin1(GetParam().shown)));
  EXPECT_THAT(Entries(), ElementsAre("error_log.txt", "model.skp"));
  EXPECT_EQ(QString::fromUtf8(ReadAll(folder_.filePath(QStringLiteral("error_log.txt")))), ExpectedLog(shown));
}

INSTANTIATE_TEST_SUITE_P(Scales, RefusedScale, ::testing::ValuesIn(kRefusedScales), Testing::CaseName{});

// A caller that reaches the OBJ export directly meets the same check.
TEST_F(ConversionSequence, ObjExportRefusesAScaleThatIsNotPositiveAndSaysWhy) {
  CTavrinDocument* document = plugin_.ImportFile(CTavrinString(model_.toStdU16String()));
  CTavrinObjRenderingInfo options;
  options.SetScale(-2.5);
  TestDialogDriver driver;
  QString shown;
  driver.Then([&](QWidget* modal) {
    shown = DescribeModal(modal);
    EXPECT_TRUE(ClickButton(modal, QStringLiteral("OK")));
  });
  const QString obj = folder_.filePath(QStringLiteral("house.obj"));
  EXPECT_FALSE(plugin_.CTavrinPluginSketchup::ExportScene(document, CTavrinString(obj.toStdU16String()), &options));
  EXPECT_EQ(driver.PendingSteps(), 0);
  EXPECT_EQ(shown, QStringLiteral("QMessageBox\tExport Failed\tThe scale -2.5 is not a positive number: nothing "
                                  "was written."));
  EXPECT_THAT(Entries(), ElementsAre("error_log.txt", "model.skp"));
  EXPECT_EQ(QString::fromUtf8(ReadAll(folder_.filePath(QStringLiteral("error_log.txt")))), ExpectedLog(shown));
}

struct OutputPathCase {
  const char* name;
  std::string output;
};

const OutputPathCase kRefusedOutputs[] = {
    {"Empty", ""},
    {"Dot", "."},
    {"DotDot", ".."},
    {"EndsInASlash", "out/"},
    {"EndsInSlashDot", "out/."},
    {"InvalidUtf8", "out\xff.fbx"},
    {"TruncatedUtf8", "out\xc3.fbx"},
    {"ExistingFolder", "/proc"},
    {"LinkToAFolder", "/proc/self/cwd"},
};

class RefusedOutputPath : public ::testing::TestWithParam<OutputPathCase> {};

TEST_P(RefusedOutputPath, EndsBeforeAnyDialog) {
  BuiltModelPlugin plugin;
  TestDialogDriver driver;  // any modal fails the test
  Testing::CommandLine command({"skpconvert", "0", GetParam().output});
  EXPECT_EQ(plugin.Run(command.argc(), command.argv(), CTavrinString()), -1);
  EXPECT_TRUE(plugin.imported.empty());
}

INSTANTIATE_TEST_SUITE_P(Outputs, RefusedOutputPath, ::testing::ValuesIn(kRefusedOutputs),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin
