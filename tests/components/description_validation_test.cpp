// Opening a description validates all of it: every refused description answers a failing HRESULT
// and says where and why; no prefix of a valid one crashes the component.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "tests/components/component_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/large_models.h"

namespace Tavrin::Testing {
namespace {

using namespace Tavrin::Platform::Com;

// A face of three points; `polygon` is its one polygon.
std::string Face(const std::string& polygon = "[1,2,3]", const std::string& more = "") {
  // The face always has the same three points, so corners 1 to 3 and -1 to -3 are in range. more
  // is appended inside the face object after the polygons, so it must begin with a comma, as in
  // the UnknownMaterial case.
  return R"({"points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [)" + polygon + "]" + more + "}";
}

// Definitions D0 to D<levels>, each holding `width` instances of the next; the last holds a face.
std::string Chain(int levels, int width) {
  // The top level holds one instance of D0, so with every instance expanded the face appears
  // width^levels times. Chain(2, 2) gives D0 with two D1, each with two D2: four faces in all.
  std::string text = R"({"definitions": [)";
  for (int level = 0; level < levels; ++level) {
    text += R"({"name": "D)" + std::to_string(level) + R"(", "entities": {"instances": [)";
    // The first instance gets no leading comma; the others are separated by one.
    for (int i = 0; i < width; ++i) text += (i > 0 ? "," : "") + std::string(R"({"definition": "D)") + std::to_string(level + 1) + "\"}";
    text += "]}},";
  }
  // Each earlier level ended with a comma, so this last definition, the only one with a face,
  // completes the array as valid JSON.
  text += R"({"name": "D)" + std::to_string(levels) + R"(", "entities": {"faces": [)" + Face() + "]}}],";
  text += R"("entities": {"instances": [{"definition": "D0"}]}})";
  return text;
}

// Repeat("[0]", 2) gives "[0][0]", the path form the JsonTooDeep message uses.
std::string Repeat(const std::string& text, int times) {
  std::string repeated;
  for (int i = 0; i < times; ++i) repeated += text;
  return repeated;
}

// Each case writes description as model.skp and expects exactly error. error may hold the
// placeholder <folder>, which the test replaces with the scratch folder's path.
struct RefusedCase {
  const char* name;
  std::string description;
  std::string error;
};

class RefusedDescription : public ::testing::TestWithParam<RefusedCase> {};

// brick.png and other/brick.png exist in every case. A texture case therefore fails for the reason
// it names, not because its image is absent, and TwoImagesUnderOneName finds two real files
// sharing the name brick.png.
TEST_P(RefusedDescription, FailsWithAClearMessage) {
  ScratchFolder folder;
  folder.Write("brick.png", OnePixelPng());
  folder.Write("other/brick.png", OnePixelPng());
  const OpenResult opened = OpenDescription(folder, GetParam().description);
  // A refused open must answer E_FAIL together with no document at all.
  EXPECT_EQ(opened.status, E_FAIL);
  EXPECT_FALSE(opened.document);
  std::string expected = GetParam().error;
  // Only the first <folder> is replaced, 8 being that placeholder's length. MissingImage and
  // ImageThatIsAFolder then expect the image's full path.
  if (const std::size_t at = expected.find("<folder>"); at != std::string::npos) expected.replace(at, 8, folder.Path());
  EXPECT_EQ(opened.error, expected);
}

const std::string kTextured = R"("texture": {"name": "brick.tga", "image": "brick.png"})";

