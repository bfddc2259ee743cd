// How a SketchUp import fails: the reader's own errors and failed component calls end in one
// message in error_log.txt and a null document, never in an abort.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <utility>
#include <fstream>
#include <string>

#include "platform/com/component_loader.h"
#include "tests/exchange/sketchup/import_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/second_user.h"

namespace Tavrin::Testing {
namespace {

using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// One face holding one triangle, painted with one plain red material: the smallest description
// here that imports into one object.
const char* const kTriangle = R"({"materials": [{"name": "Red", "color": [255, 0, 0]}],
  "entities": {"faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})";

using SketchUpReaderErrors = SketchUpImportTest;

TEST_F(SketchUpReaderErrors, APathThatDoesNotOpenIsLoggedWithoutTouchingTheComponent) {
  // A long older log. The exact match below holds only if the log is replaced rather than appended
  // to.
  Write("error_log.txt", "an older and much longer log that must go away");
  // Writing a file inside it makes folder.skp a directory: a path that exists but does not open as
  // a model.
  Write("folder.skp/inner", "");
  // The library's load count beforehand, so the last check shows that no path made the reader load
  // the component.
  const int loads = Platform::Com::SketchUpReaderLibraryLoadCount();
  // A missing file, a directory and the empty path are each answered with the same message.
  for (const std::string& path : {Folder() + "missing.skp", Folder() + "folder.skp", std::string()}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(ImportFile(path, TextureFolder().c_str()), nullptr);
    EXPECT_EQ(ErrorLog(), "input File (.skp) couldn't be found");
  }
  EXPECT_EQ(Platform::Com::SketchUpReaderLibraryLoadCount(), loads);
}

// An "error_log.txt" that another user planted in a sticky folder as a link to root's file is not
// followed (the log is let go); the import still answers null.
TEST_F(SketchUpReaderErrors, APlantedLogLinkInASharedFolderIsNotFollowed) {
  // A file owned by root, standing for what the link would overwrite.
  const std::string secret = Write("secret/root.conf", "root's own settings");
  // error_log.txt in the scratch folder becomes a link to that file. The link is then given to the
  // second user, and the folder is made sticky and writable by everyone.
  ASSERT_EQ(::symlink(secret.c_str(), (Folder() + "error_log.txt").c_str()), 0);
  ASSERT_EQ(::lchown((Folder() + "error_log.txt").c_str(), kSecondUser, kSecondUser), 0);
  ASSERT_EQ(::chmod(Folder().c_str(), 01777), 0);
  // The import still fails on the missing model; the log itself is given up instead of being
  // written through the link.
  EXPECT_EQ(ImportFile(Folder() + "missing.skp", TextureFolder().c_str()), nullptr);
  // The link's target is untouched.
  EXPECT_EQ(Read("secret/root.conf"), "root's own settings");

  // A link of the folder's owner is followed, as the kernel's rule has it.
  ASSERT_EQ(::lchown((Folder() + "error_log.txt").c_str(), 0, 0), 0);
  EXPECT_EQ(ImportFile(Folder() + "missing.skp", TextureFolder().c_str()), nullptr);
  // Now the target holds the log line, so the earlier refusal came from who owns the link, not
  // from links being refused as such.
  EXPECT_EQ(Read("secret/root.conf"), "input File (.skp) couldn't be found");
}

TEST_F(SketchUpReaderErrors, AMissingComponentIsLoggedAndTriedAgainOnTheNextRead) {
  // A fresh process starts with the component not loaded, so the load counts below start from
  // zero.
  InFreshProcess([this] {
    const std::string model = Write("model.skp", kTriangle);
    // Points the loader at a library path that does not exist.
    Platform::Com::SetSketchUpReaderLibraryForTesting(Folder() + "nowhere/libSketchUpReader.so");
    EXPECT_EQ(ImportFile(model, nullptr), nullptr);
    EXPECT_EQ(ErrorLog(), "Could not load SketchUp Reader, can't find dll");
    // The failure is not remembered: the second read tries to load again, which makes 2 loads.
    EXPECT_EQ(ImportFile(model, nullptr), nullptr);
    EXPECT_EQ(Platform::Com::SketchUpReaderLibraryLoadCount(), 2);
    // The empty path goes back to the built component, which loads on the third attempt.
    Platform::Com::SetSketchUpReaderLibraryForTesting("");
    EXPECT_NE(ImportFile(model, nullptr), nullptr) << ErrorLog();
    EXPECT_EQ(Platform::Com::SketchUpReaderLibraryLoadCount(), 3);
  });
}

TEST_F(SketchUpReaderErrors, ALibraryWithoutTheEntryPointIsLoggedAndTriedAgainOnTheNextRead) {
  InFreshProcess([this] {
    const std::string model = Write("model.skp", kTriangle);
    // A library that loads but lacks the reader's entry point.
    Platform::Com::SetSketchUpReaderLibraryForTesting("libm.so.6");
    EXPECT_EQ(ImportFile(model, nullptr), nullptr);
    EXPECT_EQ(ErrorLog(), "Could not find the SKP Application!");
    Platform::Com::SetSketchUpReaderLibraryForTesting("");
    EXPECT_NE(ImportFile(model, nullptr), nullptr) << ErrorLog();
    // Two loads: the library without the entry point, then the component.
    EXPECT_EQ(Platform::Com::SketchUpReaderLibraryLoadCount(), 2);
  });
}

TEST_F(SketchUpReaderErrors, ASecondReadUsesTheLoadedComponent) {
  const std::string model = Write("model.skp", kTriangle);
  CTavrinDocument* first = ImportFile(model, nullptr);
  ASSERT_NE(first, nullptr) << ErrorLog();
  // The load count after the first successful read.
  const int loads = Platform::Com::SketchUpReaderLibraryLoadCount();
  CTavrinDocument* second = ImportFile(model, nullptr);
  ASSERT_NE(second, nullptr) << ErrorLog();
  // Each read makes a document of its own.
  EXPECT_NE(second, first);
  // The second read loads nothing.
  EXPECT_EQ(Platform::Com::SketchUpReaderLibraryLoadCount(), loads);
  EXPECT_EQ(ObjectsOf(second).size(), 1u);
  // A successful read writes no log at all.
  EXPECT_FALSE(Exists("error_log.txt"));
}

// --- failed component calls --------------------------------------------------------------------

struct CallErrorCase {
  const char* name;
  const char* description;
  // The fields name the test, give the model description and say what the one log line must start
  // with and contain.
  const char* logStart;  // the log's one line begins so
  const char* logPart;   // and holds this (the component's own text)
};

// A description's test section can ask the component to fail a named call, or to refuse an
// interface. A failure can be pinned to a call number with "at" (the first call otherwise) and to
// an HRESULT (0x80004005 otherwise). Each case gives the log line that results. Where two faces
// are read and the failure is asked for at call 2, the first face has already been read and the
// answer is still null.
const CallErrorCase kCallErrorCases[] = {
    {"MalformedDescription", R"({"entities": {"faces": [)",
     "SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: ", "not a model description"},
    {"UnknownMaterialName",
     R"({"entities": {"faces": [{"front": "Nope", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: ", "Nope"},
    {"PointsFailMidWalk",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetPoints", "at": 2}]}, "entities": {"faces": [
       {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
       {"points": [[0,0,1], [1,0,1], [0,1,1]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetPoints failed with HRESULT 0x80004005", "at call 2"},
    {"NormalsFail",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetNormals", "hresult": "0x80070057"}]}, "entities": {"faces": [
       {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetNormals failed with HRESULT 0x80070057", "as the description's test section asks"},
    {"FrontCoordinatesFail",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetFrontUVQs"}]}, "entities": {"faces": [
       {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetFrontUVQs failed with HRESULT 0x80004005", "at call 1"},
    {"BackCoordinatesFail",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetBackUVQs"}]},
       "materials": [{"name": "Plain", "color": [1, 2, 3]}],
       "entities": {"faces": [{"back": "Plain", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetBackUVQs failed with HRESULT 0x80004005", "at call 1"},
    {"CornerCountFails",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetCornerCount"}]}, "entities": {"faces": [
       {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetCornerCount failed with HRESULT 0x80004005", "at call 1"},
    {"PolygonsFail",
     R"({"test": {"fail": [{"call": "SketchUpMesh::GetPolygons", "at": 2}]}, "entities": {"faces": [
       {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
       {"points": [[0,0,1], [1,0,1], [0,1,1]], "polygons": [[1,2,3]]}]}})",
     "SketchUpMesh::GetPolygons failed with HRESULT 0x80004005", "at call 2"},
    {"GroupTransformFails",
     R"({"test": {"fail": [{"call": "SketchUpGroup::GetTransform", "hresult": "0x80070057"}]},
       "entities": {"groups": [{"name": "G"}]}})",
     "SketchUpGroup::GetTransform failed with HRESULT 0x80070057", ""},
    {"TopLevelEntitiesRefused",
     R"({"test": {"refuse": [{"interface": "SketchUpEntities"}]}})",
     "SketchUpEntities::GetFaces failed with HRESULT 0x80004003", ""},
    {"TextureWriterRefused",
     R"({"test": {"refuse": [{"interface": "SketchUpTextureWriterEx"}]}})",
     "SketchUpTextureWriterEx::QueryInterface failed with HRESULT 0x80004003", ""},
    {"IdentityQueryRefusedWhenTheSideIsChosen",
     R"({"test": {"refuse": [{"interface": "IUnknown"}]},
       "materials": [{"name": "Plain", "color": [1, 2, 3]},
                     {"name": "Tex", "texture": {"name": "t.png", "image": "image.png"}}],
       "entities": {"faces": [{"front": "Plain", "back": "Tex",
                               "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "IUnknown::QueryInterface failed with HRESULT 0x80004002", ""},
    {"WritingTheTexturesFails",
     R"({"test": {"fail": [{"call": "SketchUpTextureWriter::WriteAllTextures", "hresult": "0x80070005"}]}})",
     "SketchUpTextureWriter::WriteAllTextures failed with HRESULT 0x80070005", ""},
    {"TextureFileNameFails",
     R"({"test": {"fail": [{"call": "SketchUpTextureWriter::GetTextureFileName"}]},
       "materials": [{"name": "Tex", "texture": {"name": "t.png", "image": "image.png"}}],
       "entities": {"faces": [{"front": "Tex", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     "SketchUpTextureWriter::GetTextureFileName failed with HRESULT 0x80004005", ""},
};

class ComponentCallFailure : public SketchUpImportTest, public ::testing::WithParamInterface<CallErrorCase> {};

TEST_P(ComponentCallFailure, IsLoggedAsOneLineAndAnswersNull) {
  const CallErrorCase& c = GetParam();
  // The image that the textured materials in the descriptions name.
  WriteImage("image.png");
  EXPECT_EQ(Import(c.description), nullptr);
  const std::string log = ErrorLog();
  EXPECT_THAT(log, StartsWith(c.logStart));
  EXPECT_THAT(log, HasSubstr(c.logPart));
  EXPECT_THAT(log, EndsWith("\n"));
  // Exactly one newline, the trailing one, so the component's text never splits the log into
  // lines.
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, ComponentCallFailure, ::testing::ValuesIn(kCallErrorCases),
                         Testing::CaseName{});

// The component quotes names with their control characters escaped: a NUL in a name would end the
// line at the NUL on its way into the log.
TEST_F(SketchUpReaderErrors, ANameHoldingANulReachesTheLogWhole) {
  WriteImage("image.png");
  EXPECT_EQ(Import(R"({"materials": [{"name": "T", "texture": {"name": "a\u0000b.png", "image": "image.png"}}]})"),
            nullptr);
  // The expected line names the model file, the field path and the escaped name, all on one line.
  EXPECT_EQ(ErrorLog(), "SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: " + Folder() +
                            "model.skp: materials[0].texture.name: \"a\\u0000b.png\" names no file once its folder is "
                            "stripped\n");
}

// The example of docs/model-description.md, run as it stands there: its test section in a model of
// two faces fails the import with the line the page shows.
TEST_F(SketchUpReaderErrors, TheDocumentedFailureOnDemandFailsTheImportAsDocumented) {
  // The page is read from the source tree named by TAVRIN_SOURCE_DIR.
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "TAVRIN_SOURCE_DIR names the source folder";
  std::ifstream page(std::string(source) + "/docs/model-description.md");
  ASSERT_TRUE(page) << "docs/model-description.md cannot be read";
  // The whole page as one string.
  const std::string text((std::istreambuf_iterator<char>(page)), std::istreambuf_iterator<char>());
  // The first block of each kind after the section's heading.
  const auto block = [&text](std::size_t from, const std::string& fence) {
    const std::size_t start = text.find(fence, from);
    // A missing fence or an unclosed block gives an empty body, which the checks below reject.
    if (start == std::string::npos) return std::pair<std::string, std::size_t>{};
    const std::size_t body = start + fence.size();
    const std::size_t end = text.find("\n```", body);
    if (end == std::string::npos) return std::pair<std::string, std::size_t>{};
    return std::pair{text.substr(body, end + 1 - body), end + 4};
  };
  const std::size_t section = text.find("## Failures on demand");
  ASSERT_NE(section, std::string::npos);
  // The JSON block after the heading holds the test section as a bare member, without braces of
  // its own.
  const auto [testSection, afterSection] = block(section, "```json\n");
  // The next plain block after it holds the log line. Its body keeps the trailing newline that the
  // log's line ends with.
  const auto [logLine, afterLog] = block(afterSection, "```\n");
  ASSERT_FALSE(testSection.empty());
  ASSERT_FALSE(logLine.empty());

  // The section is spliced in before the entities as one member of the description, so it must be
  // a complete key and value.
  EXPECT_EQ(Import("{" + testSection + R"(, "entities": {"faces": [
                     {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
                     {"points": [[0,0,1], [1,0,1], [0,1,1]], "polygons": [[1,2,3]]}]}})"),
            nullptr);
  EXPECT_EQ(ErrorLog(), logLine);
}

// The mesh request follows the texture: a failing request of the other kind is never made.
// A model whose expansion outgrows the memory at hand: the import fails like any other, with a line
// in error_log.txt, before the walk begins, instead of aborting the program or running out part way.
// The address space of a child process is held a little above what it uses already; the instances of
// one small definition would make the import allocate far more than the component's description does.
TEST_F(SketchUpReaderErrors, AModelThatNeedsMoreMemoryThanIsAtHandIsLoggedAndAnswersNull) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#else
  // Definitions D0 to D5 each hold 8 instances of the next, D6 holds one triangle, and the top
  // level holds one D0. Expanding every instance yields 8^6 = 262144 triangles from a file of a
  // few kilobytes.
  std::string chain = R"({"materials": [{"name": "Red", "color": [255, 0, 0]}], "definitions": [)";
  for (int level = 0; level < 6; ++level) {
    chain += R"({"name": "D)" + std::to_string(level) + R"(", "entities": {"instances": [)";
    for (int i = 0; i < 8; ++i) {
      chain += (i > 0 ? "," : "") + std::string(R"({"definition": "D)") + std::to_string(level + 1) + "\"}";
    }
    chain += "]}},";
  }
  chain += R"({"name": "D6", "entities": {"faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]],)"
           R"( "polygons": [[1,2,3]]}]}}], "entities": {"instances": [{"definition": "D0"}]}})";
  const std::string model = Write("model.skp", chain);
  InFreshProcess([&] {
    // The first field of /proc/self/statm is the process's total size in pages.
    std::ifstream statm("/proc/self/statm");
    unsigned long pages = 0;
    ASSERT_TRUE(statm >> pages);
    // The room is the current size in bytes plus 96 MiB (96 shifted left by 20). For example,
    // 50000 pages of 4096 bytes give about 205 MB, plus 96 MiB.
    const rlim_t room = static_cast<rlim_t>(pages) * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (rlim_t{96} << 20);
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_AS, &limit), 0);
    // The old soft limit, to be put back before any check runs.
    const rlim_t before = limit.rlim_cur;
    // Only the soft limit is lowered, and a process may raise its soft limit again up to the hard
    // one, so it can be restored below.
    limit.rlim_cur = room;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    const CTavrinDocument* document = ImportFile(model, TextureFolder().c_str());
    // The partly built document stays in the registry; the checks need room again.
    limit.rlim_cur = before;
    ASSERT_EQ(::setrlimit(RLIMIT_AS, &limit), 0);
    EXPECT_EQ(document, nullptr);
    // The line names the model and begins the estimate of the memory that the expansion needs.
    EXPECT_THAT(ErrorLog(), StartsWith("SketchUpApplication::OpenDocument failed with HRESULT 0x80004005: " +
                                                  model + ": with every instance expanded the model needs about "));
  });
#endif
}

TEST_F(SketchUpReaderErrors, EachFaceUsesTheMeshRequestOfItsTexture) {
  WriteImage("image.png");
  // Both calls that take a UV helper fail, so any untextured face read that way would fail the
  // import. Three objects come out: the plain top-level face, the unpainted one, and the group's
  // face.
  const char* const untextured = R"({
    "test": {"fail": [{"call": "SketchUpFace::GetUVHelper"}, {"call": "SketchUpFace::GetMeshWithUVHelper"}]},
    "materials": [{"name": "Plain", "color": [1, 2, 3]}],
    "entities": {"faces": [{"front": "Plain", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
                           {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
                 "groups": [{"material": "Plain", "entities": {"faces": [
                   {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}]}})";
  // Plain GetMesh fails here instead, so textured faces must take the other request. The
  // back-textured face and the group's face, which takes Tex, give two objects.
  const char* const textured = R"({
    "test": {"fail": [{"call": "SketchUpFace::GetMesh"}]},
    "materials": [{"name": "Tex", "texture": {"name": "t.png", "image": "image.png"}}],
    "entities": {"faces": [{"back": "Tex", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
                 "groups": [{"material": "Tex", "entities": {"faces": [
                   {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}]}})";
  for (const char* description : {untextured, textured}) {
    CTavrinDocument* document = Import(description);
    ASSERT_NE(document, nullptr) << ErrorLog();
    // 3 objects for the untextured model and 2 for the textured one.
    EXPECT_EQ(ObjectsOf(document).size(), 3u - (description == textured ? 1u : 0u));
  }
}

// --- every truncated prefix of a small description ---------------------------------------------

TEST_F(SketchUpReaderErrors, EveryTruncatedPrefixOfADescriptionFailsCleanly) {
  WriteImage("image.png");
  // One description that touches a material with colour, opacity and texture, a definition with a
  // negative corner, a group with a transform holding an instance, and a page with a camera.
  const std::string description = R"({"materials":[{"name":"T","color":[9,8,7],"opacity":0.5,)"
                                   R"("texture":{"name":"a/t.tga","image":"image.png"}}],)"
                                   R"("definitions":[{"name":"D","entities":{"faces":[{"front":"T",)"
                                   R"("points":[[0,0,0],[1,0,0],[1,1,0],[0,1,0]],"polygons":[[1,-2,3,4]]}]}}],)"
                                   R"("entities":{"groups":[{"name":"G","material":"T","transform":{"scale":2},)"
                                   R"("entities":{"instances":[{"definition":"D"}]}}]},)"
                                   R"("pages":[{"name":"P","camera":{"position":[1,2,3]}}]})";
  // The whole description imports, so each failure below comes from the cut alone.
  CTavrinDocument* whole = Import(description);
  ASSERT_NE(whole, nullptr) << ErrorLog();
  // Every length from 0, the empty text, up to one byte short of the whole.
  for (size_t length = 0; length < description.size(); ++length) {
    SCOPED_TRACE(description.substr(0, length));
    ASSERT_EQ(Import(description.substr(0, length)), nullptr);
    const std::string log = ErrorLog();
    // Each cut is refused when the component opens it, with an HRESULT whose top bit marks
    // failure.
    ASSERT_THAT(log, StartsWith("SketchUpApplication::OpenDocument failed with HRESULT 0x8"));
    ASSERT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
  }
}

}  // namespace
}  // namespace Tavrin::Testing
