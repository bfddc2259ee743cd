#include "model/geometry/basic_table.h"

#include <algorithm>

#include "model/core/archive_base.h"

namespace Tavrin {

namespace {

void CopyCoordinates(CTavrin3DVertex& target, const CTavrin3DVertex& source) {
  target.X() = source.X();
  target.Y() = source.Y();
  target.Z() = source.Z();
}

void CopyCoordinates(CTavrinTextureCoordinate& target, const CTavrinTextureCoordinate& source) {
  target.u = source.u;
  target.v = source.v;
}

bool SaveElement(CTavrinArchiveBase& archive, const CTavrin3DVertex& vertex) {
  return SaveVertexCoordinates(archive, vertex);
}

bool SaveElement(CTavrinArchiveBase& archive, const CTavrinTextureCoordinate& coordinate) {
  return archive.WriteDouble(coordinate.u) && archive.WriteDouble(coordinate.v);
}

bool LoadElement(CTavrinArchiveBase& archive, CTavrin3DVertex& vertex) { return vertex.Load(archive); }

bool LoadElement(CTavrinArchiveBase& archive, CTavrinTextureCoordinate& coordinate) {
  return archive.ReadDouble(coordinate.u) && archive.ReadDouble(coordinate.v);
}

}  // namespace

template <class T>
const T& CTavrinBasicTable<T>::DefaultElement() {
  static const T element;
  return element;
}

template <class T>
int CTavrinBasicTable<T>::Add(T* element) {
  elements_.emplace_back(element ? element : new T());
  return static_cast<int>(elements_.size()) - 1;
}

template <class T>
void CTavrinBasicTable<T>::RemoveLast() {
  if (!elements_.empty()) elements_.pop_back();
}

template <class T>
const T& CTavrinBasicTable<T>::Get(unsigned index) const {
  if (index >= elements_.size()) return DefaultElement();
  return *elements_[index];
}

template <class T>
void CTavrinBasicTable<T>::Set(unsigned index, T value) {
  if (index < elements_.size()) CopyCoordinates(*elements_[index], value);
}

template <class T>
bool CTavrinBasicTable<T>::Save(CTavrinArchiveBase& archive) const {
  const unsigned count = Size();
  if (!archive.WriteInt(static_cast<int>(count))) return false;
  for (unsigned i = 0; i < count; ++i) {
    if (!SaveElement(archive, Get(i))) return false;
  }
  return true;
}

template <class T>
bool CTavrinBasicTable<T>::Load(CTavrinArchiveBase& archive) {
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  Clear();
  if (count < 0) return false;
  elements_.reserve(std::min(static_cast<unsigned>(count), kMostReservedOnLoad));
  for (int i = 0; i < count; ++i) {
    auto element = std::make_unique<T>();
    if (!LoadElement(archive, *element)) return false;
    elements_.push_back(std::move(element));
  }
  return true;
}

template <class T>
void CTavrinBasicTable<T>::CopyElements(const CTavrinBasicTable& source) {
  elements_.reserve(elements_.size() + source.elements_.size());
  for (const std::unique_ptr<T>& element : source.elements_) elements_.push_back(std::make_unique<T>(*element));
}

template class CTavrinBasicTable<CTavrin3DVertex>;
template class CTavrinBasicTable<CTavrinTextureCoordinate>;

std::unique_ptr<CTavrinBasicVerticesTable> CTavrinBasicVerticesTable::Clone() const {
  return std::make_unique<CTavrinBasicVerticesTable>(*this);
}

std::unique_ptr<CTavrinBasicTextureCoordinatesTable> CTavrinBasicTextureCoordinatesTable::Clone() const {
  return std::make_unique<CTavrinBasicTextureCoordinatesTable>(*this);
}

std::unique_ptr<CTavrinBasicVerticesTable> CreateBasicVerticesTable() {
  return std::make_unique<CTavrinBasicVerticesTable>();
}

std::unique_ptr<CTavrinBasicTextureCoordinatesTable> CreateBasicTextureCoordinatesTable() {
  return std::make_unique<CTavrinBasicTextureCoordinatesTable>();
}

}  // namespace Tavrin
