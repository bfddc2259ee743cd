// The component's description tree, read directly (the component exports only its entry point, so
// its parser's sources are compiled into this test): every value of a text is in the tree as
// nlohmann's parser reads it, however the tree holds it (flat rows, values spread over the arena's
// blocks, large arrays in blocks of their own); the faces a sink takes are whole while it reads them,
// and what the tree gives back after each face leaves the values read after it intact.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "components/sketchup_reader/json_tree.h"
#include "tests/support/case_name.h"

namespace Tavrin::Testing {
namespace {

using SketchUpReader::FaceSink;
using SketchUpReader::JsonMember;
using SketchUpReader::JsonPlace;
using SketchUpReader::JsonValue;
using SketchUpReader::NumberArray;
using Json = nlohmann::json;

// The tree as nlohmann's value; a list of faces taken by a sink becomes the faces' numbers.
Json ToJson(const JsonValue& value) {
  // Every kind except arrays returns inside the switch. Arrays break out to the code below,
  // because the tree stores them in several forms.
  switch (value.kind) {
    case JsonValue::Kind::kNull: return nullptr;
    case JsonValue::Kind::kBool: return value.boolean;
    case JsonValue::Kind::kNumber: return value.NumberValue();
    case JsonValue::Kind::kString: return std::string(value.Text());
    case JsonValue::Kind::kObject: {
      Json object = Json::object();
      // Members are visited in tree order and added under their keys. A key that repeats
      // overwrites the earlier entry in the nlohmann object.
      for (const JsonMember& member : value.Members()) object[std::string(member.key)] = ToJson(member.value);
      return object;
    }
    case JsonValue::Kind::kArray: break;
  }
  Json array = Json::array();
  // The kNumbers form holds the whole array as one run of doubles.
  if (value.flat == JsonValue::Flat::kNumbers) {
    for (double number : value.Numbers()) array.push_back(number);
  } else if (value.flat == JsonValue::Flat::kRows) {
    for (std::size_t row = 0; row < value.RowCount(); ++row) {
      Json numbers = Json::array();
      for (std::size_t k = 0; k < value.RowSize(row); ++k) {
        numbers.push_back(value.holdsIntegers ? value.IntegerRow(row)[k] : value.Row(row)[k]);
      }
      array.push_back(numbers);
    }
  } else if (value.FaceCount() > 0) {
    for (std::size_t face = 0; face < value.FaceCount(); ++face) array.push_back(value.FirstFace() + face);
  } else {
    // The last form is a general array of items, converted one by one and recursively.
    for (const JsonValue& item : value.Items()) array.push_back(ToJson(item));
  }
  // Size() must agree with the number of items produced, whichever form the array was held in.
  EXPECT_EQ(array.size(), value.Size());
  return array;
}

// `text` `times` times between `open` and `close`.
std::string Repeat(std::string_view open, std::string_view text, int times, std::string_view close,
                   std::string_view separator = ",") {
  // For example, Repeat("[", "1", 3, "]") gives "[1,1,1]". An empty separator together with an
  // empty open and close gives plain repetition, as the deep-nesting case uses.
  std::string repeated(open);
  for (int i = 0; i < times; ++i) {
    if (i > 0) repeated += separator;
    repeated += text;
  }
  repeated += close;
  return repeated;
}

// `count` strings (and keys) of about 60 bytes, each different.
std::string ManyStrings(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    // A comma goes before every object except the first. The key carries i, so no two keys are
    // equal.
    text += i > 0 ? R"(,{"key number )" : R"({"key number )";
    text += std::to_string(i);
    text += R"( of many": "value \u00e9\n )";
    // Adding i % 40 extra x characters varies the string lengths, so the strings fall at differing
    // offsets within the arena's blocks.
    text.append(static_cast<std::size_t>(i % 40), 'x');
    text += "\"}";
  }
  return text + "]";
}

// `count` rows of 1 to 4 numbers.
std::string VaryingRows(int count) {
  std::string text = "[";
  for (int i = 0; i < count; ++i) {
    text += i > 0 ? ",[" : "[";
    // Row i has i % 4 + 1 numbers, each i * 4 + k plus one half. For example, row 2 is
    // [8.5,9.5,10.5] and row 4 is [16.5].
    for (int k = 0; k <= i % 4; ++k) {
      if (k > 0) text += ',';
      text += std::to_string(i * 4 + k);
      text += ".5";
    }
    text += "]";
  }
  return text + "]";
}

// An object of kMaxJsonMembers members.
std::string LargestObject() {
  std::string text = "{";
  // The members run from "k0": [0] up to kMaxJsonMembers - 1, each holding a one-number array, so
  // the object has exactly the most members the parser allows.
  for (std::size_t i = 0; i < SketchUpReader::kMaxJsonMembers; ++i) {
    text += i > 0 ? ", \"k" : "\"k";
    text += std::to_string(i);
    text += "\": [";
    text += std::to_string(i);
    text += "]";
  }
  return text + "}";
}

// The name becomes the test's name through CaseName. The text is parsed both by the tree and by
// nlohmann.
struct TreeCase {
  const char* name;
  std::string text;
};

class TreeValues : public ::testing::TestWithParam<TreeCase> {};

TEST_P(TreeValues, AreTheValuesOfTheText) {
  // No sink is given, so faces stay in the tree as ordinary objects.
  const SketchUpReader::JsonParseResult parsed = SketchUpReader::ParseJson(GetParam().text);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  EXPECT_EQ(ToJson(parsed.root), Json::parse(GetParam().text));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TreeValues,
    ::testing::Values(
        TreeCase{"Scalars", R"([null, true, false, 0, -0.5, 1e300, 12345678901234567890, "text"])"},
        TreeCase{"ARootScalar", R"("just a string")"},
        TreeCase{"StringsWithEscapes",
                 R"({"a\"b\\c": "\u00e9\ud83d\ude00\\\/\b\f\n\r\t é😀", "": "", "\u0041": "\"", "k": "a\u0000b"})"},
        TreeCase{"EmptyValues", R"({"a": [], "b": {}, "c": [[]], "d": [{}], "e": "", "f": [[], []], "g": [[[]]]})"},
        TreeCase{"NestedArraysAndObjects",
                 R"([[1, [2, [3, {"x": [4, 5], "y": {"z": [[6], [7, 8]]}}]]], {"w": [{"v": [null, {"u": "t"}]}]}])"},
        TreeCase{"RowsOfDifferentLengths", "[[1, 2, 3], [4], [5, 6], [], [7, 8, 9, 10]]"},
        TreeCase{"RowsFollowedByOtherItems", R"([[1, 2], [3, "four"], [5], 6, [[7]], {"eight": [8]}])"},
        TreeCase{"ARowThatHoldsAnArray", "[[1, 2], [3, [4, 5]], [6]]"},
        TreeCase{"NumbersFollowedByOtherItems", R"([1, 2, [3], "four", {"five": 5}, 6])"},
        TreeCase{"NumbersThenRows", "[[1], 2, [3, 4]]"},
        TreeCase{"RowsOneAfterAnotherWithAndWithoutSpaces",
                 R"({"a": [[1,2],[3],[-4,5]], "b": [[6] ,[7],[8,[9]]], "c": [[1],"two"], "d": [[1],[]], "e": [[0],{}]})"},
        TreeCase{"NumbersTheShortReadingLeavesToTheFullOne",
                 "[[1.5,2],[123456789012345678901,1e-300,0.1e23,2],[9007199254740993.5,-0,-0.0,0.000001],[4,1E2]]"},
        TreeCase{"AnObjectOfTheMostMembers", LargestObject()},
        TreeCase{"DeepNesting", Repeat("", "[", 200, "", "") + "1, {\"deep\": [2]}" + Repeat("", "]", 200, "", "")},
        TreeCase{"ManyStringsAcrossArenaBlocks", ManyStrings(5000)},
        TreeCase{"AStringLargerThanABlock", Repeat("[\"", "y", 300000, "\", \"after\"]", "")},
        TreeCase{"ManyArraysOfOneItem", Repeat("[", R"([{"a": [1]}])", 10000, "]")},
        TreeCase{"ALargeArrayOfNumbers", Repeat("[", "1.25,-2", 70000, "]")},
        TreeCase{"LargeRows", Repeat("[", "[1,2.5,3]", 50000, "]")},
        TreeCase{"LargeRowsOfVaryingLength", VaryingRows(20000)}),
    Testing::CaseName{});

// A face as nlohmann's value; the points of a large one only counted, with their last row.
Json FaceJson(Json face) {
  // A face whose points array has more than 1000 rows is reduced to its row count and its last
  // row, the same shape RecordingSink records, so that the comparison of very large faces stays
  // small.
  if (face.contains("points") && face["points"].size() > 1000) {
    face["points"] = Json{{"rows", face["points"].size()}, {"last", face["points"].back()}};
  }
  return face;
}

// Records each face while the parse runs; a face named "take" has its points taken into `points`.
class RecordingSink final : public FaceSink {
 public:
  // One recorded JSON value per TakeFace call, in the order the parser hands the faces over.
  std::vector<Json> faces;
  // The dotted path of each face, in the same order as faces.
  std::vector<std::string> places;
  // This receives the point numbers moved out of the face named "take".
  NumberArray points;
  // The address of the taken face's numbers before the move. It is compared with the address after
  // the move to show that nothing was copied.
  const double* takenFrom = nullptr;