// Messages beginning "not a model description:" come from reading the text and give a line and
// column or a path. The rest name the path of the offending value, such as
// entities.faces[0].points. Corners count 1 to n from the front or -1 to -n from the back, and a
// refused corner is quoted as written. 4294967297 is 2^32 + 1, which narrowed to 32 bits would
// read as the valid 1. 2147483648 is one past the largest 32-bit integer, -2147483648 the least.
// Fractions print with six decimals and -0.0 as 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedDescription,
    ::testing::Values(
        RefusedCase{"SyntaxError", R"({"materials": [}")",
                    "not a model description: line 1, column 16: syntax error while parsing value - unexpected '}'; "
                    "expected '[', '{', or a literal"},
        RefusedCase{"BinaryFile", std::string("\x03\x00\x00\x00\xff\xfe", 6),
                    "not a model description: line 1, column 1: syntax error while parsing value - invalid literal; "
                    "last read: '<U+0003>'"},
        RefusedCase{"TrailingText", R"({} x)",
                    "not a model description: line 1, column 4: syntax error while parsing value - invalid literal; "
                    "last read: '{} x'; expected end of input"},
        RefusedCase{"NotAnObject", "[]", "expected an object, found an array"},
        RefusedCase{"UnknownKey", R"({"material": []})",
                    "unknown key \"material\" (known: materials, definitions, entities, camera, pages, test)"},
        RefusedCase{"DuplicateKey", R"({"pages": [], "pages": []})",
                    "not a model description: the key \"pages\" appears twice"},
        RefusedCase{"WrongType", R"({"entities": {"faces": [{"points": "none"}]}})",
                    "entities.faces[0].points: expected an array of arrays of 3 numbers"},
        RefusedCase{"TextInAPoint", R"({"entities": {"faces": [{"points": [[0,0,0],[1,0,"x"],[0,1,0]]}]}})",
                    "entities.faces[0].points: expected an array of arrays of 3 numbers"},
        RefusedCase{"NumberAmongPoints", R"({"entities": {"faces": [{"points": [[0,0,0],5,[0,1,0]]}]}})",
                    "entities.faces[0].points: expected an array of arrays of 3 numbers"},
        RefusedCase{"PointsNestedTooFar", R"({"entities": {"faces": [{"points": [[0,0,0],[[1],0,0],[0,1,0]]}]}})",
                    "entities.faces[0].points: expected an array of arrays of 3 numbers"},
        RefusedCase{"FaceThatIsNotAnObject", R"({"entities": {"faces": [)" + Face() + R"(, [1,2,3]]}})",
                    "entities.faces[1]: expected an object, found an array"},
        RefusedCase{"FacesThatAreNotAnArray", R"({"entities": {"faces": "none"}})",
                    "entities.faces: expected an array, found a string"},
        RefusedCase{"MissingPolygons", R"({"entities": {"faces": [{"points": [[0,0,0],[1,0,0],[0,1,0]]}]}})",
                    "entities.faces[0]: the key \"polygons\" is missing"},
        RefusedCase{"UnknownMaterial", R"({"entities": {"faces": [)" + Face("[1,2,3]", R"(, "front": "Brik")") + "]}}",
                    "entities.faces[0].front: unknown material \"Brik\""},
        // Names are quoted with their control characters escaped, so that a NUL or a line break
        // cannot cut the message; other text, non-ASCII and backslashes included, stays as it is.
        RefusedCase{"UnknownMaterialWithControlCharacters",
                    R"({"entities": {"faces": [)" +
                        Face("[1,2,3]", R"(, "front": "R\u00f6t\n\t\u0085\u007f\u0000 C:\\x")") + "]}}",
                    "entities.faces[0].front: unknown material "
                    "\"R\xc3\xb6t\\u000a\\u0009\\u0085\\u007f\\u0000 C:\\x\""},
        // A backslash that would read as such an escape is escaped itself.
        RefusedCase{"UnknownMaterialWithTextThatReadsAsAnEscape",
                    R"({"entities": {"faces": [)" + Face("[1,2,3]", R"(, "front": "\\u0000\\u00")") + "]}}",
                    "entities.faces[0].front: unknown material \"\\u005cu0000\\u00\""},
        RefusedCase{"DuplicateKeyHoldingANul", R"({"materials": [{"name": "A", "x\u0000y": 1, "x\u0000y": 2}]})",
                    "not a model description: materials[0]: the key \"x\\u0000y\" appears twice"},
        RefusedCase{"DuplicateKeyBelowAKeyHoldingANul", R"({"materials": [{"x\u0000y": {"k": 1, "k": 2}}]})",
                    "not a model description: materials[0].x\\u0000y: the key \"k\" appears twice"},
        RefusedCase{"UnknownDefinition", R"({"entities": {"instances": [{"definition": "Door"}]}})",
                    "entities.instances[0].definition: unknown definition \"Door\""},
        RefusedCase{"CornerBeyondThePoints", R"({"entities": {"faces": [)" + Face("[1,2,4]") + "]}}",
                    "entities.faces[0].polygons[0][2]: corner 4 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"CornerBeyondThePointsAmongPolygonsOfOneSize", R"({"entities": {"faces": [)" + Face("[1,2,3],[3,2,4]") + "]}}",
                    "entities.faces[0].polygons[1][2]: corner 4 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"CornerBeyondThePointsAmongPolygonsOfManySizes",
                    R"({"entities": {"faces": [)" + Face("[1,2,3],[3,2,1,2],[1,5,2]") + "]}}",
                    "entities.faces[0].polygons[2][1]: corner 5 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"NegativeCornerBeyondThePoints", R"({"entities": {"faces": [)" + Face("[1,-4,3]") + "]}}",
                    "entities.faces[0].polygons[0][1]: corner -4 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"CornerZero", R"({"entities": {"faces": [)" + Face("[0,1,2]") + "]}}",
                    "entities.faces[0].polygons[0][0]: corner 0 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"FractionalCorner", R"({"entities": {"faces": [)" + Face("[1,2,2.5]") + "]}}",
                    "entities.faces[0].polygons[0][2]: corner 2.500000 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"HugeCorner", R"({"entities": {"faces": [)" + Face("[1,2,4294967297]") + "]}}",
                    "entities.faces[0].polygons[0][2]: corner 4294967297 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"CornerJustBeyondTheIntegers", R"({"entities": {"faces": [)" + Face("[1,2147483648,3]") + "]}}",
                    "entities.faces[0].polygons[0][1]: corner 2147483648 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"CornerAtTheLeastInteger", R"({"entities": {"faces": [)" + Face("[1,-2147483648,3]") + "]}}",
                    "entities.faces[0].polygons[0][1]: corner -2147483648 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"NegativeCornerZero", R"({"entities": {"faces": [)" + Face("[1,2,-0.0]") + "]}}",
                    "entities.faces[0].polygons[0][2]: corner 0 is not a point of the face (1 to 3, or -1 to -3)"},
        // The first bad corner in the text is named, whichever way the others are wrong.
        RefusedCase{"WholeCornerBeyondThePointsBeforeAFractionalOne",
                    R"({"entities": {"faces": [)" + Face("[1,2,3],[1,7,2],[1,2.5,3]") + "]}}",
                    "entities.faces[0].polygons[1][1]: corner 7 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"FractionalCornerBeforeAWholeOneBeyondThePoints",
                    R"({"entities": {"faces": [)" + Face("[1,2,3],[1,0.5,2],[1,7,3]") + "]}}",
                    "entities.faces[0].polygons[1][1]: corner 0.500000 is not a point of the face (1 to 3, or -1 to -3)"},
        RefusedCase{"PolygonOfTwoCorners", R"({"entities": {"faces": [)" + Face("[1,2]") + "]}}",
                    "entities.faces[0].polygons[0]: expected at least 3 numbers"},
        RefusedCase{"NormalsOfAnotherCount",
                    R"({"entities": {"faces": [)" + Face("[1,2,3]", R"(, "normals": [[0,0,1]])") + "]}}",
                    "entities.faces[0].normals: expected one normal per point"},
        RefusedCase{"NumberOutOfRange", R"({"entities": {"faces": [{"points": [[0,0,0],[1,0,1e400]]}]}})",
                    "not a model description: entities.faces[0].points[1][2]: number overflow parsing '1e400'"},
        RefusedCase{"ShortMatrix", R"({"entities": {"groups": [{"transform": [1,0,0,0]}]}})",
                    "entities.groups[0].transform: expected an array of 16 numbers"},
        RefusedCase{"RotationWithoutAxis",
                    R"({"entities": {"groups": [{"transform": {"rotation": {"axis": [0,0,0], "angle": 5}}}]}})",
                    "entities.groups[0].transform.rotation.axis: the axis needs a length"},
        RefusedCase{"DuplicateMaterialNames", R"({"materials": [{"name": "A"}, {"name": "A"}]})",
                    "materials[1].name: a second material named \"A\" (names must be unique, the empty one too)"},
        RefusedCase{"TwoEmptyMaterialNames", R"({"materials": [{"name": ""}, {"name": ""}]})",
                    "materials[1].name: a second material named \"\" (names must be unique, the empty one too)"},
        RefusedCase{"DuplicateDefinitionNames", R"({"definitions": [{"name": "D"}, {"name": "D"}]})",
                    "definitions[1].name: a second definition named \"D\""},
        RefusedCase{"EmptyTextureName", R"({"materials": [{"name": "A", "texture": {"name": "", "image": "brick.png"}}]})",
                    "materials[0].texture.name: \"\" names no file once its folder is stripped"},
        RefusedCase{"TextureNameOfAFolder",
                    R"({"materials": [{"name": "A", "texture": {"name": "tex/", "image": "brick.png"}}]})",
                    "materials[0].texture.name: \"tex/\" names no file once its folder is stripped"},
        RefusedCase{"TextureNameDot",
                    R"({"materials": [{"name": "A", "texture": {"name": "tex\\.", "image": "brick.png"}}]})",
                    "materials[0].texture.name: \"tex\\.\" names no file once its folder is stripped"},
        RefusedCase{"TextureNameDotDot",
                    R"({"materials": [{"name": "A", "texture": {"name": "a/..", "image": "brick.png"}}]})",
                    "materials[0].texture.name: \"a/..\" names no file once its folder is stripped"},
        RefusedCase{"TextureNameHoldingANul",
                    R"({"materials": [{"name": "A", "texture": {"name": "a\u0000b.png", "image": "brick.png"}}]})",
                    "materials[0].texture.name: \"a\\u0000b.png\" names no file once its folder is stripped"},
        RefusedCase{"MissingImage",
                    R"({"materials": [{"name": "A", "texture": {"name": "a.png", "image": "missing.png"}}]})",
                    "materials[0].texture.image: the image file \"<folder>missing.png\" cannot be read"},
        RefusedCase{"ImageThatIsAFolder",
                    R"({"materials": [{"name": "A", "texture": {"name": "a.png", "image": "other"}}]})",
                    "materials[0].texture.image: the image file \"<folder>other\" cannot be read"},
        RefusedCase{"TwoImagesUnderOneName",
                    R"({"materials": [{"name": "A", "texture": {"name": "a/brick.tga", "image": "brick.png"}},)"
                    R"({"name": "B", "texture": {"name": "b/brick.png", "image": "other/brick.png"}}]})",
                    "materials[1].texture.image: another image is written under the same file name \"brick.png\" "
                    "for materials[0]"},
        RefusedCase{"OpacityAboveOne", R"({"materials": [{"name": "A", "opacity": 1.5}]})",
                    "materials[0].opacity: expected a number from 0 to 1"},
        RefusedCase{"OpacityBelowZero", R"({"materials": [{"name": "A", "opacity": -0.1}]})",
                    "materials[0].opacity: expected a number from 0 to 1"},
        RefusedCase{"ColourOutOfRange", R"({"materials": [{"name": "A", "color": [0, 256, 0]}]})",
                    "materials[0].color[1]: expected a whole number from 0 to 255"},
        RefusedCase{"DefinitionContainingItself",
                    R"({"definitions": [{"name": "A", "entities": {"groups": [{"entities": {"instances": )"
                    R"([{"definition": "A"}]}}]}}]})",
                    "a definition contains itself: \"A\" -> \"A\""},
        RefusedCase{"DefinitionsContainingEachOther",
                    R"({"definitions": [{"name": "A", "entities": {"instances": [{"definition": "B"}]}},)"
                    R"({"name": "B", "entities": {"instances": [{"definition": "A"}]}}]})",
                    "a definition contains itself: \"A\" -> \"B\" -> \"A\""},
        RefusedCase{"NestingTooDeep", Chain(64, 1), "groups and instances nest more than 64 levels deep"},
        RefusedCase{"JsonTooDeep", std::string(300, '['),
                    "not a model description: " + Repeat("[0]", 256) + ": values nest more than 256 levels deep"},
        RefusedCase{"CameraWithoutFieldOfView", R"({"camera": {"fov": 0}})",
                    "camera.fov: expected a field of view above 0 and below 180 degrees"},
        RefusedCase{"CameraLookingAtItself", R"({"pages": [{"name": "P", "camera": {"position": [0,0,0]}}]})",
                    "pages[0].camera: the position and the target are the same point"},
        RefusedCase{"UnknownTestCall", R"({"test": {"fail": [{"call": "SketchUpMesh::GetVertices"}]}})",
                    "test.fail[0].call: unknown call \"SketchUpMesh::GetVertices\" (write \"Interface::Operation\")"},
        RefusedCase{"UnknownTestInterface", R"({"test": {"refuse": [{"interface": "SketchUpMeshes"}]}})",
                    "test.refuse[0].interface: unknown interface \"SketchUpMeshes\""},
        RefusedCase{"SucceedingTestStatus",
                    R"({"test": {"fail": [{"call": "SketchUpMesh::GetPoint", "hresult": "0x00000001"}]}})",
                    "test.fail[0].hresult: expected a failing HRESULT (0x80000000 and above)"}),
    Testing::CaseName{});

