// The SketchUp import through the built reader component: materials, the entity walk, texture
// names and the temporary folder.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/core/color.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"
#include "tests/exchange/sketchup/import_fixture.h"
#include "tests/support/case_name.h"
#include "tests/support/second_user.h"

namespace Tavrin::Testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Every `marker` in `text` replaced by `value`.
std::string Replace(std::string text, const std::string& marker, const std::string& value) {
  // Searching again from at + value.size() skips the text just put in, so a value that contains
  // the marker is not replaced again. For example, replacing "A" by "AA" in "A" gives "AA" instead
  // of looping forever.
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at + value.size())) {
    text.replace(at, marker.size(), value);
  }
  return text;
}

// A null name becomes the JSON literal null. Anything else is wrapped in quotes without escaping,
// so names passed here must hold no quote or backslash.
std::string Quoted(const char* name) { return name == nullptr ? "null" : std::string("\"") + name + "\""; }

// The polygon's first count indices, or an empty list when the table has no polygon at that
// position.
std::vector<int> PolygonOf(const CTavrinPolygonsTable* table, unsigned position) {
  const CTavrinPolygon* polygon = table->GetPolygon(position);
  if (polygon == nullptr) return {};
  return std::vector<int>(polygon->indices.begin(), polygon->indices.begin() + polygon->count);
}

// --- the material of a face --------------------------------------------------------------------

struct FaceMaterialCase {
  const char* name;
  const char* front;  // null: the side has no material
  const char* back;
  const char* group;  // the material of the group around the face
  const char* material;  // the 3D object's material; null: none
  const char* texture;   // the attached file name below the texture folder; "" none
  bool frontCoordinates;  // else the back ones
};

// Read across the cases: a textured front wins, and a plain front yields only to a textured back.
// A face without a material of its own takes the group's. Coordinates come from the back side
// wherever the last field is false, which includes both unpainted faces in a painted group.
const FaceMaterialCase kFaceMaterialCases[] = {
    {"TexturedFrontWinsOverTexturedBack", "FrontTex", "BackTex", nullptr, "FrontTex", "front.png", true},
    {"PlainFrontYieldsToTexturedBack", "FrontPlain", "BackTex", nullptr, "BackTex", "back.png", false},
    {"PlainFrontStaysOverPlainBack", "FrontPlain", "BackPlain", nullptr, "FrontPlain", "", true},
    {"PlainFrontWithoutBack", "FrontPlain", nullptr, nullptr, "FrontPlain", "", true},
    {"TexturedBackWithoutFront", nullptr, "BackTex", nullptr, "BackTex", "back.png", false},
    {"PlainBackWithoutFront", nullptr, "BackPlain", nullptr, "BackPlain", "", false},
    {"UnpaintedFaceTakesTheTexturedGroupMaterial", nullptr, nullptr, "GroupTex", "GroupTex", "group.png", false},
    {"UnpaintedFaceTakesThePlainGroupMaterial", nullptr, nullptr, "GroupPlain", "GroupPlain", "", false},
    {"UnpaintedFaceInAnUnpaintedGroupHasNone", nullptr, nullptr, nullptr, nullptr, "", true},
    {"PaintedFaceKeepsItsOwnInAPaintedGroup", "FrontPlain", nullptr, "GroupTex", "FrontPlain", "", true},
};

class FaceMaterial : public SketchUpImportTest, public ::testing::WithParamInterface<FaceMaterialCase> {};

TEST_P(FaceMaterial, ChoosesTheMaterialTextureAndCoordinateSide) {
  const FaceMaterialCase& c = GetParam();
  // The image that every textured material names.
  WriteImage("image.png");
  // FRONT, BACK and GROUP are swapped for the case's names, or for null. The first corner's front
  // coordinates (0.25, 0.5) and back ones (0.75, 0.125) tell which side was read.
  const std::string description = Replace(Replace(Replace(R"({
    "materials": [
      {"name": "FrontTex", "color": [10, 20, 30], "texture": {"name": "front.tga", "image": "image.png"}},
      {"name": "BackTex", "texture": {"name": "back.tga", "image": "image.png"}},
      {"name": "FrontPlain", "color": [200, 0, 0]},
      {"name": "BackPlain", "color": [0, 200, 0]},
      {"name": "GroupTex", "texture": {"name": "group.tga", "image": "image.png"}},
      {"name": "GroupPlain", "color": [0, 0, 200]}],
    "entities": {"groups": [{"material": GROUP, "entities": {"faces": [
      {"front": FRONT, "back": BACK, "points": [[0,0,0], [1,0,0], [0,1,0]],
       "front_uvq": [[0.25, 0.5], [0, 0], [0, 0]], "back_uvq": [[0.75, 0.125], [0, 0], [0, 0]],
       "polygons": [[1, 2, 3]]}]}}]}})",
                                                          "FRONT", Quoted(c.front)),
                                                  "BACK", Quoted(c.back)),
                                          "GROUP", Quoted(c.group));
  CTavrinDocument* document = Import(description);
  ASSERT_NE(document, nullptr) << ErrorLog();

  const std::vector<CTavrin3DObject*> objects = ObjectsOf(document);
  // One face in one group gives exactly one object.
  ASSERT_EQ(objects.size(), 1u);
  CTavrinMaterial* material = objects[0]->GetMaterial();
  // A null material is expected to read as "(none)".
  EXPECT_EQ(NameOf(material), c.material != nullptr ? c.material : "(none)");
  EXPECT_EQ(MaterialsOf(document).size(), c.material != nullptr ? 1u : 0u) << "only the chosen material is made";
  if (material != nullptr) {
    // A texture named x.tga is attached as x.png in the texture folder; for example, front.tga
    // becomes front.png.
    EXPECT_EQ(TextureOf(material), *c.texture != '\0' ? TextureFolder() + c.texture : "");
    if (*c.texture != '\0') {
      // The file exists, so the material names a written image and not just a path.
      EXPECT_TRUE(Exists(TextureFolder() + c.texture)) << "the component wrote the image";
    }
  }
  const CTavrinTextureCoordinatesTable* coordinates = objects[0]->GetTextureCoordinatesTable();
  // One coordinate per corner of the triangle.
  ASSERT_EQ(coordinates->GetSize(), 3u);
  const CTavrinTextureCoordinate first = coordinates->GetTextureCoordinate(0);
  // Only the first corner carries distinct values on each side.
  EXPECT_EQ(first.u, c.frontCoordinates ? 0.25 : 0.75);
  EXPECT_EQ(first.v, c.frontCoordinates ? 0.5 : 0.125);
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, FaceMaterial, ::testing::ValuesIn(kFaceMaterialCases),
                         Testing::CaseName{});

