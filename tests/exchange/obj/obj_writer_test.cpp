// The OBJ writer: the exact text of a small scene, material names, paths, failures and the locale.

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/obj/obj_writer.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/scene/transform.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"
#include "tests/support/second_user.h"

namespace Tavrin {
namespace {

namespace fs = std::filesystem;
using Testing::AddMaterial;
using Testing::AddMeshObject;
using Testing::AddTriangleObject;

std::string ReadFile(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Every test works in a folder of its own, which is also the current folder (where the writer looks
// for a second error log).
class ObjWriterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "-" + info->name();
    for (char& c : name) {
      if (c == '/') c = '-';
    }
    root_ = fs::temp_directory_path() / ("obj-writer-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(root_);
    fs::create_directories(root_);
    previous_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(root_);
  }
  CTavrinString Path(const std::string& relative) const { return CTavrinString((root_ / relative).string().c_str()); }

  fs::path root_;
  fs::path previous_;
};

// Two objects under a root that scales by 2 and moves by (10, 0, 0): a textured triangle with the
// material "Brick", and a quadrilateral without a material, mirrored in x by its own placement.
CTavrinDocument* MakeSmallScene(CTavrinTransform*& root) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  CTavrinMaterial* brick = AddMaterial(document, u"Brick");
  auto* general = dynamic_cast<CTavrinBasicGeneralMaterial*>(brick->GetBasicMaterial());
  general->SetDiffuseColor(0.5, 0.25, 0.125, 1);
  general->SetSpecularColor(0.1, 0.2, 0.3, 0.75);
  general->SetAlpha(0.875);
  general->SetTextureFileName(0, u"C:\\textures\\brick.png");
  AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}}, {{0, 0}, {1, 0}, {0, 1}}, brick);
  const auto quad = AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}}, {{0, 1, 2, 3}});
  quad.object->SetTransform(Testing::MakeTransform(document, CTavrinMatrix::Scaling(-1, 1, 1)));
  root = Testing::MakeTransform(document, CTavrinMatrix::Translation(10, 0, 0) * CTavrinMatrix::Scaling(2, 2, 2));
  return document;
}

const char kSmallSceneObj[] =
    "# Written by Tavrin, https://www.tavrin3d.com/ \n"
    "mtllib scene.mtl\n"
    "v 10 0 0\n"
    "v 12 0 0\n"
    "v 10 2 0\n"
    "v 10 0 0\n"
    "v 8 0 0\n"
    "v 8 2 0\n"
    "v 10 2 0\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vn 0 0 -1\n"
    "vt 0 0\n"
    "vt 1 0\n"
    "vt 0 1\n"
    "\n"
    "g Brick\n"
    "\n"
    "usemtl Brick\n"
    "f 1/1/1 2/2/2 3/3/3 \n"
    "\n"
    "g Material~0\n"
    "\n"
    "usemtl Material~0\n"
    // The quadrilateral once, as two triangles: its first three corners, then the appended
    // (q0, q3, q2) turned to agree with the normals.
    "f 4//4 5//5 6//6 \n"
    "f 6//6 7//7 4//4 \n";

const char kSmallSceneMtl[] =
    "\n"
    "newmtl Material~0\n"
    "Kd 0.7 0.7 0.7 1\n"
    "Ka 0 0 0 1\n"
    "Ks 0 0 0 1\n"
    "d 1\n"
    "\n"
    "newmtl Brick\n"
    "Kd 0.5 0.25 0.125 1\n"
    "Ka 0 0 0 1\n"
    "Ks 0.1 0.2 0.3 0.75\n"
    "d 0.875\n"
    "map_Kd C:/textures/brick.png\n";

TEST_F(ObjWriterTest, WritesTheSmallSceneExactly) {
  CTavrinTransform* root = nullptr;
  CTavrinDocument* document = MakeSmallScene(root);
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, Path("scene.obj"), root, 0));
  EXPECT_EQ(ReadFile(root_ / "scene.obj"), kSmallSceneObj);
  EXPECT_EQ(ReadFile(root_ / "scene.mtl"), kSmallSceneMtl);
  // The normals it computed and the triangle it appended leave the document sound.
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));

  // A second write through the same writer gives the same files.
  ASSERT_TRUE(writer.Write(document, Path("scene.obj"), root, 0));
  EXPECT_EQ(ReadFile(root_ / "scene.obj"), kSmallSceneObj);
  EXPECT_EQ(ReadFile(root_ / "scene.mtl"), kSmallSceneMtl);
}

