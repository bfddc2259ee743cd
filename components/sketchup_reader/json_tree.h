#pragma once
// A compact tree of a JSON text, read in one pass. Arrays of numbers and arrays of
// arrays of numbers (the bulk of a model: points, normals, polygons) are stored flat, one double per
// number, so a mesh of a million triangles costs a few allocations instead of millions of nodes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/sketchup_reader/flat_array.h"

namespace Tavrin::SketchUpReader {

class JsonValue {
 public:
  enum class Kind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };

  // Declared here and defaulted in the source, where the class is complete: an implicit destructor
  // would instantiate the destructor of `members` while std::pair<std::string, JsonValue> is still
  // incomplete, which clang refuses with libstdc++.
  JsonValue();
  JsonValue(JsonValue&&) noexcept;
  JsonValue& operator=(JsonValue&&) noexcept;
  ~JsonValue();

  // Flat arrays (below). Declared with the other small fields, which keeps a value small: a
  // description's tree holds tens of thousands of them.
  enum class Flat : std::uint8_t { kNone, kNumbers, kRows };

  Kind kind = Kind::kNull;
  bool boolean = false;
  Flat flat = Flat::kNone;
  // The polygons of a face (an array under the key "polygons" of an object read by a FaceSink):
  // while every number of its rows is a whole number of 32 bits they are held in `integers` rather
  // than `numbers` (half the memory of a big mesh's corners, and no conversion later); the first
  // number that is not turns them all back into doubles in `numbers`.
  bool holdsIntegers = false;
  double number = 0.0;
  std::string text;

  // Arrays: the items, unless the array is held flat (below).
  std::vector<JsonValue> items;
  // Objects: the members in the order of the text; keys are unique.
  std::vector<std::pair<std::string, JsonValue>> members;

  // Flat arrays: kNumbers holds every item in `numbers`; kRows holds `rowCount` arrays of numbers,
  // one after the other in `numbers`. While every row has `rowSize` numbers `rowStarts` stays
  // empty; otherwise row i is numbers[rowStarts[i]] up to numbers[rowStarts[i + 1]].
  NumberArray numbers;
  std::size_t rowCount = 0;
  std::size_t rowSize = 0;
  std::vector<std::size_t> rowStarts;
  FlatArray<std::int32_t> integers;  // see holdsIntegers

  // An array under the key "faces" while a FaceSink reads: its items went to the sink as they were
  // read, numbered from `firstFace`; `items` stays empty.
  std::size_t firstFace = 0;
  std::size_t faceCount = 0;

  bool IsArray() const { return kind == Kind::kArray; }
  bool IsObject() const { return kind == Kind::kObject; }
  // The number of items of an array, however it is stored.
  std::size_t Size() const;
  // True for an array whose items are all numbers (an empty array included).
  bool IsNumberArray() const { return IsArray() && (flat == Flat::kNumbers || Size() == 0); }
  // True for an array whose items are all arrays of numbers (an empty array included).
  bool IsRowArray() const { return IsArray() && (flat == Flat::kRows || Size() == 0); }
  std::size_t RowCount() const { return flat == Flat::kRows ? rowCount : 0; }
  std::size_t RowStart(std::size_t row) const { return rowStarts.empty() ? row * rowSize : rowStarts[row]; }
  std::size_t RowSize(std::size_t row) const {
    return rowStarts.empty() ? rowSize : rowStarts[row + 1] - rowStarts[row];
  }
  const double* Row(std::size_t row) const { return numbers.data() + RowStart(row); }
  const std::int32_t* IntegerRow(std::size_t row) const { return integers.data() + RowStart(row); }
  // The numbers held flat, as doubles or as integers.
  std::size_t FlatCount() const { return holdsIntegers ? integers.size() : numbers.size(); }
  // Moves the integers into `numbers` as doubles; nothing when they are already there.
  void HoldDoubles();
  // The row that holds numbers[index].
  std::size_t RowOf(std::size_t index) const;
  // Makes the numbers from `begin` to the end one more row.
  void AddRow(std::size_t begin);

  // The member named `key`, or null.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key) { return const_cast<JsonValue*>(std::as_const(*this).Find(key)); }

  // Turns a flat array into ordinary items.
  void Unflatten();
};

// A short human name of a kind: "a number", "an object".
const char* KindName(JsonValue::Kind kind);

// Takes each object of an array under the key "faces" as soon as it is read, so that a model of a
// million faces never holds a million objects in the tree.
class FaceSink {
 public:
  // Takes `face`, read at `path` ("entities.faces[3]"); answers its number (counting from 0 in the
  // order taken), or sets `error` ("<path>...: <what>") and answers any value.
  virtual std::size_t TakeFace(JsonValue& face, const std::string& path, std::string& error) = 0;

 protected:
  ~FaceSink() = default;
};

struct JsonParseResult {
  bool ok = false;
  bool syntax = true;  // when not ok: the text is not JSON (else the sink refused a face)
  JsonValue root;
  bool unreadable = false;  // when not ok: the file could not be read (`error` says why)
  std::string error;  // "line 3, column 7: ..." or "<path>: ..." when not ok
};

// Parses `text` as one JSON value. Objects hold at most kMaxJsonMembers members, with unique keys;
// values nest at most kMaxJsonDepth deep; numbers must be finite doubles.
inline constexpr std::size_t kMaxJsonDepth = 256;
inline constexpr std::size_t kMaxJsonMembers = 64;
JsonParseResult ParseJson(std::string_view text, FaceSink* sink = nullptr);
// The same for the text of the file open at `fd`, read a piece at a time: the whole text is never
// held (the file is read again only for the wording of a syntax error).
JsonParseResult ParseJsonFile(int fd, FaceSink* sink = nullptr);

}  // namespace Tavrin::SketchUpReader
