/*
 * Tests that read OBJ text, and the MTL libraries beside it, and check what the resulting document
 * holds. The table-driven cases each write one file into the fresh folder that ObjFolder provides,
 * read it, and compare the DescribeObjects lines with the expected ones; every case also checks
 * DocumentIsConsistent. Separate fixtures cover several further behaviours: copying a position
 * that meets another normal, triangulating large faces, reading unreadable paths, choosing which
 * library to load, reading every truncated prefix of a file, and reading from memory through a
 * LibraryLookup into one reused document.
 */
#include "exchange/obj/obj_reader.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "tests/exchange/obj/obj_read_support.h"
#include "tests/support/case_name.h"
#include "tests/support/document_checks.h"

namespace Tavrin {
namespace {

using Testing::DescribeObjects;
using Testing::FirstObjectIndices;
using Testing::Objects;
using ::testing::ElementsAre;

// File positions 1 to 4 are (0,0,0), (1,0,0), (0,1,0) and (1,1,0). The cases append their faces to
// these lines, so the expected strings name these coordinates.
const std::string kFourPositions = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\n";

// One grammar or malformed-input case: the OBJ text and the DescribeObjects lines expected from
// reading it.
struct ObjCase {
  const char* name;
  std::string obj;
  std::vector<std::string> objects;  // DescribeObjects of the result
  bool attributes = false;           // describe normals and texture coordinates too