// However few its lines, a model that would need more memory to convert than the converter may take
// here is refused at once with both figures; one that fits opens whatever its count. Forty levels of
// two instances each hold 2^40 triangles.
TEST(ExpandedDescription, IsBoundedByTheMemoryItsConversionNeeds) {
  ScratchFolder folder;
  // Chain(40, 2) is 41 short definitions, yet expanded it holds 2^40, about 1.1 trillion, copies
  // of its one face. The regex fixes the wording but accepts any figures: the need in TB with one
  // decimal, the limit in MB, GB or TB.
  const OpenResult huge = OpenDescription(folder, Chain(40, 2));
  EXPECT_EQ(huge.status, E_FAIL);
  EXPECT_THAT(huge.error, ::testing::MatchesRegex("with every instance expanded the model needs about [0-9]+\\.[0-9] TB; "
                                                  "the converter may use [0-9.]+ [MGT]B here"));

  // 4.8 million faces, groups, instances, points and corners, 1.2 million triangles.
  const OpenResult fits = OpenDescription(folder, InstancedStripModel(600));
  // Streaming fits.error makes a refusal of the model that should fit show its reason.
  EXPECT_EQ(fits.status, S_OK) << fits.error;
}

TEST(RefusedDescriptionFile, AMissingFileOrAFolderCannotBeOpened) {
  ScratchFolder folder;
  // folder.Path() ends with '/', so the second path names the scratch folder itself. The absent
  // file and the folder must give the same message.
  for (const std::string& path : {folder.Path() + "missing.skp", folder.Path()}) {
    const OpenResult opened = OpenDescriptionFile(path);
    EXPECT_EQ(opened.status, E_FAIL);
    EXPECT_EQ(opened.error, "cannot be opened as a file");
  }
}