// --- the entity walk ---------------------------------------------------------------------------

using SketchUpWalk = SketchUpImportTest;

TEST_F(SketchUpWalk, HiddenEntitiesContributeNothingInEitherPass) {
  WriteImage("image.png");
  // Every hidden entity uses the textured material Hidden: the hidden face, the hidden group and
  // the definition behind the hidden instance. Reading any of them would have made a second
  // material and written hidden.png.
  CTavrinDocument* document = Import(R"({
    "materials": [{"name": "Red", "color": [255, 0, 0]},
                  {"name": "Hidden", "texture": {"name": "hidden.tga", "image": "image.png"}}],
    "definitions": [{"name": "Part", "entities": {"faces": [
      {"front": "Hidden", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}],
    "entities": {
      "faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
                {"front": "Hidden", "hidden": true, "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
      "groups": [{"name": "Gone", "hidden": true, "material": "Hidden", "entities": {"faces": [
        {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}],
      "instances": [{"name": "Away", "definition": "Part", "hidden": true}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();

  // Neither the hidden group nor the hidden instance makes a transform node.
  EXPECT_THAT(NodesOf(document), IsEmpty());
  const std::vector<CTavrin3DObject*> objects = ObjectsOf(document);
  ASSERT_EQ(objects.size(), 1u);
  EXPECT_EQ(NameOf(objects[0]->GetMaterial()), "Red");
  EXPECT_EQ(MaterialsOf(document).size(), 1u);
  EXPECT_FALSE(Exists(TextureFolder() + "hidden.png")) << "no texture of a hidden entity was loaded";
}

TEST_F(SketchUpWalk, GroupsAndInstancesBecomeTransformNodesOverObjectsPerMaterialAndContainer) {
  // The model has three top-level faces (two red, one unpainted); a translated group House holding
  // a red face and an inner group Roof with an unpainted face; and two instances of Window, whose
  // face is Glass.
  CTavrinDocument* document = Import(R"({
    "materials": [{"name": "Red", "color": [255, 0, 0]}, {"name": "Glass", "color": [0, 0, 255]}],
    "definitions": [{"name": "Window", "entities": {"faces": [
      {"front": "Glass", "points": [[0,0,0], [1,0,0], [1,1,0], [0,1,0]], "polygons": [[1,2,3,4]]}]}}],
    "entities": {
      "faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]},
                {"points": [[0,0,1], [1,0,1], [0,1,1]], "polygons": [[1,2,3]]},
                {"front": "Red", "points": [[0,0,2], [1,0,2], [1,1,2], [0,1,2], [0.5,2,2]], "polygons": [[1,2,3,4,5]]}],
      "groups": [{"name": "House", "transform": {"translation": [1, 2, 3]}, "entities": {
        "faces": [{"front": "Red", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
        "groups": [{"name": "Roof", "entities": {"faces": [
          {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}]}}],
      "instances": [{"name": "W1", "definition": "Window", "transform": [1,0,0,0, 0,1,0,0, 0,0,1,0, 5,6,7,1]},
                    {"name": "W2", "definition": "Window"}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();

  // Transform nodes in walk order, each with a transform of its own.
  const std::vector<CTavrinTransformNode*> nodes = NodesOf(document);
  // One node per group and per instance, in depth-first walk order: Roof comes before the
  // instances because it sits inside House.
  ASSERT_EQ(nodes.size(), 4u);
  EXPECT_EQ(NameOf(nodes[0]), "House");
  EXPECT_EQ(NameOf(nodes[1]), "Roof");
  EXPECT_EQ(NameOf(nodes[2]), "W1");
  EXPECT_EQ(NameOf(nodes[3]), "W2");
  // A node's parent is only a group it sits in; the instances hang at the top.
  EXPECT_EQ(nodes[0]->GetParent(false), nullptr);
  EXPECT_EQ(nodes[1]->GetParent(false), nodes[0]);
  EXPECT_EQ(nodes[2]->GetParent(false), nullptr);
  EXPECT_EQ(nodes[3]->GetParent(false), nullptr);
  ASSERT_NE(nodes[0]->GetTransform(), nullptr);
  // The translation sits in the last column, in rows 0 to 2 of column 3.
  const CTavrinMatrix& house = nodes[0]->GetTransform()->GetMatrix();
  EXPECT_EQ(house(0, 3), 1.0);
  EXPECT_EQ(house(1, 3), 2.0);
  EXPECT_EQ(house(2, 3), 3.0);
  EXPECT_EQ(house(3, 3), 1.0);
  ASSERT_NE(nodes[2]->GetTransform(), nullptr);
  // The instance's sixteen numbers are read column by column: 5, 6 and 7 come 13th to 15th and
  // land in column 3.
  const CTavrinMatrix& window = nodes[2]->GetTransform()->GetMatrix();
  EXPECT_EQ(window(0, 3), 5.0);
  EXPECT_EQ(window(1, 3), 6.0);
  EXPECT_EQ(window(2, 3), 7.0);
  // A node without a transform gets the identity, and every node has a transform object of its
  // own.
  EXPECT_TRUE(nodes[3]->GetTransform()->GetMatrix().IsIdentity());
  EXPECT_NE(nodes[2]->GetTransform(), nodes[3]->GetTransform());

  // Top level: one object for both red faces, one for the unpainted face; then one per container.
  const std::vector<CTavrin3DObject*> objects = ObjectsOf(document);
  // Two objects at the top level, one in House, one in Roof, and one per window.
  ASSERT_EQ(objects.size(), 6u);
  struct Expected {
    const char* material;
    CTavrinSceneNode* parent;
    unsigned vertices;
  };
  // The top-level red object has 8 vertices: the triangle's 3 and the pentagon's 5.
  const Expected expected[] = {{"Red", nullptr, 8},   {"(none)", nullptr, 3}, {"Red", nodes[0], 3},
                               {"(none)", nodes[1], 3}, {"Glass", nodes[2], 4}, {"Glass", nodes[3], 4}};
  for (size_t i = 0; i < objects.size(); ++i) {
    SCOPED_TRACE("object " + std::to_string(i + 1));
    EXPECT_EQ(NameOf(objects[i]->GetMaterial()), expected[i].material);
    EXPECT_EQ(objects[i]->GetParent(false), expected[i].parent);
    CTavrinGeometry* geometry = objects[i]->GetGeometry();
    ASSERT_NE(geometry, nullptr);
    EXPECT_EQ(geometry->GetVerticesTable()->GetSize(), expected[i].vertices);
    EXPECT_EQ(geometry->GetNormalsTable()->GetSize(), expected[i].vertices);
    EXPECT_EQ(objects[i]->GetTextureCoordinatesTable()->GetSize(), expected[i].vertices);
  }
  // The shared definition is read for each instance into tables of its own.
  EXPECT_NE(objects[4]->GetGeometry(), objects[5]->GetGeometry());
  // One material object per SketchUp material, shared by the containers.
  EXPECT_EQ(objects[0]->GetMaterial(), objects[2]->GetMaterial());
  // Only Red and Glass are made; unpainted faces make no material.
  EXPECT_EQ(MaterialsOf(document).size(), 2u);

  // The faces of one object follow each other, their corners re-numbered after the earlier faces.
  const CTavrinPolygonsTable* polygons = objects[0]->GetGeometry()->GetPolygonsTable();
  ASSERT_EQ(polygons->GetSize(), 2u);
  EXPECT_THAT(PolygonOf(polygons, 0), ElementsAre(0, 1, 2));
  // The pentagon's corners follow the triangle's 3, hence 3 to 7.
  EXPECT_THAT(PolygonOf(polygons, 1), ElementsAre(3, 4, 5, 6, 7));
  // Vertex 7 is the pentagon's fifth point, (0.5, 2, 2).
  const CTavrin3DVertex last = objects[0]->GetGeometry()->GetVerticesTable()->GetVertex(7);
  EXPECT_EQ(last.Y(), 2.0);
  EXPECT_EQ(last.Z(), 2.0);
}

// A container of many faces of two materials, interleaved: each object gets every face of its
// material in order, its polygons numbered after the faces before them and one coordinate pair per
// vertex, however the walk spreads the faces over its reads.
TEST_F(SketchUpWalk, ManyInterleavedFacesKeepTheirOrderAndNumbering) {
  // An odd count gives 501 red faces at even positions and 500 unpainted ones.
  constexpr int kFaces = 1001;
  std::string faces;
  for (int i = 0; i < kFaces; ++i) {
    const std::string z = std::to_string(i);
    if (i > 0) faces += ",";
    // Face i lies at height i, so a vertex's Z tells which face it came from.
    faces += std::string("{") + (i % 2 == 0 ? "\"front\": \"Red\", " : "") + "\"points\": [[0,0," + z + "], [1,0," + z +
             "], [0,1," + z + "]], \"polygons\": [[1,2,3]]}";
  }
  CTavrinDocument* document = Import(R"({"materials": [{"name": "Red", "color": [255, 0, 0]}], "entities": {"faces": [)" +
                                     faces + "]}}");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrin3DObject*> objects = ObjectsOf(document);
  // One object per material at the top level.
  ASSERT_EQ(objects.size(), 2u);
  for (int parity = 0; parity < 2; ++parity) {
    SCOPED_TRACE(parity == 0 ? "red" : "unpainted");
    CTavrin3DObject* object = objects[static_cast<std::size_t>(parity)];
    EXPECT_EQ(NameOf(object->GetMaterial()), parity == 0 ? "Red" : "(none)");
    // (1001 + 1 - 0) / 2 = 501 red faces, and (1001 + 1 - 1) / 2 = 500 unpainted ones.
    const unsigned count = (kFaces + 1 - parity) / 2;
    CTavrinGeometry* geometry = object->GetGeometry();
    ASSERT_EQ(geometry->GetVerticesTable()->GetSize(), 3 * count);
    EXPECT_EQ(geometry->GetNormalsTable()->GetSize(), 3 * count);
    EXPECT_EQ(object->GetTextureCoordinatesTable()->GetSize(), 3 * count);
    const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
    ASSERT_EQ(polygons->GetSize(), count);
    for (unsigned k = 0; k < count; ++k) {
      // Face k of an object starts at vertex 3 k.
      const int first = static_cast<int>(3 * k);
      ASSERT_THAT(PolygonOf(polygons, k), ElementsAre(first, first + 1, first + 2)) << k;
      // An object's k-th face is face 2 k + parity of the model, so that number is its height; for
      // example, the third unpainted face (k = 2) is face 5.
      ASSERT_EQ(geometry->GetVerticesTable()->GetVertex(3 * k).Z(), static_cast<double>(2 * k + parity)) << k;
    }
  }
}

TEST_F(SketchUpWalk, AnUntexturedGroupMaterialPassesTheTextureIndexFromFurtherUp) {
  WriteImage("image.png");
  // The top level has a Plain face. Outer, with the textured Tex, holds an unpainted face and
  // Inner; Inner, with Plain, holds another unpainted face.
  CTavrinDocument* document = Import(R"({
    "materials": [{"name": "Tex", "texture": {"name": "tex.tga", "image": "image.png"}},
                  {"name": "Plain", "color": [1, 2, 3]}],
    "entities": {
      "faces": [{"front": "Plain", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
      "groups": [{"name": "Outer", "material": "Tex", "entities": {
        "faces": [{"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}],
        "groups": [{"name": "Inner", "material": "Plain", "entities": {"faces": [
          {"points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}}]}}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();

  const std::vector<CTavrin3DObject*> objects = ObjectsOf(document);
  ASSERT_EQ(objects.size(), 3u);
  // Objects come in walk order: the top-level face, Outer's face, then Inner's face.
  EXPECT_EQ(NameOf(objects[0]->GetMaterial()), "Plain");
  EXPECT_EQ(NameOf(objects[1]->GetMaterial()), "Tex");
  // tex.tga is attached as tex.png.
  EXPECT_EQ(TextureOf(objects[1]->GetMaterial()), TextureFolder() + "tex.png");
  // Plain reached with the outer texture's index is a material of its own, still without texture.
  EXPECT_EQ(NameOf(objects[2]->GetMaterial()), "Plain");
  EXPECT_NE(objects[2]->GetMaterial(), objects[0]->GetMaterial());
  EXPECT_EQ(TextureOf(objects[2]->GetMaterial()), "");
  // Plain twice and Tex once.
  EXPECT_EQ(MaterialsOf(document).size(), 3u);
}

TEST_F(SketchUpWalk, AnEmptyModelGivesOnlyThePrototypesAndItsCamera) {
  // "{}" is the smallest description, with no materials and no entities.
  CTavrinDocument* document = Import("{}");
  ASSERT_NE(document, nullptr) << ErrorLog();
  // Each of these types holds only the document's own prototype, so the import added none of them.
  for (int type : {EntityType::k3DObject, EntityType::kTransformNode, EntityType::kMaterial, EntityType::kGeometry,
                   EntityType::kVerticiesTable, EntityType::kPolygonsTable}) {
    EXPECT_EQ(document->GetEntityCount(type), 1u) << "type " << type;
  }
  // The empty model still adds one camera, which is the second one counted.
  EXPECT_EQ(document->GetEntityCount(EntityType::kCamera), 2u);
  EXPECT_EQ(document->GetEntityCount(EntityType::kTransform), 2u) << "the camera's own";
}

TEST_F(SketchUpWalk, TheSampleModelsImport) {
  // Both sample models sit below samples/ in the source tree named by TAVRIN_SOURCE_DIR.
  const std::string samples = std::string(std::getenv("TAVRIN_SOURCE_DIR")) + "/samples/";
  CTavrinDocument* triangle = ImportFile(samples + "triangle.skp", TextureFolder().c_str());
  ASSERT_NE(triangle, nullptr) << ErrorLog();
  EXPECT_EQ(ObjectsOf(triangle).size(), 1u);

  CTavrinDocument* house = ImportFile(samples + "house.skp", TextureFolder().c_str());
  ASSERT_NE(house, nullptr) << ErrorLog();
  // The house has at least one group or instance.
  EXPECT_FALSE(NodesOf(house).empty());
  bool textured = false;
  // Every material with a texture must name an image that was written, and at least one material
  // must have one.
  for (CTavrinMaterial* material : MaterialsOf(house)) {
    const std::string texture = TextureOf(material);
    if (texture.empty()) continue;
    textured = true;
    EXPECT_TRUE(Exists(texture)) << texture;
  }
  EXPECT_TRUE(textured);

  // The window frame is one face of four quads around the opening that the glass fills: no polygon
  // of it covers the window's middle.
  std::size_t frames = 0;
  for (CTavrin3DObject* object : ObjectsOf(house)) {
    // Objects without a material are skipped before NameOf is reached; only Frame objects are
    // measured.
    if (object->GetMaterial() == nullptr || NameOf(object->GetMaterial()) != "Frame") continue;
    ++frames;
    const CTavrinGeometry* geometry = object->GetGeometry();
    const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
    // Four quads per frame object.
    EXPECT_EQ(polygons->GetSize(), 4u);
    for (unsigned p = 0; p < polygons->GetSize(); ++p) {
      // Start the box at bounds that no vertex of the model goes beyond.
      double low[2] = {1e9, 1e9}, high[2] = {-1e9, -1e9};
      for (int index : polygons->GetPolygon(p)->indices) {
        const CTavrin3DVertex v = geometry->GetVerticesTable()->GetVertex(static_cast<unsigned>(index));
        // The box spans X and Z, the plane of the window.
        low[0] = std::min(low[0], v.X()), high[0] = std::max(high[0], v.X());
        low[1] = std::min(low[1], v.Z()), high[1] = std::max(high[1], v.Z());
      }
      // A quad whose box strictly contains (0.5, 0.5) would cover the window's middle.
      EXPECT_FALSE(low[0] < 0.5 && 0.5 < high[0] && low[1] < 0.5 && 0.5 < high[1]) << "polygon " << p;
    }
  }
  // Two instances of the window; a walk that loses the faces of a shared definition keeps one.
  EXPECT_GE(frames, 1u);
  // At most one frame object per window instance, so two in all.
  EXPECT_LE(frames, 2u);
}

// --- colour and opacity ------------------------------------------------------------------------

struct ColourCase {
  const char* name;
  const char* material;  // its description, named "M"
  // The expected diffuse colour; ambient and specular are expected to be equal to each other.
  CTavrinColor diffuse;
  CTavrinColor ambientAndSpecular;
  // The general material's own alpha.
  double alpha;
};

// Traced cases. Colour bytes are divided by 255, so 128 gives about 0.502. An opacity of 0.25 in
// use goes into the diffuse alpha and the material alpha, while ambient and specular stay opaque.
// With neither colour nor texture, the 0.7 grey diffuse and black ambient and specular remain. A
// texture without a colour takes white.
const ColourCase kColourCases[] = {
    {"ColourBytesBecomeFractions", R"({"name": "M", "color": [255, 128, 0]})", {1, 128 / 255.0, 0, 1},
     {1, 128 / 255.0, 0, 1}, 1},
    {"OpacityInUseSetsBothAlphas", R"({"name": "M", "color": [0, 0, 255], "opacity": 0.25})", {0, 0, 1, 0.25},
     {0, 0, 1, 1}, 0.25},
    {"OpacityNotInUseStaysOpaque", R"({"name": "M", "color": [0, 0, 255], "opacity": 0.25, "use_opacity": false})",
     {0, 0, 1, 1}, {0, 0, 1, 1}, 1},
    {"NeitherColourNorTextureKeepsTheDefaults", R"({"name": "M", "opacity": 0.5})", {0.7, 0.7, 0.7, 1},
     {0, 0, 0, 1}, 1},
    {"TextureWithoutColourTakesTheReportedWhite",
     R"({"name": "M", "texture": {"name": "t.png", "image": "image.png"}})", {1, 1, 1, 1}, {1, 1, 1, 1}, 1},
};

class ColourTransfer : public SketchUpImportTest, public ::testing::WithParamInterface<ColourCase> {};

// DOUBLE_EQ allows a few units in the last place, so a fraction like 128/255 computed another way
// still matches. what names the colour in the failure message.
void ExpectColour(const CTavrinColor& actual, const CTavrinColor& expected, const char* what) {
  EXPECT_DOUBLE_EQ(actual.r, expected.r) << what;
  EXPECT_DOUBLE_EQ(actual.g, expected.g) << what;
  EXPECT_DOUBLE_EQ(actual.b, expected.b) << what;
  EXPECT_DOUBLE_EQ(actual.a, expected.a) << what;
}

TEST_P(ColourTransfer, SetsTheGeneralMaterial) {
  const ColourCase& c = GetParam();
  WriteImage("image.png");
  // Only M, painting the one face's front, so exactly one material is made.
  CTavrinDocument* document = Import(std::string(R"({"materials": [)") + c.material + R"(], "entities": {"faces": [
    {"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
  ASSERT_EQ(materials.size(), 1u);
  EXPECT_EQ(NameOf(materials[0]), "M");
  // The colours sit in the basic material, which must be the general kind.
  const auto* general = dynamic_cast<const CTavrinBasicGeneralMaterial*>(materials[0]->GetBasicMaterial());
  ASSERT_NE(general, nullptr);
  ExpectColour(general->GetDiffuseColor(), c.diffuse, "diffuse");
  ExpectColour(general->GetAmbientColor(), c.ambientAndSpecular, "ambient");
  ExpectColour(general->GetSpecularColor(), c.ambientAndSpecular, "specular");
  EXPECT_DOUBLE_EQ(general->GetAlpha(), c.alpha);
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, ColourTransfer, ::testing::ValuesIn(kColourCases),
                         Testing::CaseName{});

TEST_F(SketchUpWalk, AMaterialWithAnEmptyNameKeepsItEmpty) {
  // Both the material and the face's front use the empty name, and they still match each other.
  CTavrinDocument* document = Import(R"({"materials": [{"name": "", "color": [1, 2, 3]}], "entities": {"faces": [
    {"front": "", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
  ASSERT_EQ(materials.size(), 1u);
  // The empty name is not replaced by any default.
  EXPECT_EQ(NameOf(materials[0]), "");
}

// --- texture file names ------------------------------------------------------------------------

struct TextureNameCase {
  const char* name;
  const char* reported;  // JSON text of the name the component reports
  const char* attached;  // below the texture folder
};

// Traced cases. "sub/dir/brick.tga" loses its folder, and its lower-case .tga becomes .png. An
// upper-case .TGA, a .jpg, and a .tga that is not the last extension all stay. Backslashes
// separate folders too.
const TextureNameCase kTextureNameCases[] = {
    {"FolderStrippedAndTgaBecomesPng", R"("sub/dir/brick.tga")", "brick.png"},
    {"UpperCaseTgaIsKept", R"("brick.TGA")", "brick.TGA"},
    {"JpgIsKept", R"("brick.jpg")", "brick.jpg"},
    {"BackslashFolderStripped", R"("c:\\textures\\wall.tga")", "wall.png"},
    {"OnlyTheLastExtensionCounts", R"("roof.tga.jpg")", "roof.tga.jpg"},
};

class TextureName : public SketchUpImportTest, public ::testing::WithParamInterface<TextureNameCase> {};

TEST_P(TextureName, IsTheWrittenImageInTheTextureFolder) {
  const TextureNameCase& c = GetParam();
  WriteImage("image.png");
  CTavrinDocument* document = Import(std::string(R"({"materials": [{"name": "M", "texture": {"name": )") + c.reported +
                                     R"(, "image": "image.png"}}], "entities": {"faces": [
    {"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})");
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
  ASSERT_EQ(materials.size(), 1u);
  // The full path is the folder followed by the attached name.
  EXPECT_EQ(TextureOf(materials[0]), TextureFolder() + c.attached);
  // The attached file holds exactly the image's bytes.
  EXPECT_EQ(Read(TextureFolder() + c.attached), Read("image.png"));
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, TextureName, ::testing::ValuesIn(kTextureNameCases),
                         Testing::CaseName{});

using TemporaryFolder = SketchUpImportTest;

// sub/brick.tga is attached as brick.png.
const char* const kTexturedTriangle = R"({
  "materials": [{"name": "M", "texture": {"name": "sub/brick.tga", "image": "image.png"}}],
  "entities": {"faces": [{"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})";

TEST_F(TemporaryFolder, WithoutAFolderTheNamesCarryNoneAndTheImagesGoToTheCurrentFolder) {
  WriteImage("image.png");
  // A null texture folder.
  CTavrinDocument* document = ImportFile(Write("model.skp", kTexturedTriangle), nullptr);
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
  ASSERT_EQ(materials.size(), 1u);
  // A bare name, with no folder at all.
  EXPECT_EQ(TextureOf(materials[0]), "brick.png");
  // The image was written relative to the current folder.
  EXPECT_TRUE(Exists("brick.png"));
}

// The images would land in the current folder, under names that no material carries.
TEST_F(TemporaryFolder, ThatCannotBeMadeFailsTheImportSayingWhy) {
  WriteImage("image.png");
  // A regular file where a folder is needed.
  Write("file", "x");
  const std::string model = Write("model.skp", kTexturedTriangle);
  const struct {
    const char* given;
    std::string log;
  } cases[] = {
      {"file", "The folder for texture images " + Folder() + "file cannot be made: Not a directory\n"},
      {"file/below", "The folder for texture images " + Folder() + "file/below cannot be made: Not a directory\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.given);
    // A path through a regular file cannot become a folder, so the import answers null.
    EXPECT_EQ(ImportFile(model, c.given), nullptr);
    EXPECT_EQ(ErrorLog(), c.log);
    // No image fell back into the current folder.
    EXPECT_FALSE(Exists("brick.png"));
    // The file in the way stays as it was.
    EXPECT_EQ(Read("file"), "x");
  }
}

// A folder named through another user's link in a folder that every user may write (sticky) is
// refused, as an output behind such a link is: the images would land wherever its maker chose.
TEST_F(TemporaryFolder, ReachedThroughAnotherUsersLinkInASharedFolderIsRefused) {
  // Handing a link to another user needs root.
  if (::geteuid() != 0) GTEST_SKIP() << "giving a link to another user needs root";
  WriteImage("image.png");
  const std::string model = Write("model.skp", kTexturedTriangle);
  ASSERT_TRUE(std::filesystem::create_directory(Folder() + "victim"));
  ASSERT_TRUE(std::filesystem::create_directory(Folder() + "shared"));
  // shared/tex becomes a link to victim; below, it is given to the second user inside a sticky
  // folder that everyone can write.
  std::filesystem::create_directory_symlink(Folder() + "victim", Folder() + "shared/tex");
  ASSERT_EQ(::lchown((Folder() + "shared/tex").c_str(), Testing::kSecondUser, Testing::kSecondGroup), 0);
  ASSERT_EQ(::chmod((Folder() + "shared").c_str(), 01777), 0);
  EXPECT_EQ(ImportFile(model, (Folder() + "shared/tex").c_str()), nullptr);
  // The log gives the folder as it was named, and the reason.
  EXPECT_EQ(ErrorLog(), "The folder for texture images " + Folder() + "shared/tex cannot be made: Permission denied\n");
  // Nothing reached the link's target.
  EXPECT_TRUE(std::filesystem::is_empty(Folder() + "victim"));
}

// The folder is held from the moment it is set: a link put in its place before the images are
// written redirects nothing, and the component's own explanations name the folder as it was given.
TEST_F(TemporaryFolder, IsHeldFromTheMomentItIsSet) {
  WriteImage("image.png");
  const std::string model = Write("model.skp", kTexturedTriangle);
  ASSERT_TRUE(std::filesystem::create_directory(Folder() + "victim"));
  CTavrinSketchUpReader reader;
  // The folder is made and held here, before the swap below.
  reader.SetTemporaryFolder(CTavrinString((Folder() + "tex").c_str()));
  // The real folder moves away, and a link to victim takes its old name.
  std::filesystem::rename(Folder() + "tex", Folder() + "moved");
  std::filesystem::create_directory_symlink(Folder() + "victim", Folder() + "tex");

  CTavrinDocument* document = reader.Read(CTavrinString(model.c_str()));
  ASSERT_NE(document, nullptr) << ErrorLog();
  const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
  ASSERT_EQ(materials.size(), 1u);
  // The material names the folder as it was given.
  EXPECT_EQ(TextureOf(materials[0]), Folder() + "tex/brick.png");
  // The image itself went into the held folder, which is now called moved.
  EXPECT_EQ(Read("moved/brick.png"), Read("image.png"));
  EXPECT_TRUE(std::filesystem::is_empty(Folder() + "victim"));

  // A FIFO takes the image's place in the held folder.
  ASSERT_EQ(::mkfifo((Folder() + "moved/brick.png.fifo").c_str(), 0600), 0);
  std::filesystem::remove(Folder() + "moved/brick.png");
  std::filesystem::rename(Folder() + "moved/brick.png.fifo", Folder() + "moved/brick.png");
  EXPECT_EQ(reader.Read(CTavrinString(model.c_str())), nullptr);
  // "No such device or address" is what an open for writing without blocking reports on a FIFO
  // with no reader, so the read ends instead of hanging.
  EXPECT_THAT(ErrorLog(), ::testing::HasSubstr("cannot write " + Folder() + "tex/brick.png: No such device or address"));
  // The log names the path as it was set, not a /proc path.
  EXPECT_THAT(ErrorLog(), ::testing::Not(::testing::HasSubstr("/proc/")));
}

// Where the held folder cannot be passed on through /proc (a machine without it), the component is
// told the folder's path; once nothing is there any more, the folder itself cannot be opened, and
// the log names it rather than an image that would have gone into it. A mount namespace of a child's
// own hides the child's /proc/<pid>/fd.
TEST_F(TemporaryFolder, ThatCannotBeOpenedAnyMoreIsNamedInTheLog) {
  if (::geteuid() != 0) GTEST_SKIP() << "a mount namespace of the test's own needs root";
  WriteImage("image.png");
  const std::string model = Write("model.skp", kTexturedTriangle);
  // The child's answer comes back as a string: the log on failure, or a bracketed marker that
  // fails the comparison.
  const std::string answer = InChildAs(kRoot, [&]() -> std::string {
    // getpid in the child names the child's own descriptor folder.
    const std::string descriptors = "/proc/" + std::to_string(::getpid()) + "/fd";
    // The child gets a mount namespace of its own, made private so that the tmpfs laid over the
    // descriptor folder stays inside the child and hides the held folder's descriptor.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("none", descriptors.c_str(), "tmpfs", 0, nullptr) != 0) {
      // The reason the namespace could not be set up, so the expectation fails showing it.
      return std::string("<cannot hide /proc/self/fd: ") + std::strerror(errno) + ">";
    }
    CTavrinSketchUpReader reader;
    reader.SetTemporaryFolder(CTavrinString((Folder() + "tex").c_str()));
    // The held folder moves away before the read, so nothing is left at its path.
    std::filesystem::rename(Folder() + "tex", Folder() + "moved");
    if (reader.Read(CTavrinString(model.c_str())) != nullptr) return "<imported>";
    return ErrorLog();
  });
  // The message names the folder with its trailing slash.
  EXPECT_EQ(answer,
            "SketchUpTextureWriter::WriteAllTextures failed with HRESULT 0x80004005: SketchUpTextureWriter::"
            "WriteAllTextures: cannot open the folder " + Folder() + "tex/: No such file or directory\n");
  // Nothing was written into the moved folder.
  EXPECT_TRUE(std::filesystem::is_empty(Folder() + "moved"));
}

TEST_F(TemporaryFolder, IsMadeWithItsParentsAndNamedAbsoluteWithOneTrailingSlash) {
  Write("file", "x");
  struct Case {
    std::string given;
    std::string answer;
  };
  // Traced cases. "./a//b/../c" drops the dot, the doubled slash and "b/..", giving a/c below the
  // current folder. Empty and "." give the current folder itself. "/" keeps its single slash. A
  // path through the regular file "file" cannot be made and gives the empty string.
  const Case cases[] = {
      {"new/deeper", Folder() + "new/deeper/"},
      {"new/deeper/", Folder() + "new/deeper/"},
      {"./a//b/../c", Folder() + "a/c/"},
      {"", Folder()},
      {".", Folder()},
      {"/", "/"},
      {Folder() + "abs", Folder() + "abs/"},
      {"file/below", ""},
      {"file", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.given);
    // MakeFolderPath both makes the folder and returns its name.
    EXPECT_EQ(CTavrinSketchUpReader::MakeFolderPath(CTavrinString(c.given.c_str())).ToUtf8(), c.answer);
    if (!c.answer.empty()) {
      // Only a non-empty answer names a folder that must now exist.
      EXPECT_TRUE(Exists(c.answer));
    }
  }
}

using ExpectedHeap = SketchUpImportTest;

// The heap a conversion is expected to take is one multiple of its model file's size, whatever the
// file's name; a path that names no file expects nothing.
TEST_F(ExpectedHeap, IsOneMultipleOfTheModelFileSize) {
  const auto expected = [](const std::string& path) {
    return CTavrinSketchUpReader::ExpectedHeapBytes(CTavrinString(path.c_str()));
  };
  const std::string small = Write("small.skp", kTexturedTriangle);
  // 100000 spaces before the description and a non-ASCII name: the size decides, and the name does
  // not.
  const std::string large = Write("gro\u00dfes Modell.skp", std::string(100000, ' ') + kTexturedTriangle);
  const std::size_t smallBytes = std::filesystem::file_size(small);
  // Bytes expected per byte of the file, which must be more than one.
  const std::size_t perByte = expected(small) / smallBytes;
  EXPECT_GT(perByte, 1u);
  // The small file's answer is a whole multiple of its size.
  EXPECT_EQ(expected(small), perByte * smallBytes);
  EXPECT_EQ(expected(large), perByte * std::filesystem::file_size(large));
  // A missing file and a folder both give 0.
  EXPECT_EQ(expected(Folder() + "missing.skp"), 0u);
  EXPECT_EQ(expected(Folder()), 0u);
}

// Sets or removes an environment variable for the length of a scope.
class ScopedVariable {
 public:
  // Only the pointer to the name is kept, so the name must outlive the object; the callers pass
  // literals. A null value unsets the variable.
  ScopedVariable(const char* name, const char* value) : name_(name) {
    // Remembers any old value before it is overwritten.
    if (const char* old = std::getenv(name)) old_ = old, hadOld_ = true;
    if (value != nullptr) {
      ::setenv(name, value, 1);
    } else {
      ::unsetenv(name);
    }
  }
  // Puts back the old value, or unsets a variable that was not set before.
  ~ScopedVariable() {
    if (hadOld_) {
      ::setenv(name_, old_.c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  const char* name_;
  std::string old_;
  bool hadOld_ = false;
};

TEST_F(TemporaryFolder, ComesFromTheEnvironment) {
  struct Case {
    const char* temp;    // TAVRIN_TEMP_DIR, null: unset
    const char* tmpdir;  // TMPDIR, null: unset
    const char* answer;
  };
  // Traced cases. TAVRIN_TEMP_DIR wins as given, even when relative or empty. Otherwise TMPDIR is
  // used, with its doubled slash folded and one trailing slash. An empty or unset TMPDIR gives
  // /tmp/.
  const Case cases[] = {
      {"relative/textures", "/elsewhere", "relative/textures"},
      {"", "/elsewhere", ""},
      {nullptr, "/var/scratch//here/", "/var/scratch/here/"},
      {nullptr, "", "/tmp/"},
      {nullptr, nullptr, "/tmp/"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.temp ? c.temp : "(unset)") + " / " + (c.tmpdir ? c.tmpdir : "(unset)"));
    // Both variables are set per case and restored at the end of each pass, in reverse order.
    ScopedVariable temp("TAVRIN_TEMP_DIR", c.temp);
    ScopedVariable tmpdir("TMPDIR", c.tmpdir);
    EXPECT_EQ(CTavrinSketchUpReader::TempFolderPath().ToUtf8(), c.answer);
  }
}

TEST_F(TemporaryFolder, ARelativeEnvironmentFolderIsMadeBelowTheCurrentFolder) {
  ScopedVariable temp("TAVRIN_TEMP_DIR", "made/here");
  // The relative value is made below the current folder and named absolute, with a trailing slash.
  EXPECT_EQ(CTavrinSketchUpReader::MakeFolderPath(CTavrinSketchUpReader::TempFolderPath()).ToUtf8(),
            Folder() + "made/here/");
  EXPECT_TRUE(Exists("made/here"));
}

// The folders of the system temporary folder below the scratch folder (named "shared/", sticky and
// writable by everyone, as /tmp is), by name.
std::vector<std::string> SharedEntries(const std::string& shared) {
  std::vector<std::string> names;
  // Every entry's file name, folders or not.
  for (const auto& entry : std::filesystem::directory_iterator(shared)) names.push_back(entry.path().filename());
  // Sorted, because a directory iterator's order is unspecified.
  std::sort(names.begin(), names.end());
  return names;
}

class PrivateFolder : public TemporaryFolder {
 protected:
  // shared/ is set up like /tmp: sticky, and writable by everyone.
  void SetUp() override {
    shared_ = Folder() + "shared/";
    ASSERT_TRUE(std::filesystem::create_directory(shared_));
    ASSERT_EQ(::chmod(shared_.c_str(), 01777), 0);
    WriteImage("image.png");
  }
  std::string shared_;
  // Both variables are unset for the test's length and restored afterwards; members are made
  // before SetUp runs.
  ScopedVariable temp_{"TAVRIN_TEMP_DIR", nullptr};
  ScopedVariable tmpdir_{"TMPDIR", nullptr};
};

// The system temporary folder is shared by every user: each import without TAVRIN_TEMP_DIR puts its
// images into a new folder of its own there, which nobody else can enter, and the materials name them
// there. A second import, even by the same reader, never touches the first one's images.
TEST_F(PrivateFolder, EachImportWithoutTheVariableMakesItsOwnFolderInTheSystemOne) {
  ::setenv("TMPDIR", shared_.c_str(), 1);
  const std::string model = Write("model.skp", kTexturedTriangle);
  CTavrinSketchUpReader reader;
  // The reader takes its folder from the environment once, with TMPDIR already pointing at shared.
  reader.SetTemporaryFolderFromEnvironment();
  std::vector<std::string> folders;
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    CTavrinDocument* document = reader.Read(CTavrinString(model.c_str()));
    ASSERT_NE(document, nullptr) << ErrorLog();
    const std::vector<CTavrinMaterial*> materials = MaterialsOf(document);
    ASSERT_EQ(materials.size(), 1u);
    const std::filesystem::path texture = TextureOf(materials[0]);
    EXPECT_EQ(texture.filename(), "brick.png");
    const std::string folder = texture.parent_path().filename();
    // The private folder sits directly in shared.
    EXPECT_EQ(texture.parent_path().parent_path().string() + "/", shared_);
    // The private folder's name is "skpconvert-" plus six characters.
    EXPECT_TRUE(folder.starts_with("skpconvert-") && folder.size() == std::string("skpconvert-XXXXXX").size())
        << folder;
    struct stat status {};
    ASSERT_EQ(::stat(texture.parent_path().c_str(), &status), 0);
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Only the owner may enter, read or write it, and no special bits are set.
    EXPECT_EQ(status.st_mode & 07777, 0700u);
    // It belongs to the user who ran the import.
    EXPECT_EQ(status.st_uid, ::geteuid());
    EXPECT_EQ(Read(texture), Read("image.png"));
    folders.push_back(folder);
  }
  std::sort(folders.begin(), folders.end());
  // shared holds exactly the two folders, one per run.
  EXPECT_EQ(SharedEntries(shared_), folders) << "two imports, two folders";
}

// A folder that no material names would only gather in the shared folder.
struct LeftFolderCase {
  const char* name;
  const char* description;  // the model; an image it names is image.png
  bool imports;
};

// In none of these four cases is a folder left behind. The plain model has no images, and each
// failing import takes its folder away again, whether it failed while the images were written,
// after that, or at opening.
const LeftFolderCase kLeftFolders[] = {
    {"ModelWithoutImages", R"({"materials": [{"name": "M", "color": [1, 2, 3]}],
       "entities": {"faces": [{"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     true},
    {"ImportFailingAfterTheImagesWereWritten",
     R"({"test": {"fail": [{"call": "SketchUpTextureWriter::GetTextureFileName"}]},
       "materials": [{"name": "M", "texture": {"name": "t.png", "image": "image.png"}}],
       "entities": {"faces": [{"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     false},
    {"ImportFailingWhileTheImagesAreWritten",
     R"({"test": {"fail": [{"call": "SketchUpTextureWriter::WriteAllTextures"}]},
       "materials": [{"name": "M", "texture": {"name": "t.png", "image": "image.png"}}],
       "entities": {"faces": [{"front": "M", "points": [[0,0,0], [1,0,0], [0,1,0]], "polygons": [[1,2,3]]}]}})",
     false},
    {"ModelThatCannotBeOpened", "{", false},
};

class PrivateFolderLeft : public PrivateFolder, public ::testing::WithParamInterface<LeftFolderCase> {};

TEST_P(PrivateFolderLeft, OnlyWhenItHoldsImagesThatAMaterialNames) {
  const LeftFolderCase& c = GetParam();
  ::setenv("TMPDIR", shared_.c_str(), 1);
  CTavrinSketchUpReader reader;
  reader.SetTemporaryFolderFromEnvironment();
  CTavrinDocument* document = reader.Read(CTavrinString(Write("model.skp", c.description).c_str()));
  EXPECT_EQ(document != nullptr, c.imports) << ErrorLog();
  // shared ends empty whether or not the import succeeded.
  EXPECT_THAT(SharedEntries(shared_), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, PrivateFolderLeft, ::testing::ValuesIn(kLeftFolders), Testing::CaseName{});

// The materials, and the MTL and FBX files after them, hold UTF-8: a folder whose name is not UTF-8
// could only be named as another folder. The import fails saying so, and no folder is made.
struct NotUtf8Case {
  const char* name;
  const char* variable;
  const char* below;  // the variable's value below the scratch folder
  const char* shown;  // as the log shows it
};

// A lone byte \xe9, and a UTF-8 lead byte \xc3 with nothing after it, are not valid UTF-8. The log
// shows each as \x followed by two hex digits.
const NotUtf8Case kNotUtf8[] = {
    {"TextureFolderInLatin1", "TAVRIN_TEMP_DIR", "caf\xe9", "caf\\xe9"},
    {"TextureFolderCutInACharacter", "TAVRIN_TEMP_DIR", "images/\xc3", "images/\\xc3"},
    {"SystemTemporaryFolderInLatin1", "TMPDIR", "t\xe9mp", "t\\xe9mp"},
};

class NotUtf8Folder : public PrivateFolder, public ::testing::WithParamInterface<NotUtf8Case> {};

TEST_P(NotUtf8Folder, FailsTheImportSayingWhyAndMakesNoFolder) {
  const NotUtf8Case& c = GetParam();
  const std::string model = Write("model.skp", kTexturedTriangle);
  // The scratch folder's entries beforehand, to show afterwards that the import made none.
  const std::vector<std::string> before = SharedEntries(Folder());
  ::setenv(c.variable, (Folder() + c.below).c_str(), 1);
  CTavrinSketchUpReader reader;
  reader.SetTemporaryFolderFromEnvironment();
  EXPECT_EQ(reader.Read(CTavrinString(model.c_str())), nullptr);
  // The log names the folder, shown escaped, and the variable that gave it.
  EXPECT_EQ(ErrorLog(), "The folder for texture images " + Folder() + c.shown + " (" + c.variable +
                            ") is not valid UTF-8: the materials could not name it\n");
  std::vector<std::string> after = SharedEntries(Folder());
  // The failing import writes error_log.txt; everything else must be as it was.
  after.erase(std::remove(after.begin(), after.end(), "error_log.txt"), after.end());
  EXPECT_EQ(after, before);
}

INSTANTIATE_TEST_SUITE_P(SketchUpImport, NotUtf8Folder, ::testing::ValuesIn(kNotUtf8), Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