TEST_F(ObjWriterTest, WritesTheSameBytesUnderAGermanLocale) {
  // What the application object does at start-up; the numbers must not follow it.
  const std::string previous = std::setlocale(LC_ALL, nullptr);
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr)
      << "the locale de_DE.UTF-8 is missing: scripts/install-deps.sh generates it";
  CTavrinTransform* root = nullptr;
  CTavrinDocument* document = MakeSmallScene(root);
  CTavrinObjWriter writer;
  const bool written = writer.Write(document, Path("scene.obj"), root, 0);
  std::setlocale(LC_ALL, previous.c_str());
  ASSERT_TRUE(written);
  EXPECT_EQ(ReadFile(root_ / "scene.obj"), kSmallSceneObj);
  EXPECT_EQ(ReadFile(root_ / "scene.mtl"), kSmallSceneMtl);
}

TEST_F(ObjWriterTest, NeighbouringNormalsAndCoordinatesKeepTheSignOfTheirZeros) {
  // Equal neighbours share one line; 0 and -0 compare equal but are written differently.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  const Testing::MeshObject mesh = AddMeshObject(document, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 2, 0}},
                                                 {{0, 1, 2}, {0, 2, 3}, {3, 2, 4}},
                                                 {{0, 0}, {-0.0, 0}, {-0.0, 0}, {0, 0}, {0, -0.0}});
  auto* normals = CTavrinVerticiesNormalsTable::Create(document);
  for (const Platform::Vector3d& n : {Platform::Vector3d{0, 0, 1}, Platform::Vector3d{-0.0, 0, 1},
                                      Platform::Vector3d{-0.0, 0, 1}, Platform::Vector3d{0, 0, 1},
                                      Platform::Vector3d{0, -0.0, 1}}) {
    normals->AddVertex(n.x, n.y, n.z);
  }
  mesh.geometry->SetNormalsTable(normals);
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, Path("zeros.obj"), nullptr, 0));
  const std::string text = ReadFile(root_ / "zeros.obj");
  EXPECT_NE(text.find("vn 0 0 1\nvn -0 0 1\nvn -0 0 1\nvn 0 0 1\nvn 0 -0 1\n"), std::string::npos) << text;
  EXPECT_NE(text.find("vt 0 0\nvt -0 0\nvt -0 0\nvt 0 0\nvt 0 -0\n"), std::string::npos) << text;
}

TEST_F(ObjWriterTest, GroupsOffLeavesOnlyTheMaterialSwitches) {
  CTavrinTransform* root = nullptr;
  CTavrinDocument* document = MakeSmallScene(root);
  CTavrinObjWriter writer;
  writer.SetWriteGroups(false);
  ASSERT_TRUE(writer.Write(document, Path("scene.obj"), root, 0));
  const std::string text = ReadFile(root_ / "scene.obj");
  EXPECT_EQ(text.find("\ng "), std::string::npos);
  EXPECT_NE(text.find("\nusemtl Brick\nf 1/1/1 2/2/2 3/3/3 \n"), std::string::npos);
}

TEST_F(ObjWriterTest, FacesWithoutWrittenPositionsAreLeftOut) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // Polygons but no vertices: its faces could only refer to the next object's positions.
  AddMeshObject(document, {}, {{0, 1, 2}});
  AddTriangleObject(document, AddMaterial(document, u"Kept"));
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, Path("scene.obj"), nullptr, 0));
  const std::string text = ReadFile(root_ / "scene.obj");
  const std::string faces = text.substr(text.find("\n\ng "));
  EXPECT_EQ(faces, "\n\ng Kept\n\nusemtl Kept\nf 1//1 2//2 3//3 \n");
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
}

// The "newmtl" names of the MTL text after the prototype's block, in order.
std::vector<std::string> WrittenNames(const std::string& mtl) {
  std::vector<std::string> names;
  std::istringstream lines(mtl);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("newmtl ", 0) == 0) names.push_back(line.substr(7));
  }
  if (!names.empty()) names.erase(names.begin());
  return names;
}

