/*
 * Builds the typed values of the record tree and the small-buffer list that holds them. Each
 * Property factory sets its file type code and fills one value field. Array factories point data_
 * either into their own vector or at caller memory. PropertyList keeps one property in an aligned
 * inline buffer until a second one arrives, then moves all of them to heap_. Whether heap_ has any
 * capacity is the only thing that says where the properties live, so every path out of the inline
 * state reserves first and moves second.
 */
#include "platform/fbx/record.h"

#include <cassert>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

namespace Tavrin::Platform::Fbx {

Property Property::Int16(std::int16_t value) {
  // All integer codes share integer_, which AsInteger answers widened to int64.
  Property p('Y');
  p.integer_ = value;
  return p;
}

Property Property::Bool(bool value) {
  Property p('C');
  p.integer_ = value ? 1 : 0;
  return p;
}

Property Property::Int32(std::int32_t value) {
  Property p('I');
  p.integer_ = value;
  return p;
}

Property Property::Float(float value) {
  Property p('F');
  p.real_ = value;
  return p;
}

Property Property::Double(double value) {
  Property p('D');
  p.real_ = value;
  return p;
}

Property Property::Int64(std::int64_t value) {
  Property p('L');
  p.integer_ = value;
  return p;
}

Property Property::String(std::string_view text) {
  Property p('S');
  p.text_ = text;
  return p;
}

Property Property::StringTaken(std::string text) {
  Property p('S');
  p.text_ = std::move(text);
  return p;
}

Property Property::Raw(std::string_view bytes) {
  Property p('R');
  p.text_ = bytes;
  return p;
}

Property Property::DoubleArray(std::vector<double> values) {
  Property p('d');
  p.count_ = values.size();
  p.owned_ = std::move(values);
  // data_ is read after the vector has been moved into owned_, so it points at the buffer the
  // variant now holds.
  p.data_ = std::get<std::vector<double>>(p.owned_).data();
  return p;
}

Property Property::Int32Array(std::vector<std::int32_t> values) {
  Property p('i');
  p.count_ = values.size();
  p.owned_ = std::move(values);
  p.data_ = std::get<std::vector<std::int32_t>>(p.owned_).data();
  return p;
}

Property Property::DoubleArrayView(std::span<const double> values) {
  Property p('d');
  p.count_ = values.size();
  // Nothing is copied: owned_ stays empty and data_ is the caller's pointer.
  p.data_ = values.data();
  return p;
}

Property Property::Int32ArrayView(std::span<const std::int32_t> values) {
  Property p('i');
  p.count_ = values.size();
  p.data_ = values.data();
  return p;
}

bool Property::IsArray() const {
  switch (code_) {
    case 'f': case 'd': case 'l': case 'i': case 'b': return true;
    default: return false;
  }
}

std::int64_t Property::AsInteger() const {
  assert(code_ == 'Y' || code_ == 'C' || code_ == 'I' || code_ == 'L');
  return integer_;
}

double Property::AsDouble() const {
  assert(code_ == 'F' || code_ == 'D');
  return real_;
}

std::size_t Property::ElementSize() const {
  switch (code_) {
    case 'd': case 'l': return 8;
    case 'f': case 'i': return 4;
    case 'b': return 1;
    // Non-array codes answer 0, so count times size is 0 for them.
    default: return 0;
  }
}

// std::vector moves elements on reallocation only when the move cannot throw; otherwise it copies
// them.
static_assert(std::is_nothrow_move_constructible_v<Property>, "records move their properties when they grow");

PropertyList::PropertyList(const PropertyList& other) : heap_(other.heap_) {
  if (other.inlineUsed_) {
    ::new (static_cast<void*>(inline_)) Property(*other.Inline());
    inlineUsed_ = true;
  }
}

PropertyList::PropertyList(PropertyList&& other) noexcept : heap_(std::move(other.heap_)) {
  if (other.inlineUsed_) {
    ::new (static_cast<void*>(inline_)) Property(std::move(*other.Inline()));
    inlineUsed_ = true;
    other.DestroyInline();
  }
}

PropertyList& PropertyList::operator=(const PropertyList& other) {
  // Builds a temporary and move-assigns it, so the inline placement logic lives only in the move
  // paths.
  if (this != &other) *this = PropertyList(other);
  return *this;
}

PropertyList& PropertyList::operator=(PropertyList&& other) noexcept {
  if (this == &other) return *this;
  // An on-heap list has no inline property, so this does nothing for it.
  DestroyInline();
  heap_ = std::move(other.heap_);
  // A moved-from vector is left unspecified and may keep capacity; resetting it makes other read
  // as an empty inline list, as the header promises.
  other.heap_ = std::vector<Property>();
  if (other.inlineUsed_) {
    ::new (static_cast<void*>(inline_)) Property(std::move(*other.Inline()));
    inlineUsed_ = true;
    other.DestroyInline();
  }
  return *this;
}

const Property& PropertyList::at(std::size_t i) const {
  if (i >= size()) throw std::out_of_range("record property " + std::to_string(i) + " of " + std::to_string(size()));
  return Data()[i];
}

void PropertyList::push_back(Property property) {
  if (OnHeap()) {
    heap_.push_back(std::move(property));
  } else if (!inlineUsed_) {
    ::new (static_cast<void*>(inline_)) Property(std::move(property));
    inlineUsed_ = true;
  } else {
    // Reserving first is what turns OnHeap on. Room for 2 fits the inline property and the new
    // one: the first push goes inline, and the second moves it to heap_[0] and appends the new one
    // as heap_[1].
    heap_.reserve(2);
    MoveInlineToHeap();
    heap_.push_back(std::move(property));
  }
}

void PropertyList::reserve(std::size_t count) {
  if (OnHeap()) {
    heap_.reserve(count);
  } else if (count > 1) {
    heap_.reserve(count);
    MoveInlineToHeap();
  }
}

void PropertyList::DestroyInline() {
  if (!inlineUsed_) return;
  Inline()->~Property();
  inlineUsed_ = false;
}

void PropertyList::MoveInlineToHeap() {
  if (!inlineUsed_) return;
  // heap_ has room here because every caller reserves first; the moved-from inline object is then
  // destroyed.
  heap_.push_back(std::move(*Inline()));
  DestroyInline();
}

Record& Record::AddChild(std::string childName) {
  children.emplace_back(std::move(childName));
  return children.back();
}

}  // namespace Tavrin::Platform::Fbx
