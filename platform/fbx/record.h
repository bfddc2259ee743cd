#pragma once
// The record tree of an FBX file: every record has a name, a list of typed properties and nested
// records. The binary serialiser and the text dump both work on this tree.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace Tavrin::Platform::Fbx {

// One typed value of a record. The type code is the file's own: 'Y' int16, 'C' bool, 'I' int32,
// 'F' float, 'D' double, 'L' int64, 'S' string, 'R' raw bytes, and the arrays 'f' 'd' 'l' 'i' 'b'.
// An array property either owns its elements or views elements that the caller keeps alive until
// the tree has been written (large mesh arrays are written without a copy).
class Property {
 public:
  static Property Int16(std::int16_t value);
  static Property Bool(bool value);
  static Property Int32(std::int32_t value);
  static Property Float(float value);
  static Property Double(double value);
  static Property Int64(std::int64_t value);
  static Property String(std::string_view text);
  static Property Raw(std::string_view bytes);

  static Property DoubleArray(std::vector<double> values);
  static Property Int32Array(std::vector<std::int32_t> values);
  static Property DoubleArrayView(std::span<const double> values);
  static Property Int32ArrayView(std::span<const std::int32_t> values);

  char Code() const { return code_; }
  bool IsArray() const;

  std::int64_t AsInteger() const;  // 'Y', 'C', 'I', 'L'
  double AsDouble() const;         // 'F', 'D'
  const std::string& AsText() const { return text_; }  // 'S', 'R'

  // Arrays: the element count, the size of one element and the raw little-endian elements.
  std::size_t ArrayCount() const { return count_; }
  std::size_t ElementSize() const;
  const void* ArrayData() const { return data_; }

 private:
  explicit Property(char code) : code_(code) {}

  char code_;
  std::int64_t integer_ = 0;
  double real_ = 0.0;
  std::string text_;
  const void* data_ = nullptr;
  std::size_t count_ = 0;
  std::variant<std::monostate, std::vector<double>, std::vector<std::int32_t>> owned_;
};

struct Record {
  std::string name;
  std::vector<Property> properties;
  std::vector<Record> children;

  Record() = default;
  explicit Record(std::string recordName) : name(std::move(recordName)) {}

  // Appends a nested record and answers it (the reference lasts until the next AddChild).
  Record& AddChild(std::string childName);
  Record& Add(Property property) {
    properties.push_back(std::move(property));
    return *this;
  }
};

}  // namespace Tavrin::Platform::Fbx
