#pragma once
// A compact tree of a JSON text, read with nlohmann's SAX parser. Arrays of numbers and arrays of
// arrays of numbers (the bulk of a model: points, normals, polygons) are stored flat, one double per
// number, so a mesh of a million triangles costs a few allocations instead of millions of nodes.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Tavrin::SketchUpReader {

class JsonValue {
 public:
  enum class Kind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

  Kind kind = Kind::kNull;
  bool boolean = false;
  double number = 0.0;
  std::string text;

  // Arrays: the items, unless the array is held flat (below).
  std::vector<JsonValue> items;
  // Objects: the members in the order of the text; keys are unique.
  std::vector<std::pair<std::string, JsonValue>> members;

  // Flat arrays: kNumbers holds every item in `numbers`; kRows holds arrays of numbers, row i being
  // numbers[rowStarts[i]] up to numbers[rowStarts[i + 1]].
  enum class Flat : std::uint8_t { kNone, kNumbers, kRows };
  Flat flat = Flat::kNone;
  std::vector<double> numbers;
  std::vector<std::size_t> rowStarts;

  bool IsArray() const { return kind == Kind::kArray; }
  bool IsObject() const { return kind == Kind::kObject; }
  // The number of items of an array, however it is stored.
  std::size_t Size() const;
  // True for an array whose items are all numbers (an empty array included).
  bool IsNumberArray() const { return IsArray() && (flat == Flat::kNumbers || Size() == 0); }
  // True for an array whose items are all arrays of numbers (an empty array included).
  bool IsRowArray() const { return IsArray() && (flat == Flat::kRows || Size() == 0); }
  std::size_t RowCount() const { return flat == Flat::kRows ? rowStarts.size() - 1 : 0; }
  std::size_t RowSize(std::size_t row) const { return rowStarts[row + 1] - rowStarts[row]; }
  const double* Row(std::size_t row) const { return numbers.data() + rowStarts[row]; }

  // The member named `key`, or null.
  const JsonValue* Find(std::string_view key) const;

  // Turns a flat array into ordinary items.
  void Unflatten();
};

// A short human name of a kind: "a number", "an object".
const char* KindName(JsonValue::Kind kind);

struct JsonParseResult {
  bool ok = false;
  JsonValue root;
  std::string error;  // "line 3, column 7: ..." or "<path>: ..." when not ok
};

// Parses `text` as one JSON value. Objects hold at most kMaxJsonMembers members, with unique keys;
// values nest at most kMaxJsonDepth deep; numbers must be finite doubles.
inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxJsonMembers = 64;
JsonParseResult ParseJson(std::string_view text);

}  // namespace Tavrin::SketchUpReader
