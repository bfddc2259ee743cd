#pragma once
// A compact tree of a JSON text, read with nlohmann's SAX parser. Arrays of numbers and arrays of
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

namespace Tavrin::SketchUpReader {

// A growing array of doubles. A large one lives in pages of its own (huge pages where the system
// offers them) and grows by remapping them rather than copying: the millions of numbers of a big
// mesh are written once.
class NumberArray {
 public:
  NumberArray() = default;
  NumberArray(NumberArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacity_(std::exchange(other.capacity_, 0)),
        mapped_(std::exchange(other.mapped_, false)) {}
  NumberArray& operator=(NumberArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(mapped_, other.mapped_);
    return *this;
  }
  NumberArray(const NumberArray&) = delete;
  NumberArray& operator=(const NumberArray&) = delete;
  ~NumberArray() { Release(); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const double* data() const { return data_; }
  double* data() { return data_; }
  const double* begin() const { return data_; }
  const double* end() const { return data_ + size_; }
  double operator[](std::size_t i) const { return data_[i]; }
  double& operator[](std::size_t i) { return data_[i]; }

  void push_back(double value) {
    if (size_ == capacity_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  void append(const double* first, const double* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if (size_ + count > capacity_) Grow(size_ + count);
    if (count > 0) std::memcpy(data_ + size_, first, count * sizeof(double));
    size_ += count;
  }
  void assign(const double* first, const double* last) {
    size_ = 0;
    append(first, last);
  }
  // Grows with zeros or shrinks.
  void resize(std::size_t size) {
    if (size > capacity_) Grow(size);
    for (std::size_t i = size_; i < size; ++i) data_[i] = 0.0;
    size_ = size;
  }

 private:
  void Grow(std::size_t needed);
  void Release();

  double* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  bool mapped_ = false;  // large arrays live in pages of their own (see Grow)
};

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

  // Flat arrays: kNumbers holds every item in `numbers`; kRows holds `rowCount` arrays of numbers,
  // one after the other in `numbers`. While every row has `rowSize` numbers `rowStarts` stays
  // empty; otherwise row i is numbers[rowStarts[i]] up to numbers[rowStarts[i + 1]].
  enum class Flat : std::uint8_t { kNone, kNumbers, kRows };
  Flat flat = Flat::kNone;
  NumberArray numbers;
  std::size_t rowCount = 0;
  std::size_t rowSize = 0;
  std::vector<std::size_t> rowStarts;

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