struct NameCase {
  const char* name;
  std::vector<std::u16string> given;
  std::vector<std::string> written;
};

const NameCase kNameCases[] = {
    {"LaterDuplicatesCountOnPastTakenNames", {u"Glass_2", u"Glass", u"Glass"}, {"Glass_2", "Glass", "Glass_3"}},
    {"EmptyNamesBecomeMaterial", {u"", u""}, {"material", "material_2"}},
    {"ReservedCharactersBecomeUnderscores", {u"a:b<c>"}, {"a_b_c_"}},
    // The reader trims the line end and merges runs of blanks: such names would read back as one.
    {"BlanksAreNormalisedBeforeTheyAreCounted", {u"Glass", u"Glass ", u" Glass", u"A  B", u"A\tB"},
     {"Glass", "Glass_2", "Glass_3", "A B", "A B_2"}},
    {"OnlyBlanksIsEmpty", {u" \t "}, {"material"}},
    // A line break would end the line; a final backslash would continue it into the next one.
    {"LineBreaksAndAFinalBackslashBecomeUnderscores", {u"Glass\r", u"Two\nLines", u"Back\\", u"Back\\ ", u"In\\side"},
     {"Glass_", "Two_Lines", "Back_", "Back__2", "In\\side"}},
    {"TextBeyondAsciiIsWrittenWhole", {u"Ziegel_r\u00f6tlich"}, {"Ziegel_r\xc3\xb6tlich"}},
};

class ObjWriterNames : public ObjWriterTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(ObjWriterNames, NamesReadBackAsThemselvesAndStayUnique) {
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  for (const std::u16string& name : GetParam().given) AddTriangleObject(document, AddMaterial(document, CTavrinString(name)));
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, Path("names.obj"), nullptr, 0));
  EXPECT_EQ(WrittenNames(ReadFile(root_ / "names.mtl")), GetParam().written);

  // Each object's group and material switch carry the same names, in object order.
  std::vector<std::string> switches;
  std::istringstream lines(ReadFile(root_ / "names.obj"));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("usemtl ", 0) == 0) switches.push_back(line.substr(7));
  }
  EXPECT_EQ(switches, GetParam().written);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjWriterNames, ::testing::ValuesIn(kNameCases),
                         Testing::CaseName{});

struct PathCase {
  const char* name;
  const char* given;
  const char* objFile;
  const char* mtlFile;
};

const PathCase kPathCases[] = {
    {"NoExtensionGetsObj", "model", "model.obj", "model.mtl"},
    {"DotInAFolderIsNoExtension", "v1.2/model", "v1.2/model.obj", "v1.2/model.mtl"},
    {"TrailingDotGetsObj", "model.", "model.obj", "model.mtl"},
    {"OtherExtensionIsKept", "model.txt", "model.txt", "model.mtl"},
};