TEST(RefusedDescriptionFile, AnEmptyOrNullPathIsAnInvalidArgument) {
  // OpenDocument is called directly because OpenDescriptionFile takes a std::string, which cannot
  // express a null BSTR.
  ComPtr<SketchUpApplication> application = QueryRaw<SketchUpApplication>(ComponentApplication());
  ComPtr<SketchUpDocument> document;
  EXPECT_EQ(application->OpenDocument(nullptr, document.Receive()), E_INVALIDARG);
  BstrHolder empty(SysAllocString(u""));
  // An empty BSTR is refused like a null one, and document, null from the start, must stay null
  // after both calls.
  EXPECT_EQ(application->OpenDocument(empty.Get(), document.Receive()), E_INVALIDARG);
  EXPECT_FALSE(document);
}

// A small description that uses every part of the format; it ends with its closing brace, so no
// shorter prefix is valid.
constexpr std::string_view kEverything =
    R"({"materials": [{"name": "Brick", "color": [200, 80, 40], "opacity": 0.5, "use_opacity": true,)"
    R"( "texture": {"name": "tex/brick.tga", "image": "brick.png"}}, {"name": ""}],)"
    R"( "definitions": [{"name": "Window", "entities": {"faces": [{"points": [[0,0,0],[1,0,0],[1,1,0],[0,1,0]],)"
    R"( "polygons": [[1,2,-3,4]], "normals": [[0,0,1],[0,0,1],[0,0,1],[0,0,1]], "front_uvq": [[0,0],[1,0],[1,1],[0,1]],)"
    R"( "back_uvq": [[0,0,1],[1,0,1],[1,1,1],[0,1,1]], "front": "Brick", "back": ""}]}}],)"
    R"( "entities": {"groups": [{"name": "G", "hidden": false, "material": "Brick", "transform": {"scale": [1,2,3],)"
    R"( "rotation": {"axis": [0,0,1], "angle": 45}, "translation": [1,2,3]}, "entities": {"instances":)"
    R"( [{"name": "W", "definition": "Window", "transform": [1,0,0,0,0,1,0,0,0,0,1,0,5,5,5,1]}]}}]},)"
    R"( "camera": {"position": [1,-9,3], "target": [0,0,0], "up": [0,0,1], "fov": 35},)"
    R"( "pages": [{"name": "P", "camera": {"position": [0,-5,0]}}],)"
    R"( "test": {"fail": [{"call": "SketchUpMesh::GetPoint", "hresult": "0x80004005", "at": 9}]}})";

