#pragma once
// A compact tree of a JSON text, read in one pass. Arrays of numbers and arrays of
// arrays of numbers (the bulk of a model: points, normals, polygons) are stored flat, one double per
// number, so a mesh of a million triangles costs a few allocations instead of millions of nodes.
// Everything else (strings, keys, items, members, small flat arrays) lies in one arena per parse,
// so that a description of many small objects costs no heap block per value either.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "components/sketchup_reader/arena.h"
#include "components/sketchup_reader/flat_array.h"

namespace Tavrin::SketchUpReader {

// Values that lie in the arena of a parse: the items of an array, the members of an object.
template <class T>
class ArenaSpan {
 public:
  ArenaSpan() = default;
  ArenaSpan(T* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* begin() const { return data_; }
  T* end() const { return data_ + size_; }
  T& operator[](std::size_t i) const { return data_[i]; }

 private:
  T* data_ = nullptr;
  std::size_t size_ = 0;
};

// The numbers of a flat array: in the arena of the parse, or, for a large array, in a block of
// their own (`Block`) that a reader may take whole instead of copying them.
template <class T>
class FlatValues {
 public:
  FlatValues() = default;
  FlatValues(const T* data, std::size_t size, FlatArray<T>* block) : data_(data), size_(size), block_(block) {}
  const T* data() const { return data_; }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  // The block the values fill, or null when they lie in the arena.
  FlatArray<T>* Block() const { return block_; }
  // Puts the values at the end of `pool`: into a pool that is still empty their block moves whole,
  // otherwise they are copied. The values are gone afterwards.
  void MoveTo(FlatArray<T>& pool) const {
    if (pool.empty() && block_ != nullptr) {
      pool = std::move(*block_);
    } else {
      pool.append(data_, data_ + size_);
    }
  }

 private:
  const T* data_ = nullptr;
  std::size_t size_ = 0;
  FlatArray<T>* block_ = nullptr;
};

struct JsonMember;

// One value of the tree. It owns nothing: its text, items, members and numbers lie in the arena of
// the parse (JsonParseResult::arena) and live as long as it. Copying a value copies its views.
class JsonValue {
 public:
  enum class Kind : std::uint8_t { kNull, kBool, kNumber, kString, kArray, kObject };
  // Flat arrays: kNumbers holds every item as a number; kRows holds RowCount() arrays of numbers,
  // one after the other.
  enum class Flat : std::uint8_t { kNone, kNumbers, kRows };

  JsonValue() = default;  // null
  static JsonValue Boolean(bool value);
  static JsonValue Number(double value);
  static JsonValue String(std::string_view text);
  static JsonValue Array(ArenaSpan<JsonValue> items);
  static JsonValue Object(ArenaSpan<JsonMember> members);
  // An array whose `count` objects went to a FaceSink as they were read, numbered from `first`.
  static JsonValue FaceList(std::size_t first, std::size_t count);
  static JsonValue Numbers(FlatValues<double> numbers);
  // Rows of numbers (doubles, or integers), each `rowSize` long when `rowStarts` is null; otherwise
  // row i runs from rowStarts[i] to rowStarts[i + 1].
  static JsonValue Rows(FlatValues<double> numbers, std::size_t rowCount, std::size_t rowSize, const std::size_t* rowStarts);
  static JsonValue Rows(FlatValues<std::int32_t> integers, std::size_t rowCount, std::size_t rowSize,
                        const std::size_t* rowStarts);

  Kind kind = Kind::kNull;
  Flat flat = Flat::kNone;
  bool boolean = false;
  // The polygons of a face (an array under the key "polygons" of an object read by a FaceSink):
  // while every number of its rows is a whole number of 32 bits they are held as integers
  // (Integers()) rather than doubles (half the memory of a big mesh's corners, and no conversion
  // later).
  bool holdsIntegers = false;

  double NumberValue() const { return kind == Kind::kNumber ? scalar_.number : 0.0; }
  std::string_view Text() const { return kind == Kind::kString ? scalar_.text : std::string_view(); }
  // Arrays that are not held flat: their items.
  ArenaSpan<JsonValue> Items() const { return IsArray() && flat == Flat::kNone && !faceList_ ? scalar_.items : ArenaSpan<JsonValue>(); }
  // Objects: the members in the order of the text; keys are unique.
  ArenaSpan<JsonMember> Members() const { return IsObject() ? scalar_.members : ArenaSpan<JsonMember>(); }
  // Face lists (above).
  std::size_t FirstFace() const { return faceList_ ? scalar_.faces.first : 0; }
  std::size_t FaceCount() const { return faceList_ ? scalar_.faces.count : 0; }

