#pragma once
// The record tree of an FBX file: every record has a name, a list of typed properties and nested
// records. The binary serialiser and the text dump both work on this tree.

#include <cstddef>
#include <cstdint>
#include <new>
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
  // The same, taking over a string the caller built.
  static Property StringTaken(std::string text);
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

// The properties of one record, in order. Most records carry a single value (versions, names,
// counts), so the first property is kept inline and such a record costs no allocation of its own;
// a second property, or a reserve for more than one, moves them all to the heap.
// A list moved from is empty.
class PropertyList {
 public:
  PropertyList() = default;
  PropertyList(const PropertyList& other);
  PropertyList(PropertyList&& other) noexcept;
  PropertyList& operator=(const PropertyList& other);
  PropertyList& operator=(PropertyList&& other) noexcept;
  ~PropertyList() { DestroyInline(); }

  std::size_t size() const { return OnHeap() ? heap_.size() : (inlineUsed_ ? 1 : 0); }
  bool empty() const { return size() == 0; }
  Property* begin() { return Data(); }
  Property* end() { return Data() + size(); }
  const Property* begin() const { return Data(); }
  const Property* end() const { return Data() + size(); }
  Property& operator[](std::size_t i) { return Data()[i]; }
  const Property& operator[](std::size_t i) const { return Data()[i]; }
  // Throws std::out_of_range when i is not below size().
  const Property& at(std::size_t i) const;

  void push_back(Property property);
  void reserve(std::size_t count);

 private:
  // Every property is in heap_ as soon as it has room for one.
  bool OnHeap() const { return heap_.capacity() > 0; }
  Property* Inline() { return std::launder(reinterpret_cast<Property*>(inline_)); }
  const Property* Inline() const { return std::launder(reinterpret_cast<const Property*>(inline_)); }
  Property* Data() { return OnHeap() ? heap_.data() : Inline(); }
  const Property* Data() const { return OnHeap() ? heap_.data() : Inline(); }
  void DestroyInline();
  // Moves the inline property, when there is one, to the heap, which must have room for it.
  void MoveInlineToHeap();

  std::vector<Property> heap_;
  alignas(Property) unsigned char inline_[sizeof(Property)];
  bool inlineUsed_ = false;
};

struct Record {
  std::string name;
  PropertyList properties;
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