  // The face is recorded while the parse is still running, so this shows that its values are whole
  // at that moment. The returned index is the number the tree keeps for this face.
  std::size_t TakeFace(JsonValue& face, const JsonPlace& place, std::string&) override {
    Json recorded = Json::object();
    for (const JsonMember& member : face.Members()) {
      const JsonValue& value = member.value;
      if (member.key == "points" && value.Size() > 1000) {
        // Row returns a pointer to the last row's doubles. All three are read, which assumes rows
        // of three, as the large faces in this file have.
        const double* last = value.Row(value.RowCount() - 1);
        recorded["points"] = Json{{"rows", value.RowCount()}, {"last", {last[0], last[1], last[2]}}};
      } else {
        recorded[std::string(member.key)] = ToJson(value);
      }
    }
    faces.push_back(recorded);
    places.push_back(place.Text());
    // Find answers null when the face has no "name" member, so the text comparison is guarded.
    if (const JsonValue* name = face.Find("name"); name != nullptr && name->Text() == "take") {
      takenFrom = face.Find("points")->Numbers().data();
      // MoveTo empties the face's numbers into the sink's pool. The values the parser reads
      // afterwards must survive this, as the later comparison of "transform" and "after" checks.
      face.Find("points")->Numbers().MoveTo(points);
    }
    // Indices run 0, 1, 2, ... across all faces, including faces nested in groups.
    return faces.size() - 1;
  }
};

TEST(FaceSink, TakesEachFaceWholeAndKeepsWhatFollows) {
  std::string text =
      R"({"entities": {"faces": [{"name": "first", "polygons": [[1,2,3],[-1,2,3,4]], "points": [[0,0,0]]},)"
      R"( {"name": "halves", "polygons": [[1,2,3.5]], "front": "a long material name that is not short"},)";
  // 45000 copies of [1,2,3] plus [6,7,8] make 45001 rows, more than 1000, so this face is recorded
  // in reduced form and its points are left in the tree.
  text += Repeat(R"( {"name": "big and left", "points": [)", "[1,2,3]", 45000, R"(,[6,7,8]]}],)");
  text += R"( "groups": [{"name": "a group read after the faces", "entities": {"faces": [)";
  // 45000 rows of [0.5,1,2] plus [3,4,5] make 45001 rows of 3 numbers, which is 135003 numbers,
  // the size expected once they are taken.
  text += Repeat(R"({"name": "take", "points": [)", "[0.5,1,2]", 45000, R"(,[3,4,5]], "polygons": [[1,2,3]]})");
  text += R"(]}, "transform": {"translation": [1, 2, 3]}}]}, "after": [")";
  // A 100-character string and a nested array follow all the faces, to check that what is read
  // after a taken face stays intact.
  text += Repeat("", "z", 100, R"(", [1, [2]]]})", "");
  RecordingSink sink;
  const SketchUpReader::JsonParseResult parsed = SketchUpReader::ParseJson(text, &sink);
  ASSERT_TRUE(parsed.ok) << parsed.error;

  // The expected tree is nlohmann's reading of the text, with each faces array then replaced by
  // the indices the sink returned.
  Json expected = Json::parse(text);
  Json& topFaces = expected["entities"]["faces"];
  Json& groupFaces = expected["entities"]["groups"][0]["entities"]["faces"];
  const std::vector<Json> expectedFaces = {FaceJson(topFaces[0]), FaceJson(topFaces[1]), FaceJson(topFaces[2]),
                                           FaceJson(groupFaces[0])};
  topFaces = Json::array({0, 1, 2});
  groupFaces = Json::array({3});
  EXPECT_EQ(ToJson(parsed.root), expected);
  ASSERT_EQ(sink.faces.size(), expectedFaces.size());
  for (std::size_t i = 0; i < expectedFaces.size(); ++i) EXPECT_EQ(sink.faces[i], expectedFaces[i]) << "face " << i;
  EXPECT_EQ(sink.places, (std::vector<std::string>{"entities.faces[0]", "entities.faces[1]", "entities.faces[2]",
                                                   "entities.groups[0].entities.faces[0]"}));
  // A large array moves into an empty pool whole, without a copy.
  EXPECT_EQ(sink.points.size(), 135003u);
  // The equal addresses show that MoveTo handed over the buffer itself rather than copying the
  // numbers.
  EXPECT_EQ(sink.points.data(), sink.takenFrom);
}

