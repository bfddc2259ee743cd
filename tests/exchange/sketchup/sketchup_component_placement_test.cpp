// Components through the import and the OBJ export: every placement of a definition is written, face
// by face, at its own place, however the definitions nest, share and order themselves.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "exchange/obj/obj_writer.h"
#include "tests/exchange/sketchup/import_fixture.h"
#include "tests/support/case_name.h"

namespace Tavrin::Testing {
namespace {

using Point = std::array<double, 3>;

struct Triangle {
  std::string material;
  std::array<Point, 3> corners;
};

// A placement as the descriptions below write it: turned about z by `degrees`, then moved.
struct Placement {
  double degrees = 0;
  Point translation{};
};

// `p` placed by `chain`, outermost placement first.
Point Place(Point p, const std::vector<Placement>& chain) {
  for (auto step = chain.rbegin(); step != chain.rend(); ++step) {
    const double a = step->degrees * std::numbers::pi / 180.0;
    const Point turned{std::cos(a) * p[0] - std::sin(a) * p[1], std::sin(a) * p[0] + std::cos(a) * p[1], p[2]};
    for (int i = 0; i < 3; ++i) p[i] = turned[i] + step->translation[i];
  }
  return p;
}

Triangle Placed(const std::string& material, const std::array<Point, 3>& corners,
                const std::vector<Placement>& chain) {
  return {material, {Place(corners[0], chain), Place(corners[1], chain), Place(corners[2], chain)}};
}

// The triangles of an OBJ file: each face line's corners by position, under its "usemtl" material.
std::vector<Triangle> TrianglesOf(const std::string& obj) {
  std::vector<Point> positions;
  std::vector<Triangle> triangles;
  std::string material;
  std::istringstream lines(obj);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream fields(line);
    std::string keyword;
    fields >> keyword;
    if (keyword == "v") {
      Point& p = positions.emplace_back();
      fields >> p[0] >> p[1] >> p[2];
    } else if (keyword == "usemtl") {
      fields >> material;
    } else if (keyword == "f") {
      Triangle& triangle = triangles.emplace_back();
      triangle.material = material;
      std::string corner;
      int count = 0;
      while (fields >> corner) {
        const long index = std::stol(corner);  // the position number before the first '/'
        if (count < 3 && index >= 1 && static_cast<size_t>(index) <= positions.size()) {
          triangle.corners[count] = positions[static_cast<size_t>(index) - 1];
        }
        ++count;
      }
      EXPECT_EQ(count, 3) << line;
    }
  }
  return triangles;
}

bool SamePoint(const Point& a, const Point& b) {
  for (int i = 0; i < 3; ++i) {
    if (std::abs(a[i] - b[i]) > 1e-4) return false;  // "%g" keeps six digits
  }
  return true;
}

// The same material and the same three corners, in any order (the writer may turn a face around).
bool SameTriangle(const Triangle& a, const Triangle& b) {
  if (a.material != b.material) return false;
  for (const Point& corner : a.corners) {
    if (!SamePoint(corner, b.corners[0]) && !SamePoint(corner, b.corners[1]) && !SamePoint(corner, b.corners[2])) {
      return false;
    }
  }
  return true;
}

std::string Describe(const Triangle& t) {
  std::ostringstream text;
  text << t.material;
  for (const Point& p : t.corners) text << " (" << p[0] << ", " << p[1] << ", " << p[2] << ")";
  return text.str();
}

// Every expected triangle is written exactly once, and nothing else is.
void ExpectTriangles(const std::vector<Triangle>& written, const std::vector<Triangle>& expected) {
  EXPECT_EQ(written.size(), expected.size());
  std::vector<bool> used(written.size(), false);
  for (const Triangle& want : expected) {
    bool found = false;
    for (size_t i = 0; i < written.size() && !found; ++i) {
      if (!used[i] && SameTriangle(written[i], want)) used[i] = found = true;
    }
    EXPECT_TRUE(found) << "not written: " << Describe(want);
  }
  for (size_t i = 0; i < written.size(); ++i) {
    EXPECT_TRUE(used[i]) << "not expected: " << Describe(written[i]);
  }
}

constexpr std::array<Point, 3> kFlat{{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}};
constexpr std::array<Point, 3> kUpright{{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}};
constexpr std::array<Point, 3> kSide{{{0, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

struct PlacementCase {
  const char* name;
  std::string description;
  std::vector<Triangle> expected;
};

// A definition that holds both a face and an instance, used at the top level after a group that
// holds an instance of its own.
PlacementCase SharedDefinitionBehindAGroup() {
  return {"SharedDefinitionBehindAGroup", R"({
    "camera": {"position": [0,0,-1], "target": [0,0,0]},
    "materials": [{"name": "Red", "color": [200,0,0]}, {"name": "Blue", "color": [0,0,200]}],
    "definitions": [
      {"name": "Inner", "entities": {"faces": [{"front": "Red", "points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}]}},
      {"name": "Outer", "entities": {
        "faces": [{"front": "Blue", "points": [[0,0,0],[1,0,0],[0,0,1]], "polygons": [[1,2,3]]}],
        "instances": [{"name": "i", "definition": "Inner", "transform": {"translation": [0,0,5]}}]}}],
    "entities": {
      "groups": [{"entities": {"instances": [{"definition": "Inner", "transform": {"translation": [20,0,0]}}]}}],
      "instances": [{"definition": "Outer", "transform": {"translation": [10,0,0]}}]}})",
          {Placed("Red", kFlat, {{0, {20, 0, 0}}}), Placed("Blue", kUpright, {{0, {10, 0, 0}}}),
           Placed("Red", kFlat, {{0, {10, 0, 0}}, {0, {0, 0, 5}}})}};
}

// Three levels of definitions, each named before it is defined, reached through groups and
// instances at every level, with faces beside the instances at every level.
PlacementCase ThreeLevels() {
  const Placement top{90, {100, 0, 0}}, inGroup{0, {0, 50, 0}}, mid1{0, {0, 0, 10}}, mid2{180, {5, 0, 0}},
      leaf{90, {0, 0, 1}}, group{0, {-30, 0, 0}};
  std::vector<Triangle> expected;
  for (const std::vector<Placement>& outer : {std::vector<Placement>{top}, {group, inGroup}}) {
    expected.push_back(Placed("Blue", kUpright, outer));
    for (const Placement& mid : {mid1, mid2}) {
      std::vector<Placement> chain = outer;
      chain.push_back(mid);
      expected.push_back(Placed("Green", kSide, chain));
      chain.push_back(leaf);
      expected.push_back(Placed("Red", kFlat, chain));
    }
  }
  expected.push_back(Placed("Red", kFlat, {}));
  return {"ThreeLevels", R"({
    "materials": [{"name": "Red", "color": [200,0,0]}, {"name": "Green", "color": [0,200,0]},
                  {"name": "Blue", "color": [0,0,200]}],
    "definitions": [
      {"name": "Top", "entities": {
        "faces": [{"front": "Blue", "points": [[0,0,0],[1,0,0],[0,0,1]], "polygons": [[1,2,3]]}],
        "instances": [
          {"definition": "Mid", "transform": {"translation": [0,0,10]}},
          {"definition": "Mid", "transform": {"rotation": {"axis": [0,0,1], "angle": 180}, "translation": [5,0,0]}}]}},
      {"name": "Mid", "entities": {
        "faces": [{"front": "Green", "points": [[0,0,0],[0,1,0],[0,0,1]], "polygons": [[1,2,3]]}],
        "instances": [{"definition": "Leaf", "transform": {"rotation": {"axis": [0,0,1], "angle": 90}, "translation": [0,0,1]}}]}},
      {"name": "Leaf", "entities": {"faces": [{"front": "Red", "points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}]}}],
    "entities": {
      "faces": [{"front": "Red", "points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}],
      "groups": [{"transform": {"translation": [-30,0,0]}, "entities": {
        "instances": [{"definition": "Top", "transform": {"translation": [0,50,0]}}]}}],
      "instances": [{"definition": "Top", "transform": {"rotation": {"axis": [0,0,1], "angle": 90}, "translation": [100,0,0]}}]}})",
          expected};
}

// One definition placed five times around a circle, each placement turned by its own angle; the
// definition's face inherits the material of each instance.
PlacementCase FiveRotations() {
  std::string instances;
  std::vector<Triangle> expected;
  const char* materials[] = {"Red", "Blue", "Red", "Blue", "Red"};
  for (int i = 0; i < 5; ++i) {
    const double degrees = 72.0 * i + 10.0;
    const Point at{7.0 * i, 3.0 - i, 0.5 * i};
    std::ostringstream entry;
    entry << (i == 0 ? "" : ", ") << R"({"definition": "Spoke", "material": ")" << materials[i]
          << R"(", "transform": {"rotation": {"axis": [0,0,1], "angle": )" << degrees << R"(}, "translation": [)"
          << at[0] << "," << at[1] << "," << at[2] << "]}}";
    instances += entry.str();
    expected.push_back(Placed(materials[i], kUpright, {{degrees, at}}));
    expected.push_back(Placed("Green", kFlat, {{degrees, at}, {0, {2, 0, 0}}}));
  }
  return {"FiveRotations", R"({
    "materials": [{"name": "Red", "color": [200,0,0]}, {"name": "Green", "color": [0,200,0]},
                  {"name": "Blue", "color": [0,0,200]}],
    "definitions": [
      {"name": "Spoke", "entities": {
        "faces": [{"points": [[0,0,0],[1,0,0],[0,0,1]], "polygons": [[1,2,3]]}],
        "groups": [{"transform": {"translation": [2,0,0]}, "entities": {
          "faces": [{"front": "Green", "points": [[0,0,0],[1,0,0],[0,1,0]], "polygons": [[1,2,3]]}]}}]}}],
    "entities": {"instances": [)" + instances + "]}}",
          expected};
}

void PrintTo(const PlacementCase& c, std::ostream* out) { *out << c.name; }

class ComponentPlacement : public SketchUpImportTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(ComponentPlacement, EveryPlacementIsWrittenAtItsOwnPlace) {
  CTavrinDocument* document = Import(GetParam().description);
  ASSERT_NE(document, nullptr) << ErrorLog();
  CTavrinObjWriter writer;
  ASSERT_TRUE(writer.Write(document, CTavrinString((Folder() + "model.obj").c_str()), nullptr, 0));
  ExpectTriangles(TrianglesOf(Read("model.obj")), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Models, ComponentPlacement,
                         ::testing::Values(SharedDefinitionBehindAGroup(), ThreeLevels(), FiveRotations()),
                         Testing::CaseName{});

}  // namespace
}  // namespace Tavrin::Testing