class ObjWriterPaths : public ObjWriterTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(ObjWriterPaths, LibraryLiesBesideTheObjFile) {
  fs::create_directories(root_ / "v1.2");
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, Path(GetParam().given), nullptr, 0));
  const std::string obj = ReadFile(root_ / GetParam().objFile);
  EXPECT_NE(obj.find("\nmtllib model.mtl\nv "), std::string::npos) << obj;
  EXPECT_NE(ReadFile(root_ / GetParam().mtlFile).find("newmtl Material~0\n"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjWriterPaths, ::testing::ValuesIn(kPathCases),
                         Testing::CaseName{});

const char kOlderLongerMessage[] =
    "an older message from an earlier run that is longer than any message of the writer, by far";

struct FailureCase {
  const char* name;
  const char* given;           // the OBJ path, relative to the test folder
  const char* logFolder;       // where the error log stands ("" for the current folder)
  const char* expectedLog;     // the whole log afterwards
};

const FailureCase kFailureCases[] = {
    // Root opens any file: an OBJ path that is a folder cannot be opened.
    {"ObjCannotBeOpened", "out.obj", "", "couldn't open The Supplied .obj File for writing"},
    {"MtlCannotBeOpened", "blocked.obj", "", "couldn't open The .mtl File for writing"},
    // The folder of the output path is a regular file: the log in the current folder is used.
    {"ObjUnderARegularFileLogsInTheCurrentFolder", "file/model.obj", "", "couldn't open The Supplied .obj File for writing"},
    {"LogBesideTheOutputComesFirst", "out/out.obj", "out/", "couldn't open The Supplied .obj File for writing"},
    {"ObjOnAFullDevice", "full.obj", "", "couldn't write The Supplied .obj File"},
    {"MtlOnAFullDevice", "fullmtl.obj", "", "couldn't write The .mtl File"},
    {"ObjPathIsTheLibraryPath", "model.mtl", "", "couldn't write The Supplied .obj File: it is The .mtl File"},
};

class ObjWriterFailures : public ObjWriterTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ObjWriterFailures, AnswerFalseAndReplaceTheLog) {
  fs::create_directories(root_ / "out.obj");
  fs::create_directories(root_ / "out" / "out.obj");
  fs::create_directories(root_ / "blocked.mtl");
  std::ofstream(root_ / "file") << "a regular file";
  fs::create_symlink("/dev/full", root_ / "full.obj");
  fs::create_symlink("/dev/full", root_ / "fullmtl.mtl");
  std::ofstream(root_ / "error_log.txt") << kOlderLongerMessage;
  std::ofstream(root_ / "out" / "error_log.txt") << kOlderLongerMessage;

  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);
  CTavrinObjWriter writer;
  EXPECT_FALSE(writer.Write(document, Path(GetParam().given), nullptr, 0));

  const fs::path log = root_ / GetParam().logFolder / "error_log.txt";
  EXPECT_EQ(ReadFile(log), GetParam().expectedLog);
  for (const char* other : {"error_log.txt", "out/error_log.txt"}) {
    if (root_ / other != log) {
      EXPECT_EQ(ReadFile(root_ / other), kOlderLongerMessage) << other;
    }
  }
  EXPECT_FALSE(fs::exists(root_ / "model.mtl"));
  EXPECT_FALSE(fs::exists(root_ / "blocked.obj")) << "the OBJ file is made only with its library";
  EXPECT_NE(writer.GetLastError(), "");
}

// Whatever stops the write, both files of an earlier write stay byte for byte and nothing is left
// beside them: the library on a full device, a file-size limit (in a child process), a coordinate
// that overflows.
struct KeptCase {
  const char* name;
  const char* failedFile;
  const char* reason;
};

const KeptCase kKeptCases[] = {
    {"FullDisk", "model.mtl", "No space left on device"},
    {"FileSizeLimit", "model.obj", "File too large"},
    {"NonFiniteCoordinate", "model.obj", "a coordinate is not a finite number"},
};

class ObjWriterKeepsEarlierFiles : public ObjWriterTest, public ::testing::WithParamInterface<KeptCase> {};

TEST_P(ObjWriterKeepsEarlierFiles, AndSaysWhy) {
  const std::string name = GetParam().name;
  std::ofstream(root_ / "model.obj") << "earlier obj\n";
  if (name == "FullDisk") {
    fs::create_symlink("/dev/full", root_ / "model.mtl");
  } else {
    std::ofstream(root_ / "model.mtl") << "earlier mtl\n";
  }
  const auto entries = [this] {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  };
  const std::vector<std::string> before = entries();

  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);
  CTavrinTransform* root = nullptr;
  if (name == "NonFiniteCoordinate") {
    // The product overflows to infinity; a coordinate of 0 then gives NaN.
    root = Testing::MakeTransform(document, CTavrinMatrix::Scaling(1e308, 1e308, 1e308) * CTavrinMatrix::Scaling(10, 10, 10));
  }
  const auto write = [&] {
    CTavrinObjWriter writer;
    const bool written = writer.Write(document, Path("model.obj"), root, 0);
    return !written && writer.GetFailedPath() == Path(GetParam().failedFile) && writer.GetLastError() == GetParam().reason;
  };
  if (name == "FileSizeLimit") {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{16, 16};
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::_exit(write() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "no false answer with the reason";
  } else {
    EXPECT_TRUE(write());
  }
  EXPECT_EQ(ReadFile(root_ / "model.obj"), "earlier obj\n");
  if (name != "FullDisk") {
    EXPECT_EQ(ReadFile(root_ / "model.mtl"), "earlier mtl\n");
  }
  EXPECT_EQ(entries(), before);
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjWriterKeepsEarlierFiles, ::testing::ValuesIn(kKeptCases),
                         Testing::CaseName{});