  // Lets gtest print only the case name when a case fails, rather than the bytes of the struct.
  friend void PrintTo(const ObjCase& c, std::ostream* os) { *os << c.name; }
};

// The fixture supplies the temporary folder and ReadObj, while WithParamInterface supplies
// GetParam, so each case runs in its own folder.
class ObjReading : public Testing::ObjFolder, public ::testing::WithParamInterface<ObjCase> {};

TEST_P(ObjReading, GivesTheseObjects) {
  const ObjCase& c = GetParam();
  // Each case is written as model.obj with no library beside it, so any usemtl line finds no
  // material.
  CTavrinDocument* document = ReadObj(c.obj);
  EXPECT_EQ(DescribeObjects(document, c.attributes), c.objects);
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
}

// Worked examples: "v 2 4 6 2" divides by w=2 to give 1 2 3, and "v 5" fills its missing values
// with zero to give 5 0 0. The quad "f 1 2 4 3" fans from its first corner into (1,2,4) and
// (1,4,3). With three positions, "-3" counts back to position 1.
const ObjCase kGrammar[] = {
    {"VertexWithWIsDividedAndWZeroCountsAsOne", "v 2 4 6 2\nv 1 2 3 0\nv 5\nf 1 2 3\n", {"-|-|-|-: 1 2 3, 1 2 3, 5 0 0"}},
    {"VertexTwoValues", "v 1 2\nv 0 0 0\nv 1 1 1\nf 1 2 3", {"-|-|-|-: 1 2 0, 0 0 0, 1 1 1"}},
    {"ContinuationJoinsTheFourthValue", "v 1 2 3 \\\n 4\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
     {"-|-|-|-: 0.25 0.5 0.75, 1 0 0, 0 1 0"}},
    {"ContinuedFaceLine", kFourPositions + "f 1 \\\n2 \\\r\n3\n", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"CrLfAndTheWritersTrailingSpace", "v 0 0 0\r\nv 1 0 0\r\nv 0 1 0\r\nvn 0 0 1\r\nf 1//1 2//1 3//1 \r\n",
     {"-|-|-|n: 0 0 0, 1 0 0, 0 1 0"}},
    {"LoneCarriageReturns", "v 0 0 0\rv 1 0 0\rv 0 1 0\rf 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"CommentsBlanksAndOtherKeywordsAreSkipped",
     "# v 9 9 9\n$ v 9 9 9\n\n \t \nV 9 9 9\nF 1 1 1\ns 1\nvp 1\nl 1 2\n  v 0 0 0\nv\t1 0 0\nv   0 1 0\nf 1 2 3",
     {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"QuadGivesTwoTriangles", kFourPositions + "f 1 2 4 3", {"-|-|-|-: 0 0 0, 1 0 0, 1 1 0; 0 0 0, 1 1 0, 0 1 0"}},
    {"GroupAndObjectNamesShareOneNode", kFourPositions + "g wall\nf 1 2 3\ng floor\nf 1 2 4\no wall\nf 2 4 3\ng\nf 1 2 3\n",
     {"wall|-|-|-: 0 0 0, 1 0 0, 0 1 0; 1 0 0, 1 1 0, 0 1 0", "floor|-|-|-: 0 0 0, 1 0 0, 1 1 0",
      "-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"GroupNameBlanksCollapse", kFourPositions + "g  My \t Group  \nf 1 2 3", {"My Group|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"BareGroupWithTrailingBlanks", kFourPositions + "g a\ng \t\nf 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"NegativeNumbersCountBack",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvt 1 0\nvt 0 1\nvn 0 0 1\nf -3/-3/-1 -2/-2/-1 -1/-1/-1\n",
     {"-|-|uv|n: 0 0 0 / 0 0 1 / 0 0, 1 0 0 / 0 0 1 / 1 0, 0 1 0 / 0 0 1 / 0 1"}, true},
    {"PositionTextureCornersHaveNoNormals", "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0.5 0.5\nf 1/1 2/1 3/1\n",
     {"-|-|uv|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"NormalAndTextureCornersMakeSeparateObjects",
     "v 0 0 0\nv 1 0 0\nv 0 1 0\nvt 0 0\nvn 0 0 1\nf 1//1 2//1 3//1\nf 1/1/1 2/1/1 3/1/1\nf 3//1 2//1 1//1\n",
     {"-|-|-|n: 0 0 0, 1 0 0, 0 1 0; 0 1 0, 1 0 0, 0 0 0", "-|-|uv|n: 0 0 0, 1 0 0, 0 1 0"}},
    {"CornerNumbersOfOneToTenDigits",
     kFourPositions + "vt 0.5 0.5\nvn 0 0 1\n"
     "f 1/0000001/01 0000002/00000001/000000001 0000000003/1/1 \n"
     "f 00000002/1/0000000001 0004/001/00001\t3/1/1x\n",
     {"-|-|uv|n: 0 0 0 / 0 0 1 / 0.5 0.5, 1 0 0 / 0 0 1 / 0.5 0.5, 0 1 0 / 0 0 1 / 0.5 0.5; "
      "1 0 0 / 0 0 1 / 0.5 0.5, 1 1 0 / 0 0 1 / 0.5 0.5, 0 1 0 / 0 0 1 / 0.5 0.5"},
     true},
    {"CornerFormsAsScanfReadsThem", kFourPositions + "vt 0.5 0.5\nvn 0 0 1\nf 1/1/1/7 +2/+1/+1 3/1/1x\nf 1/ 2// 3/1/\n",
     // The second face names no normals, so the object keeps none; its first two corners carry no
     // texture coordinate and take copies of their positions.
     {"-|-|uv|-: 0 0 0 / - / 0.5 0.5, 1 0 0 / - / 0.5 0.5, 0 1 0 / - / 0.5 0.5; "
      "0 0 0 / - / 0 0, 1 0 0 / - / 0 0, 0 1 0 / - / 0.5 0.5"},
     true},
};
INSTANTIATE_TEST_SUITE_P(Grammar, ObjReading, ::testing::ValuesIn(kGrammar),
                         Testing::CaseName{});

// Numbers that name nothing: a corner without a usable position is left out, a face left with fewer
// than three corners is dropped; normal and texture numbers out of range give (0, 1, 0) and (0, 0).
const ObjCase kMalformed[] = {
    {"PositionZero", kFourPositions + "f 0 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"PositionBeyondTheEnd", kFourPositions + "f 1 2 99 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"PositionNotReadYet", kFourPositions + "f 1 2 5 3\nv 9 9 9", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"NegativePositionBeyondTheStart", kFourPositions + "f -99 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"MostNegativeInt", kFourPositions + "f -2147483648 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"MostPositiveInt", kFourPositions + "f 2147483647 1 2 3", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"BeyondThirtyTwoBits", kFourPositions + "f 1 2 4294967298 3 -4294967295", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"NotANumber", kFourPositions + "f 1 2 x 3 #", {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}},
    {"TooFewCornersLeft", kFourPositions + "f 0 1 2\nf 1 2\nf 1 99 -99\nf", {}},
    {"FacesBeforeAnyPosition", "f 1 2 3\nf -1 -2 -3\n" + kFourPositions, {}},
    {"NormalAndTextureNumbersOutOfRange",
     kFourPositions + "vt 0.5 0.5\nvn 0 0 1\nf 1/9/9 2/-9/-9 3/0/0\nf 1/-2147483648/-2147483648 2/1/1 3/1/1",
     {"-|-|uv|n: 0 0 0 / 0 1 0 / 0 0, 1 0 0 / 0 1 0 / 0 0, 0 1 0 / 0 1 0 / 0 0; "
      "0 0 0 / 0 1 0 / 0 0, 1 0 0 / 0 0 1 / 0.5 0.5, 0 1 0 / 0 0 1 / 0.5 0.5"},
     true},
    {"UnreadablePositionsKeepTheirNumbers",
     "v 0 0 0\nv x\nv nan 1 1\nv 1 inf 1\nv 1 2 3 1e-45\nv 1 0 0\nv 0 1 0\nf 1 6 7\nf 2 3 4\nf 5 6 7",
     {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0; 0 0 0, 0 0 0, 0 0 0; 0 0 0, 1 0 0, 0 1 0"}},
    {"UnreadableNormalsAndTextureCoordinatesKeepTheirNumbers",
     kFourPositions + "vn x\nvn nan 0 0\nvn 0 0 1\nvt -\nvt 1 inf\nvt 0.5 0.25\nf 1/3/3 2/1/1 3/2/2",
     {"-|-|uv|n: 0 0 0 / 0 0 1 / 0.5 0.25, 1 0 0 / 0 1 0 / 0 0, 0 1 0 / 0 1 0 / 0 0"}, true},
};
// The same test body runs over the table of malformed numbers, which is described by the comment
// above it.
INSTANTIATE_TEST_SUITE_P(MalformedNumbers, ObjReading, ::testing::ValuesIn(kMalformed),
                         Testing::CaseName{});

using ObjReader = Testing::ObjFolder;

// Like Objects, the helpers skip entity 0, so the table the reader fills is the one at index 1.
CTavrinVerticiesTable* DocumentVertices(CTavrinDocument* document) { return document->GetVerticiesTable(1); }

// Face 1 creates indices 0, 1 and 2. Face 2 pairs each position with normal 2, so positions 1, 3
// and 2 get copies 3, 4 and 5. Face 3 then reuses them: 2//2 gives 5, 1//1 gives 0 and 3//2 gives
// 4.
TEST_F(ObjReader, PositionUsedWithAnotherNormalIsDuplicated) {
  CTavrinDocument* document =
      ReadObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 0 0 -1\nf 1//1 2//1 3//1\nf 1//2 3//2 2//2\nf 2//2 1//1 3//2\n");
  EXPECT_THAT(FirstObjectIndices(document), ElementsAre("0 1 2", "3 4 5", "5 0 4"));
  EXPECT_EQ(DescribeObjects(document, true),
            std::vector<std::string>({"-|-|-|n: 0 0 0 / 0 0 1, 1 0 0 / 0 0 1, 0 1 0 / 0 0 1; "
                                      "0 0 0 / 0 0 -1, 0 1 0 / 0 0 -1, 1 0 0 / 0 0 -1; "
                                      "1 0 0 / 0 0 -1, 0 0 0 / 0 0 1, 0 1 0 / 0 0 -1"}));
  // There are 3 positions plus 3 copies. The normal and texture tables grow to the same size, even
  // though the file has no vt lines.
  EXPECT_EQ(DocumentVertices(document)->GetSize(), 6u);
  EXPECT_EQ(document->GetVerticiesNormalsTable(1)->GetSize(), 6u);
  EXPECT_EQ(document->GetTextureCoordinatesTable(1)->GetSize(), 6u);
}

// Trace: 1//2 copies position 1 to index 3, so the later "v 5 5 5" lands at index 4. In the last
// face, "4//1" and "-1//1" both resolve to that index, and "1//2" reuses copy 3.
TEST_F(ObjReader, DuplicatesBetweenRunsOfPositionsKeepLaterNumbersRight) {
  // The face after the fourth "v" line finds file position 4 one place further on: a duplicate was
  // appended before it.
  CTavrinDocument* document = ReadObj(
      "v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nvn 1 0 0\nf 1//1 2//1 3//1\nf 1//2 2//1 3//1\nv 5 5 5\nf 4//1 -1//1 1//2\n");
  EXPECT_THAT(FirstObjectIndices(document), ElementsAre("0 1 2", "3 1 2", "4 4 3"));
  // Confirms that index 4 holds the fifth v line, not the duplicate.
  EXPECT_EQ(Testing::Position(DocumentVertices(document), 4), "5 5 5");
}

// A cube of eight corners: with one normal per corner no position is duplicated; with one normal per
// side each position serves three sides and gains two copies.
TEST_F(ObjReader, CubeNormalsPerCornerOrPerSide) {
  std::string positions;
  // Bit 0, bit 1 and bit 2 of i give x, y and z. For example, i=5 writes "v 1 0 1", and position
  // numbers are i+1.
  for (int i = 0; i < 8; ++i) positions += "v " + std::to_string(i & 1) + " " + std::to_string((i >> 1) & 1) + " " + std::to_string(i >> 2) + "\n";
  // Each row lists one side's four corners as 1-based position numbers. Every position appears in
  // exactly three rows.
  const int sides[6][4] = {{1, 3, 4, 2}, {5, 6, 8, 7}, {1, 2, 6, 5}, {3, 7, 8, 4}, {1, 5, 7, 3}, {2, 4, 8, 6}};
  std::string perCorner = positions, perSide = positions;
  // Normal n belongs only to position n, so each position always meets the same normal.
  for (int i = 0; i < 8; ++i) perCorner += "vn 0 0 " + std::to_string(i + 1) + "\n";
  // Normal s+1 belongs to side s, so each position meets three different normals.
  for (int s = 0; s < 6; ++s) perSide += "vn " + std::to_string(s + 1) + " 0 0\n";
  for (int s = 0; s < 6; ++s) {
    perCorner += "f";
    perSide += "f";
    for (int c : sides[s]) {
      perCorner.append(" ").append(std::to_string(c)).append("//").append(std::to_string(c));
      perSide.append(" ").append(std::to_string(c)).append("//").append(std::to_string(s + 1));
    }
    perCorner += "\n";
    perSide += "\n";
  }
  CTavrinDocument* smooth = ReadObj(perCorner);
  // No position meets a second normal, so nothing is copied.
  EXPECT_EQ(DocumentVertices(smooth)->GetSize(), 8u);
  CTavrinDocument* flat = ReadObj(perSide);
  // There are 8 positions, each serving 3 sides with a different normal each: 8 × 3 = 24.
  EXPECT_EQ(DocumentVertices(flat)->GetSize(), 24u);
  // Six quads give two triangles each.
  EXPECT_EQ(Objects(flat)[0]->GetGeometry()->GetPolygonsTable()->GetSize(), 12u);
}

TEST_F(ObjReader, LargeFacesAreTriangulatedOverFreshCopiesOfTheirCorners) {
  // Five positions in a plane, all sharing the single normal 0 0 1.
  const std::string pentagon = "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 1 3 0\nv -1 1 0\nvn 0 0 1\n";
  CTavrinDocument* document = ReadObj(pentagon + "f 1//1 2//1 3//1 4//1 5//1\nf 1//1 2//1 3//1\n");
  const std::vector<CTavrin3DObject*> objects = Objects(document);
  ASSERT_EQ(objects.size(), 1u);
  // There are 5 positions plus one fresh copy of each pentagon corner, even though every corner
  // keeps normal 1.
  EXPECT_EQ(DocumentVertices(document)->GetSize(), 10u);
  // The triangle comes first: the pentagon waits for the end of the file.
  const std::vector<std::string> triangles = FirstObjectIndices(document);
  // The triangle plus the pentagon's 5 − 2 = 3 triangles.
  ASSERT_EQ(triangles.size(), 4u);
  EXPECT_EQ(triangles[0], "0 1 2");
  for (std::size_t i = 1; i < 4; ++i) {
    for (int index : objects[0]->GetGeometry()->GetPolygonsTable()->GetPolygon(static_cast<unsigned>(i))->indices) {
      // Every pentagon triangle uses only the copies at index 5 and above.
      EXPECT_GE(index, 5) << triangles[i];
    }
  }
  EXPECT_NE(objects[0]->GetGeometry()->GetNormalsTable(), nullptr);
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
}

// A geometry keeps its normals only when every face, of any size, gave them.
TEST_F(ObjReader, FacesWithoutNormalsTakeTheGeometrysNormalsAway) {
  const std::string hexagon = "v 0 0 0\nv 2 0 0\nv 3 1 0\nv 2 2 0\nv 0 2 0\nv -1 1 0\nvn 0 0 1\n";
  struct Case {
    const char* faces;
    bool keepsNormals;
  };
  // Only the second case has every face naming normals. The other three each hold a face, of any
  // size, that names none.
  for (const Case& c : {Case{"f 1 2 3 4 5 6", false}, Case{"f 1//1 2//1 3//1 4//1 5//1 6//1", true},
                        Case{"f 1//1 2//1 3//1 4//1 5//1 6//1\nf 1 2 3", false},
                        Case{"f 1//1 2//1 3//1\nf 1 2 3 4 5", false}}) {
    CTavrinDocument* document = ReadObj(hexagon + c.faces);
    ASSERT_EQ(Objects(document).size(), 1u) << c.faces;
    EXPECT_EQ(Objects(document)[0]->GetGeometry()->GetNormalsTable() != nullptr, c.keepsNormals) << c.faces;
    EXPECT_TRUE(Testing::DocumentIsConsistent(document)) << c.faces;
  }
}

// A missing file, a folder whose name ends in .obj, and an empty path must all give a document
// rather than null.
TEST_F(ObjReader, UnreadableFileGivesTheThreeEmptyTables) {
  std::filesystem::create_directories(folder_ / "folder.obj");
  // The empty path is built by std::string() so that it runs through the same loop as the two real
  // paths.
  for (const std::string& path : {(folder_ / "missing.obj").string(), (folder_ / "folder.obj").string(), std::string()}) {
    CTavrinDocument* document = CTavrinObjReader().Read(CTavrinString(path.c_str()));
    ASSERT_NE(document, nullptr) << path;
    // A count of 1 means that no 3D object exists beyond entity 0, which Objects skips.
    EXPECT_EQ(document->GetEntityCount(EntityType::k3DObject), 1u) << path;
    // A count of 2 means one table besides entity 0. DocumentVertices reads that table and finds
    // it empty.
    ASSERT_EQ(document->GetEntityCount(EntityType::kVerticiesTable), 2u) << path;
    ASSERT_EQ(document->GetEntityCount(EntityType::kVerticiesNormalsTable), 2u) << path;
    ASSERT_EQ(document->GetEntityCount(EntityType::kTextureCoordinatesTable), 2u) << path;
    EXPECT_EQ(DocumentVertices(document)->GetSize(), 0u);
    EXPECT_TRUE(Testing::DocumentIsConsistent(document));
  }
}

// ---- Material libraries

const std::string kTriangleWith(const std::string& material) {
  // The library is always named m.mtl. The test's files argument decides whether it exists and
  // what it holds.
  return "mtllib m.mtl\nusemtl " + material + "\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
}

// Answers null when there is no material, or when its basic material is not a
// CTavrinBasicGeneralMaterial, so callers must check it before use.
CTavrinBasicGeneralMaterial* AppearanceOf(CTavrinMaterial* material) {
  return material ? dynamic_cast<CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial()) : nullptr;
}

// The diffuse colour is compared as r, g, b, a, and alpha as a separate value. Both are compared
// exactly, so the expected numbers must be exact.
struct MtlCase {
  const char* name;
  std::string mtl;
  std::array<double, 4> diffuse;
  double alpha;

  friend void PrintTo(const MtlCase& c, std::ostream* os) { *os << c.name; }
};

class MtlReading : public Testing::ObjFolder, public ::testing::WithParamInterface<MtlCase> {};

TEST_P(MtlReading, SetsTheMaterial) {
  const MtlCase& c = GetParam();
  // The OBJ uses material X, so every library in these cases must define X or the ASSERT on the
  // appearance fails.
  CTavrinDocument* document = ReadObj(kTriangleWith("X"), {{"m.mtl", c.mtl}});
  ASSERT_EQ(Objects(document).size(), 1u);
  CTavrinBasicGeneralMaterial* appearance = AppearanceOf(Objects(document)[0]->GetMaterial());
  ASSERT_NE(appearance, nullptr);
  const CTavrinColor& d = appearance->GetDiffuseColor();
  EXPECT_EQ((std::array<double, 4>{d.r, d.g, d.b, d.a}), c.diffuse);
  EXPECT_EQ(appearance->GetAlpha(), c.alpha);
}

// Where nothing sets them, the diffuse colour stays 0.7 grey with a=1 and alpha stays 1. "tr 0.25"
// gives 1 − 0.25 = 0.75. Once a d line has been seen, even an unreadable one, a later tr no longer
// changes alpha. Missing Kd channels read as 0 and a missing fourth value as 1.
const MtlCase kMtlCases[] = {
    {"TrGivesOneMinusItsValue", "newmtl X\ntr 0.25\n", {0.7, 0.7, 0.7, 1}, 0.75},
    {"DBeforeTrWins", "newmtl X\nd 0.5\ntr 0.25\n", {0.7, 0.7, 0.7, 1}, 0.5},
    {"DAfterTrWins", "newmtl X\nTr 0.25\nD 0.5\n", {0.7, 0.7, 0.7, 1}, 0.5},
    {"UnreadableDStillStopsTr", "newmtl X\nd x\ntr 0.25\n", {0.7, 0.7, 0.7, 1}, 1.0},
    {"KeywordsInAnyCase", "NEWMTL X\nkD 1 0 0\n", {1, 0, 0, 1}, 1.0},
    {"OneColorValue", "newmtl X\nKd 0.5\n", {0.5, 0, 0, 1}, 1.0},
    {"TwoColorValues", "newmtl X\nKd 0.5 0.25\n", {0.5, 0.25, 0, 1}, 1.0},
    {"FourColorValues", "newmtl X\nKd 0.5 0.25 0.125 0.75\n", {0.5, 0.25, 0.125, 0.75}, 1.0},
    {"UnreadableColorChangesNothing", "newmtl X\nKd x 1\n", {0.7, 0.7, 0.7, 1}, 1.0},
    {"LinesBeforeTheFirstMaterialAreIgnored", "Kd 1 0 0\nd 0.5\nnewmtl X\n", {0.7, 0.7, 0.7, 1}, 1.0},
    {"ASecondBlockOfTheSameNameOverwrites", "newmtl X\nKd 1 0 0\nnewmtl Y\nnewmtl X\nKd 0 1 0\n", {0, 1, 0, 1}, 1.0},
    {"ContinuedAndCrLfLines", "newmtl X\r\nKd 0.5 \\\r\n 0.5 0.5\r\n", {0.5, 0.5, 0.5, 1}, 1.0},
};
INSTANTIATE_TEST_SUITE_P(Cases, MtlReading, ::testing::ValuesIn(kMtlCases),
                         Testing::CaseName{});

// "red", "Red" and "RED" are three names. RED is not in the library, so its face has no material.
// The second "usemtl Red" joins the earlier Red object.
TEST_F(ObjReader, MaterialNamesKeepTheirCase) {
  CTavrinDocument* document = ReadObj("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl red\nf 1 2 3\nusemtl Red\nf 1 2 3\n"
                                      "usemtl RED\nf 1 2 3\nusemtl Red\nf 3 2 1\n",
                                      {{"m.mtl", "newmtl Red\nKd 1 0 0\nnewmtl red\nKd 0.5 0 0\n"}});
  EXPECT_EQ(DescribeObjects(document),
            std::vector<std::string>({"-|red|-|-: 0 0 0, 1 0 0, 0 1 0", "-|Red|-|-: 0 0 0, 1 0 0, 0 1 0; 0 1 0, 1 0 0, 0 0 0",
                                      "-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}));
  // The first object is "red", whose Kd is 0.5, even though the library defines Red first; this
  // holds because objects follow the order in which usemtl first names them.
  EXPECT_EQ(AppearanceOf(Objects(document)[0]->GetMaterial())->GetDiffuseColor().r, 0.5);
  // Entity 0 plus the two library materials; RED adds none.
  EXPECT_EQ(document->GetEntityCount(EntityType::kMaterial), 3u);
}

// Without m.mtl, "usemtl X" leaves the face without material, and only entity 0 counts as a
// material.
TEST_F(ObjReader, MissingLibraryGivesNoMaterials) {
  CTavrinDocument* document = ReadObj(kTriangleWith("X"));
  EXPECT_EQ(DescribeObjects(document), std::vector<std::string>({"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}));
  EXPECT_EQ(document->GetEntityCount(EntityType::kMaterial), 1u);
}

TEST_F(ObjReader, LibraryNameKeepsItsInnerBlanks) {
  // The two inner spaces stay in the name, while the blanks after it are dropped. The file beside
  // the OBJ is written with that exact name.
  CTavrinDocument* document = ReadObj("mtllib  My  House.mtl \t\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n",
                                      {{"My  House.mtl", "newmtl X\n"}});
  EXPECT_EQ(DescribeObjects(document), std::vector<std::string>({"-|X|-|-: 0 0 0, 1 0 0, 0 1 0"}));
}

TEST_F(ObjReader, TextureNamesKeepTheirCaseAndAreFoundBesideTheObj) {
  // The map_Kd value also loses its outer blanks but keeps its inner double space. Y's name uses a
  // backslash and a keyword in capitals.
  const std::string mtl = "newmtl X\nmap_Kd  Maps/My  Wall.PNG \nnewmtl Y\nMAP_KD Maps\\Missing.PNG\n";
  Write("Maps/My  Wall.PNG", "png");
  CTavrinDocument* document = ReadObj("mtllib m.mtl\nv 0 0 0\nv 1 0 0\nv 0 1 0\nusemtl X\nf 1 2 3\nusemtl Y\nf 1 2 3\n",
                                      {{"m.mtl", mtl}});
  const std::vector<CTavrin3DObject*> objects = Objects(document);
  ASSERT_EQ(objects.size(), 2u);
  // The texture was found beside the OBJ, so it is stored as the full path under the folder.
  EXPECT_EQ(AppearanceOf(objects[0]->GetMaterial())->GetDiffuseTexture().GetFileName().ToUtf8(),
            (folder_ / "Maps/My  Wall.PNG").string());
  // Not found: the name as written, its separators made '/'.
  EXPECT_EQ(AppearanceOf(objects[1]->GetMaterial())->GetDiffuseTexture().GetFileName().ToUtf8(), "Maps/Missing.PNG");
}

// A library of the same name in the working folder must not take the place of the one beside the
// OBJ file.
TEST_F(ObjReader, LibraryBesideTheObjWinsOverTheWorkingFolder) {
  // The test changes the process's working folder. It restores it before any ASSERT, so a failure
  // does not leave later tests running elsewhere.
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::create_directories(folder_ / "work");
  std::filesystem::current_path(folder_ / "work");
  Write("work/house.mtl", "newmtl X\nKd 0 1 0\n");
  Write("model/house.mtl", "newmtl X\nKd 1 0 0\n");
  const std::string obj = Write("model/house.obj", "mtllib house.mtl\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n");
  CTavrinDocument* document = CTavrinObjReader().Read(CTavrinString(obj.c_str()));
  // Restoring it here, straight after the read, keeps the change confined to the Read call.
  std::filesystem::current_path(previous);
  ASSERT_EQ(Objects(document).size(), 1u);
  ASSERT_NE(Objects(document)[0]->GetMaterial(), nullptr);
  // A red value of 1 comes from model/house.mtl. The working folder's copy would have given 0.
  EXPECT_EQ(AppearanceOf(Objects(document)[0]->GetMaterial())->GetDiffuseColor().r, 1.0);
}

// ---- Data that simple files hold and an over-literal reading loses

struct RecoveryCase {
  const char* name;
  std::string obj;
  std::vector<std::pair<std::string, std::string>> files;  // beside the OBJ file
  std::vector<std::string> objects;                        // DescribeObjects of the result
  std::vector<std::string> textures;                       // per object: its diffuse texture, below the folder
  const char* formerly;                                    // what a reading by the letter made of it

  // Prints only the name, as ObjCase does.
  friend void PrintTo(const RecoveryCase& c, std::ostream* os) { *os << c.name; }
};

class ObjRecovery : public Testing::ObjFolder, public ::testing::WithParamInterface<RecoveryCase> {};

TEST_P(ObjRecovery, KeepsWhatTheFileHolds) {
  const RecoveryCase& c = GetParam();
  CTavrinDocument* document = ReadObj(c.obj, c.files);
  EXPECT_EQ(DescribeObjects(document), c.objects) << "formerly: " << c.formerly;
  std::vector<std::string> textures;
  // The trailing slash means the prefix is only stripped at a folder boundary.
  const std::string folder = folder_.string() + "/";
  for (CTavrin3DObject* object : Objects(document)) {
    const CTavrinBasicGeneralMaterial* appearance = AppearanceOf(object->GetMaterial());
    std::string texture = appearance ? appearance->GetDiffuseTexture().GetFileName().ToUtf8() : std::string("-");
    // Textures found in the folder are compared by their relative names. Textures that were not
    // found stay as written, so the expected lists can use plain names.
    if (texture.rfind(folder, 0) == 0) texture.erase(0, folder.size());
    textures.push_back(texture);
  }
  EXPECT_EQ(textures, c.textures) << "formerly: " << c.formerly;
  EXPECT_TRUE(Testing::DocumentIsConsistent(document));
}

// A one-triangle file whose face uses material X from m.mtl.
const std::string kTriangleUsingX = "mtllib m.mtl\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n";
// What DescribeObjects gives for that triangle when X is found.
const char* const kTriangle = "-|X|-|-: 0 0 0, 1 0 0, 0 1 0";

// A "map_Kd" line of the library m.mtl that names the texture file "diffuse.jpg" (which exists).
RecoveryCase TextureCase(const char* name, const std::string& mapLine, const char* formerly,
                         const char* texture = "diffuse.jpg") {
  // diffuse.jpg and "my  wall.png" both exist beside the OBJ, so the texture name each map_Kd line
  // yields is found and then stripped back to its relative name.
  return {name, kTriangleUsingX, {{"m.mtl", "newmtl X\n" + mapLine + "\n"}, {"diffuse.jpg", "jpg"}, {"my  wall.png", "png"}},
          {kTriangle}, {texture}, formerly};
}

// With six or seven v values, or five, nothing is divided; only "v 2 4 6 2", with exactly four
// values, becomes 1 2 3. The eight-corner outline fans from its first corner into 8 − 2 = 6
// triangles. In the last case "m n.mtl" exists as one name, so n.mtl is not read and Y's face has
// no material.
const RecoveryCase kRecoveries[] = {
    {"VertexColoursAreNoW",
     "v 0 0 0 0.5 0.2 0.1\nv 1 0 0 0.5 0.2 0.1 1\nv 0 1 0 0.5 0.2\nv 2 4 6 2\nf 1 2 3\nf 1 2 4\n", {},
     {"-|-|-|-: 0 0 0, 1 0 0, 0 1 0; 0 0 0, 1 0 0, 1 2 3"}, {"-"},
     "positions divided by their red value: (0, 0, 0), (2, 0, 0), (0, 1, 0) (five values read as four)"},
    // A square traced there and back, which the odd winding rule leaves empty.
    {"OutlineThatCoversNothingIsAFan", kFourPositions + "f 1 2 4 3 1 3 4 2\n", {},
     {"-|-|-|-: 0 0 0, 1 0 0, 1 1 0; 0 0 0, 1 1 0, 0 1 0; 0 0 0, 0 1 0, 0 0 0; 0 0 0, 0 0 0, 0 1 0; "
      "0 0 0, 0 1 0, 1 1 0; 0 0 0, 1 1 0, 1 0 0"},
     {"-"}, "no triangles: the face was gone"},
    TextureCase("TextureOffsetBeforeTheName", "map_Kd -o 0.1 diffuse.jpg", "the texture \"-o 0.1 diffuse.jpg\""),
    TextureCase("EveryTextureOptionWithItsOperands",
                "map_Kd -s 1 2 3 -clamp on -imfchan r -type sphere -mm 0 1 -bm 2 -boost 1.5 -texres 512 -blendu off "
                "-blendv on -cc off -t 0.1 0.2 -o 1 my  wall.png ",
                "the texture named by the whole line, options included", "my  wall.png"),
    TextureCase("TextureNameThatLooksLikeANumber", "map_Kd -texres 512 2", "the texture \"-texres 512 2\"", "2"),
    TextureCase("OptionWithoutItsOperandEndsTheOptions", "map_Kd -o 1 -clamp diffuse.jpg",
                "the texture \"-o 1 -clamp diffuse.jpg\"", "-clamp diffuse.jpg"),
    {"EachLibraryOfTheLineThatExists", "mtllib missing.mtl\tm.mtl n.mtl\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n"
     "usemtl Y\nf 3 2 1\n",
     {{"m.mtl", "newmtl X\nmap_Kd diffuse.jpg\n"}, {"n.mtl", "newmtl Y\n"}, {"diffuse.jpg", "jpg"}},
     {kTriangle, "-|Y|-|-: 0 1 0, 1 0 0, 0 0 0"}, {"diffuse.jpg", ""}, "no library: both faces without material"},
    {"WholeLineNameThatExistsWins", "mtllib m n.mtl\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\nusemtl Y\nf 3 2 1\n",
     {{"m n.mtl", "newmtl X\n"}, {"n.mtl", "newmtl Y\n"}},
     {"-|X|-|-: 0 0 0, 1 0 0, 0 1 0", "-|-|-|-: 0 1 0, 1 0 0, 0 0 0"}, {"", "-"}, "(the same)"},
};
// Failures print the "formerly" text beside the comparison.
INSTANTIATE_TEST_SUITE_P(Mends, ObjRecovery, ::testing::ValuesIn(kRecoveries),
                         Testing::CaseName{});

// ---- Robustness: every truncated prefix of a small valid OBJ file and of its library.

const char* const kSmallObj =
    "# model\r\nmtllib m.mtl\r\nv 0 0 0\r\nv 1 0 0\r\nv 1 1 0\r\nv 0 1 0\r\nv 0.5 1.5 0 1\r\nvt 0 0\nvt 1 0\nvt 1 1\n"
    "vn 0 0 1\ng wall \\\n part\nusemtl X\nf 1/1/1 2/2/1 3/3/1 4/1/1\nf -5//1 -4//1 -1//1\no o2\nusemtl Y\n"
    "f 1 2 3 5 4\nf 1/1 2/2 3/3\ng\nf 4 3 2 1 ";
// It mixes LF and CRLF endings, starts with a blank line, and gives X both d and tr.
const char* const kSmallMtl = "\nnewmtl X\nKd 1 0.5 0.25 1\nKa 0.1 0.1 0.1\nd 0.5\ntr 0.2\nmap_Kd tex.png\n"
                              "newmtl Y\r\nKs 1\r\nTr 0.25\r\n";

// Both files are cut at every byte, from empty to whole, so reading stops at every point of a
// line, including inside CRLF pairs and continuations.
TEST_F(ObjReader, EveryTruncatedPrefixReadsSafely) {
  const std::string obj = kSmallObj, mtl = kSmallMtl;
  Write("m.mtl", mtl);
  // The length runs up to obj.size() inclusive, so the last round reads the whole file and checks
  // the count of 5.
  for (std::size_t length = 0; length <= obj.size(); ++length) {
    CTavrinDocument* document = ReadObj(obj.substr(0, length));
    ASSERT_TRUE(Testing::DocumentIsConsistent(document)) << "OBJ prefix of " << length << " bytes";
    if (length == obj.size()) {
      EXPECT_EQ(Objects(document).size(), 5u);
    }
    document->ClearDocument();
  }
  for (std::size_t length = 0; length <= mtl.size(); ++length) {
    // The OBJ stays whole while only its library is truncated.
    CTavrinDocument* document = ReadObj(obj, {{"m.mtl", mtl.substr(0, length)}});
    ASSERT_TRUE(Testing::DocumentIsConsistent(document)) << "MTL prefix of " << length << " bytes";
    document->ClearDocument();
  }
}

// ---- Reading from memory

std::vector<std::string> MaterialSummary(const CTavrinDocument* document) {
  std::vector<std::string> lines;
  // Starts at 1, skipping entity 0, as Objects does.
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::kMaterial); ++i) {
    // Every material counted here comes from the library that the lookup or the file supplies.
    CTavrinBasicGeneralMaterial* appearance = AppearanceOf(document->GetMaterial(i));
    const CTavrinColor& d = appearance->GetDiffuseColor();
    // Each line is name, red value, diffuse alpha, material alpha and texture file, so a
    // difference in any of them shows.
    lines.push_back(document->GetMaterial(i)->GetName()->ToUtf8() + " " + Testing::Number(d.r) + " " +
                    Testing::Number(d.a) + " " + Testing::Number(appearance->GetAlpha()) + " " +
                    appearance->GetDiffuseTexture().GetFileName().ToUtf8());
  }
  return lines;
}

// The text read gives what the same files give, into a document used again after ClearDocument.
TEST_F(ObjReader, TextReadsAsTheFileAndItsLibraryDo) {
  CTavrinDocument* fromFiles = ReadObj(kSmallObj, {{"m.mtl", kSmallMtl}});
  ASSERT_EQ(Objects(fromFiles).size(), 5u);

  std::vector<std::string> asked;
  // Records every name the reader asks for. It hands back kSmallMtl each time but reports success
  // only for m.mtl, so the result of a lookup must decide whether the text is used.
  const CTavrinObjReader::LibraryLookup libraries = [&asked](std::string_view name, std::string_view& text) {
    asked.emplace_back(name);
    text = kSmallMtl;
    return name == "m.mtl";
  };
  // One document serves every read below. Each read is preceded by ClearDocument and
  // RegisterPrototypes, in that order.
  CTavrinDocument* document = CTavrinDocument::CreateDocument(true);
  for (int round = 0; round < 2; ++round) {
    document->ClearDocument();
    document->RegisterPrototypes();
    // The second round shows that a cleared document reads to the same result as a new one.
    CTavrinObjReader::ReadText(kSmallObj, libraries, document);
    EXPECT_EQ(DescribeObjects(document, true), DescribeObjects(fromFiles, true)) << "round " << round;
    EXPECT_EQ(MaterialSummary(document), MaterialSummary(fromFiles)) << "round " << round;
    EXPECT_TRUE(Testing::DocumentIsConsistent(document));
  }
  // kSmallObj has one mtllib line naming one library, so each round asks once.
  EXPECT_EQ(asked, std::vector<std::string>({"m.mtl", "m.mtl"}));

  // A library the lookup does not have leaves the materials out, as a missing file does.
  document->ClearDocument();
  document->RegisterPrototypes();
  // The lookup sets the text but answers false for other.mtl. The expected result shows that text
  // is not read as a library.
  CTavrinObjReader::ReadText("mtllib other.mtl\nusemtl X\nv 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\n", libraries, document);
  EXPECT_EQ(DescribeObjects(document), std::vector<std::string>({"-|-|-|-: 0 0 0, 1 0 0, 0 1 0"}));
  EXPECT_EQ(document->GetEntityCount(EntityType::kMaterial), 1u);
}

}  // namespace
}  // namespace Tavrin
