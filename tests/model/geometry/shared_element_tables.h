#pragma once
// Backing tables that keep their values as doubles but answer Get as the OSG-backed tables do: with
// one result element per class, overwritten by every Get on any table of that class (vertices and
// normals alike). Running a table user over them shows whether it copies each result before the next
// Get: a user that keeps the reference reads the later element's values.

#include <memory>
#include <vector>

#include "model/geometry/basic_table.h"
#include "platform/vector3.h"

namespace Tavrin::Testing {

class SharedElementVerticesTable : public CTavrinBasicVerticesTable {
 public:
  unsigned Size() const override { return static_cast<unsigned>(values_.size()); }
  int Add(CTavrin3DVertex* element) override {
    const std::unique_ptr<CTavrin3DVertex> owned(element);
    return AddValue(owned ? *owned : CTavrin3DVertex());
  }
  int AddValue(const CTavrin3DVertex& value) override {
    values_.push_back(value.Point());
    return static_cast<int>(values_.size()) - 1;
  }
  void RemoveLast() override {
    if (!values_.empty()) values_.pop_back();
  }
  const CTavrin3DVertex& Get(unsigned index) const override {
    static CTavrin3DVertex result;
    result = CTavrin3DVertex(index < values_.size() ? values_[index] : Platform::Vector3d(0, 1, 0));
    return result;
  }
  void Set(unsigned index, CTavrin3DVertex value) override {
    if (index < values_.size()) values_[index] = value.Point();
  }
  std::unique_ptr<CTavrinBasicVerticesTable> Clone() const override {
    return std::make_unique<SharedElementVerticesTable>(*this);
  }

 private:
  std::vector<Platform::Vector3d> values_;
};

class SharedElementTextureCoordinatesTable : public CTavrinBasicTextureCoordinatesTable {
 public:
  unsigned Size() const override { return static_cast<unsigned>(values_.size()); }
  int Add(CTavrinTextureCoordinate* element) override {
    const std::unique_ptr<CTavrinTextureCoordinate> owned(element);
    return AddValue(owned ? *owned : CTavrinTextureCoordinate());
  }
  int AddValue(const CTavrinTextureCoordinate& value) override {
    values_.push_back(value);
    return static_cast<int>(values_.size()) - 1;
  }
  void RemoveLast() override {
    if (!values_.empty()) values_.pop_back();
  }
  const CTavrinTextureCoordinate& Get(unsigned index) const override {
    static CTavrinTextureCoordinate result;
    result = index < values_.size() ? values_[index] : CTavrinTextureCoordinate();
    return result;
  }
  void Set(unsigned index, CTavrinTextureCoordinate value) override {
    if (index < values_.size()) values_[index] = value;
  }
  std::unique_ptr<CTavrinBasicTextureCoordinatesTable> Clone() const override {
    return std::make_unique<SharedElementTextureCoordinatesTable>(*this);
  }

 private:
  std::vector<CTavrinTextureCoordinate> values_;
};

}  // namespace Tavrin::Testing