// Unless the whole of kEverything opens, the prefix test below would show nothing, since every
// prefix could fail for one shared reason. brick.png backs its texture image.
TEST(TruncatedDescription, OpensWhole) {
  ScratchFolder folder;
  folder.Write("brick.png", OnePixelPng());
  EXPECT_TRUE(MustOpen(folder, kEverything));
}

TEST(TruncatedDescription, EveryShorterPrefixIsRefusedCleanly) {
  ScratchFolder folder;
  folder.Write("brick.png", OnePixelPng());
  // Lengths run from 0, an empty file, to one short of the whole, each written again over
  // model.skp in the same folder. Each prefix must give both E_FAIL and a non-empty message.
  // ASSERT stops at the first prefix that does not, naming its length.
  for (std::size_t length = 0; length < kEverything.size(); ++length) {
    const OpenResult opened = OpenDescription(folder, kEverything.substr(0, length));
    ASSERT_EQ(opened.status, E_FAIL) << "prefix of " << length << " characters";
    ASSERT_FALSE(opened.error.empty()) << "prefix of " << length << " characters";
  }
}

TEST(SampleModels, EverySampleOpens) {
  const char* source = std::getenv("TAVRIN_SOURCE_DIR");
  // ASSERT_NE ends the test before a null pointer reaches std::filesystem::path.
  ASSERT_NE(source, nullptr);
  int samples = 0;
  for (const auto& entry : std::filesystem::directory_iterator(std::filesystem::path(source) / "samples")) {
    // Only .skp files are opened and counted; other files in the samples folder are skipped.
    if (entry.path().extension() != ".skp") continue;
    ++samples;
    const OpenResult opened = OpenDescriptionFile(entry.path().string());
    EXPECT_EQ(opened.status, S_OK) << entry.path() << ": " << opened.error;
  }
  // Without this check, an empty or misplaced samples folder would pass with no model opened.
  EXPECT_GT(samples, 0);
}

}  // namespace
}  // namespace Tavrin::Testing