INSTANTIATE_TEST_SUITE_P(Cases, ObjWriterFailures, ::testing::ValuesIn(kFailureCases),
                         Testing::CaseName{});

TEST_F(ObjWriterTest, NullDocumentAndEmptyPathTouchNothing) {
  std::ofstream(root_ / "error_log.txt") << kOlderLongerMessage;
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);
  CTavrinObjWriter writer;
  EXPECT_FALSE(writer.Write(nullptr, Path("model.obj"), nullptr, 0));
  EXPECT_FALSE(writer.Write(document, CTavrinString(), nullptr, 0));
  EXPECT_FALSE(fs::exists(root_ / "model.obj"));
  EXPECT_EQ(ReadFile(root_ / "error_log.txt"), kOlderLongerMessage);

  // Without any error log none is made.
  fs::remove(root_ / "error_log.txt");
  fs::create_directories(root_ / "out.obj");
  EXPECT_FALSE(writer.Write(document, Path("out.obj"), nullptr, 0));
  EXPECT_FALSE(fs::exists(root_ / "error_log.txt"));
}

// A sticky folder that every user may write, holding the files of an earlier write of the second
// user's (or another user's) and a write as the second user: the pair is written only where a plain
// write of each may write, and a refused file leaves the other as it was.
struct SharedFolderCase {
  const char* name;
  uid_t objOwner;
  mode_t objMode;
  uid_t mtlOwner;
  mode_t mtlMode;
  const char* failure;  // "<file>: <reason>"; "" when both were written
};

constexpr uid_t kNobody = Testing::kSecondUser;

const SharedFolderCase kSharedFolderCases[] = {
    {"AnotherUsersObjIsRefusedAndTheLibraryIsLeft", Testing::kRoot, 0644, kNobody, 0644,
     "model.obj: Permission denied"},
    {"RootsReadOnlyLibraryIsRefusedAndTheObjIsLeft", kNobody, 0644, Testing::kRoot, 0444,
     "model.mtl: Permission denied"},
    {"OwnReadOnlyObjIsRefused", kNobody, 0444, kNobody, 0644, "model.obj: Permission denied"},
    {"AnotherUsersWritableObjIsWrittenInPlace", Testing::kRoot, 0666, kNobody, 0644, ""},
};

class ObjWriterInSharedFolder : public ObjWriterTest, public ::testing::WithParamInterface<SharedFolderCase> {};

TEST_P(ObjWriterInSharedFolder, WritesBothOrNeither) {
  const SharedFolderCase& c = GetParam();
  ASSERT_EQ(::chmod(root_.c_str(), 01777), 0);
  std::ofstream(root_ / "model.obj") << "earlier obj\n";
  std::ofstream(root_ / "model.mtl") << "earlier mtl\n";
  ASSERT_EQ(::chown((root_ / "model.obj").c_str(), c.objOwner, c.objOwner), 0);
  ASSERT_EQ(::chmod((root_ / "model.obj").c_str(), c.objMode), 0);
  ASSERT_EQ(::chown((root_ / "model.mtl").c_str(), c.mtlOwner, c.mtlOwner), 0);
  ASSERT_EQ(::chmod((root_ / "model.mtl").c_str(), c.mtlMode), 0);
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);

  EXPECT_EQ(Testing::InChildAs(kNobody,
                               [&] {
                                 CTavrinObjWriter writer;
                                 if (writer.Write(document, Path("model.obj"), nullptr, 0)) return std::string();
                                 CTavrinString file = writer.GetFailedPath();
                                 file.StripDirectory();
                                 return file.ToUtf8() + ": " + writer.GetLastError();
                               }),
            c.failure);

  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(root_)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"model.mtl", "model.obj"}));
  if (*c.failure != '\0') {
    EXPECT_EQ(ReadFile(root_ / "model.obj"), "earlier obj\n");
    EXPECT_EQ(ReadFile(root_ / "model.mtl"), "earlier mtl\n");
    return;
  }
  EXPECT_NE(ReadFile(root_ / "model.obj").find("mtllib model.mtl\n"), std::string::npos);
  EXPECT_NE(ReadFile(root_ / "model.mtl").find("newmtl "), std::string::npos);
  struct stat obj {};
  ASSERT_EQ(::stat((root_ / "model.obj").c_str(), &obj), 0);
  EXPECT_EQ(obj.st_uid, c.objOwner) << "written in place, the file keeps its owner";
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjWriterInSharedFolder, ::testing::ValuesIn(kSharedFolderCases),
                         Testing::CaseName{});

