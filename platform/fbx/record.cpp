#include "platform/fbx/record.h"

#include <cassert>

namespace Tavrin::Platform::Fbx {

Property Property::Int16(std::int16_t value) {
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

Property Property::Raw(std::string_view bytes) {
  Property p('R');
  p.text_ = bytes;
  return p;
}

Property Property::DoubleArray(std::vector<double> values) {
  Property p('d');
  p.count_ = values.size();
  p.owned_ = std::move(values);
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
    default: return 0;
  }
}

Record& Record::AddChild(std::string childName) {
  children.emplace_back(std::move(childName));
  return children.back();
}

}  // namespace Tavrin::Platform::Fbx