TEST(FaceSink, HoldsPolygonsAsIntegersUntilOneIsNot) {
  // An unnamed sink that records, for each face, whether its polygons were held as integers, along
  // with their values.
  struct : FaceSink {
    std::vector<bool> integers;
    std::vector<Json> polygons;
    std::size_t TakeFace(JsonValue& face, const JsonPlace&, std::string&) override {
      integers.push_back(face.Find("polygons")->holdsIntegers);
      polygons.push_back(ToJson(*face.Find("polygons")));
      return integers.size() - 1;
    }
  } sink;
  // Face 0 has only whole numbers within int32, including -0, 1.0 and 2e0. Face 1 has 6.5. Face 2
  // has 2147483648, one above the int32 maximum. Face 3 has -2147483649, one below the minimum.
  const std::string text =
      R"({"faces": [{"polygons": [[1,2,3],[-4,5,2147483647,-2147483648],[1234567890,-0,1.0,2e0]]},)"
      R"( {"polygons": [[1,2,3],[4,5,6.5],[7,8]]}, {"polygons": [[1,2,3],[2147483648,-1]]},)"
      R"( {"polygons": [[1],[-2147483649]]}]})";
  const SketchUpReader::JsonParseResult parsed = SketchUpReader::ParseJson(text, &sink);
  ASSERT_TRUE(parsed.ok) << parsed.error;
  // Only face 0 keeps integers. A single fraction, or a single value out of int32 range, switches
  // a face's polygons to doubles.
  EXPECT_EQ(sink.integers, (std::vector<bool>{true, false, false, false}));
  const Json faces = Json::parse(text)["faces"];
  ASSERT_EQ(sink.polygons.size(), faces.size());
  // The values match nlohmann's in either form, because ToJson reads IntegerRow or Row according
  // to the flag.
  for (std::size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(sink.polygons[i], faces[i]["polygons"]) << "face " << i;
}

}  // namespace
}  // namespace Tavrin::Testing