// Both files written in place (their folder takes no new name) on a file system that fills up while
// the OBJ file is copied over its earlier content: the library, already in place, is put back too.
// A small file system of its own is mounted for the child; the check runs there, as the mount goes
// with the child.
TEST_F(ObjWriterTest, ALibraryInPlaceIsPutBackWhenTheObjCannotFollow) {
  const fs::path full = root_ / "full";
  fs::create_directories(full);
  ASSERT_EQ(::chmod(root_.c_str(), 0755), 0);
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  // Enough vertices for an OBJ file of more than one page of the file system.
  std::vector<Platform::Vector3d> points{{0, 0, 0}};
  std::vector<std::vector<int>> fan;
  for (int k = 1; k <= 200; ++k) {
    points.push_back({std::cos(k * 0.03), std::sin(k * 0.03), 0.125 * k});
    if (k > 1) fan.push_back({0, k - 1, k});
  }
  AddMeshObject(document, points, fan);

  const std::string answer = Testing::InChildAs(Testing::kRoot, [&]() -> std::string {
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tavrin-test", full.c_str(), "tmpfs", 0, "size=16k") != 0) {
      return "<no mount>";
    }
    std::ofstream(full / "model.obj") << "earlier obj\n";
    std::ofstream(full / "model.mtl") << "earlier mtl\n";
    {
      std::ofstream filler(full / "filler");
      const std::string page(4096, 'f');
      while (filler.write(page.data(), static_cast<std::streamsize>(page.size())) && filler.flush()) {
      }
    }
    for (const char* name : {"model.obj", "model.mtl", "filler"}) ::chown((full / name).c_str(), kNobody, kNobody);
    ::chmod(full.c_str(), 0555);
    ::setenv("TMPDIR", "/tmp", 1);
    if (::setgroups(0, nullptr) != 0 || ::setgid(Testing::kSecondGroup) != 0 || ::setuid(kNobody) != 0) {
      return "<cannot become the second user>";
    }
    CTavrinObjWriter writer;
    const bool written = writer.Write(document, CTavrinString((full / "model.obj").c_str()), nullptr, 0);
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(full)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string answer = written ? "written" : writer.GetLastError();
    answer += "; obj: " + ReadFile(full / "model.obj") + "; mtl: " + ReadFile(full / "model.mtl") + "; files:";
    for (const std::string& name : names) answer += " " + name;
    return answer;
  });
  if (answer == "<no mount>") GTEST_SKIP() << "this machine lets the tests mount nothing";
  EXPECT_EQ(answer, "No space left on device; obj: earlier obj\n; mtl: earlier mtl\n; files: filler model.mtl model.obj");
}

// An "error_log.txt" beside the output that another user planted in a sticky folder as a link to
// root's file is not followed: the log in the current folder gets the message instead.
TEST_F(ObjWriterTest, APlantedLogLinkInASharedFolderIsNotFollowed) {
  const fs::path shared = root_ / "shared";
  fs::create_directories(shared / "out.obj");
  std::ofstream(root_ / "secret.conf") << "root's own settings\n";
  ASSERT_EQ(::chmod((root_ / "secret.conf").c_str(), 0600), 0);
  fs::create_symlink(root_ / "secret.conf", shared / "error_log.txt");
  ASSERT_EQ(::lchown((shared / "error_log.txt").c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  std::ofstream(root_ / "error_log.txt") << kOlderLongerMessage;

  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  AddTriangleObject(document);
  CTavrinObjWriter writer;
  EXPECT_FALSE(writer.Write(document, Path("shared/out.obj"), nullptr, 0));
  EXPECT_EQ(ReadFile(root_ / "secret.conf"), "root's own settings\n");
  EXPECT_EQ(ReadFile(root_ / "error_log.txt"), "couldn't open The Supplied .obj File for writing");
}

}  // namespace
}  // namespace Tavrin