  bool IsArray() const { return kind == Kind::kArray; }
  bool IsObject() const { return kind == Kind::kObject; }
  // The number of items of an array (however it is stored) or members of an object.
  std::size_t Size() const;
  // True for an array whose items are all numbers (an empty array included).
  bool IsNumberArray() const { return IsArray() && (flat == Flat::kNumbers || Size() == 0); }
  // True for an array whose items are all arrays of numbers (an empty array included).
  bool IsRowArray() const { return IsArray() && (flat == Flat::kRows || Size() == 0); }

  // The numbers held flat as doubles (none when they are held as integers).
  FlatValues<double> Numbers() const {
    return flat != Flat::kNone && !holdsIntegers
               ? FlatValues<double>(static_cast<const double*>(scalar_.flat.data), scalar_.flat.count, static_cast<NumberArray*>(scalar_.flat.block))
               : FlatValues<double>();
  }
  FlatValues<std::int32_t> Integers() const {
    return flat != Flat::kNone && holdsIntegers ? FlatValues<std::int32_t>(static_cast<const std::int32_t*>(scalar_.flat.data), scalar_.flat.count,
                                                                          static_cast<FlatArray<std::int32_t>*>(scalar_.flat.block))
                                                : FlatValues<std::int32_t>();
  }
  std::size_t RowCount() const { return flat == Flat::kRows ? scalar_.flat.rowCount : 0; }
  std::size_t RowStart(std::size_t row) const {
    return scalar_.flat.rowStarts == nullptr ? row * scalar_.flat.rowSize : scalar_.flat.rowStarts[row];
  }
  std::size_t RowSize(std::size_t row) const {
    return scalar_.flat.rowStarts == nullptr ? scalar_.flat.rowSize : scalar_.flat.rowStarts[row + 1] - scalar_.flat.rowStarts[row];
  }
  // True for rows that are all RowSize(0) long.
  bool RowsOfOneSize() const { return flat == Flat::kRows && scalar_.flat.rowStarts == nullptr; }
  const double* Row(std::size_t row) const { return static_cast<const double*>(scalar_.flat.data) + RowStart(row); }
  const std::int32_t* IntegerRow(std::size_t row) const { return static_cast<const std::int32_t*>(scalar_.flat.data) + RowStart(row); }
  // The row that holds number `index` of the flat numbers.
  std::size_t RowOf(std::size_t index) const;

  // The member named `key`, or null.
  const JsonValue* Find(std::string_view key) const;
  JsonValue* Find(std::string_view key) { return const_cast<JsonValue*>(std::as_const(*this).Find(key)); }

 private:
  struct FaceRange {
    std::size_t first;
    std::size_t count;
  };
  struct FlatStorage {
    const void* data;  // doubles, or integers when holdsIntegers
    std::size_t count;
    void* block;  // the FlatArray of the same type that `data` fills, or null
    const std::size_t* rowStarts;
    std::size_t rowCount;
    std::size_t rowSize;
  };

  bool faceList_ = false;
  // A value is one of these: a tree holds tens of thousands of values, so they share their room.
  // Each factory makes the union with the alternative it sets.
  union Scalar {
    Scalar() : number(0.0) {}
    explicit Scalar(double value) : number(value) {}
    explicit Scalar(std::string_view value) : text(value) {}
    explicit Scalar(ArenaSpan<JsonValue> value) : items(value) {}
    explicit Scalar(ArenaSpan<JsonMember> value) : members(value) {}
    explicit Scalar(FaceRange value) : faces(value) {}
    explicit Scalar(FlatStorage value) : flat(value) {}
    double number;
    std::string_view text;
    ArenaSpan<JsonValue> items;
    ArenaSpan<JsonMember> members;
    FaceRange faces;
    FlatStorage flat;  // arrays held flat
  } scalar_;
};

struct JsonMember {
  std::string_view key;
  JsonValue value;
};

// A short human name of a kind: "a number", "an object".
const char* KindName(JsonValue::Kind kind);

// Where a value stands in the text ("entities.faces[3]"), rendered only when a message needs it.
class JsonPlace {
 public:
  virtual std::string Text() const = 0;

 protected:
  ~JsonPlace() = default;
};

// Takes each object of an array under the key "faces" as soon as it is read, so that a model of a
// million faces never holds a million objects in the tree.
class FaceSink {
 public:
  // Takes `face`, read at `place`; answers its number (counting from 0 in the order taken), or sets
  // `error` ("<place>...: <what>") and answers any value. The face's values are gone once it
  // answers: it copies what it keeps, or takes their blocks (FlatValues::MoveTo).
  virtual std::size_t TakeFace(JsonValue& face, const JsonPlace& place, std::string& error) = 0;

 protected:
  ~FaceSink() = default;
};

struct JsonParseResult {
  bool ok = false;
  bool syntax = true;  // when not ok: the text is not JSON (else the sink refused a face)
  Arena arena;         // where the values of `root` lie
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
