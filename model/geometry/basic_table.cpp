/*
 * Implements the element operations of the two basic tables over a CTavrinBlockPool. Overloads in
 * the unnamed namespace choose, per element type, what is stored (a vertex's point, or a texture
 * coordinate as it is) and how one element is written and read, so each template method has one
 * body for both types. Add and AddValue append, and Get rebuilds a vertex from its stored point.
 * Save and Load frame the elements with an int count, and the template is compiled here for its
 * two element types.
 */
#include "model/geometry/basic_table.h"

#include <algorithm>

#include "model/core/archive_base.h"

namespace Tavrin {

namespace {

// What a table keeps of an element (CTavrinBasicTableStorage).
const Platform::Vector3d& StoredValue(const CTavrin3DVertex& vertex) { return vertex.Point(); }
const CTavrinTextureCoordinate& StoredValue(const CTavrinTextureCoordinate& coordinate) { return coordinate; }

bool SaveElement(CTavrinArchiveBase& archive, const CTavrin3DVertex& vertex) {
  return SaveVertexCoordinates(archive, vertex);
}

bool SaveElement(CTavrinArchiveBase& archive, const CTavrinTextureCoordinate& coordinate) {
  return archive.WriteDouble(coordinate.u) && archive.WriteDouble(coordinate.v);
}

// As CTavrin3DVertex::Load: three doubles, each stored as it is read.
bool LoadElement(CTavrinArchiveBase& archive, Platform::Vector3d& point) {
  return archive.ReadDouble(point.x) && archive.ReadDouble(point.y) && archive.ReadDouble(point.z);
}

bool LoadElement(CTavrinArchiveBase& archive, CTavrinTextureCoordinate& coordinate) {
  return archive.ReadDouble(coordinate.u) && archive.ReadDouble(coordinate.v);
}

}  // namespace

template <class T>
const T& CTavrinBasicTable<T>::DefaultElement() {
  // A function-local static is built once, on first use, and is shared by every table of T. The
  // reference that an out-of-range Get answers therefore stays valid for the whole run.
  static const T element;
  return element;
}

template <class T>
int CTavrinBasicTable<T>::Add(T* element) {
  // The unique_ptr frees the handed-over element on every path, including when AddValue throws;
  // only its stored value is kept.
  const std::unique_ptr<T> owned(element);
  return owned ? CTavrinBasicTable<T>::AddValue(*owned) : CTavrinBasicTable<T>::AddValue(T());
}

template <class T>
int CTavrinBasicTable<T>::AddValue(const T& value) {
  elements_.Emplace(StoredValue(value));
  // The index is the size after the append minus one, so the first element added to an empty table
  // answers 0.
  return static_cast<int>(elements_.Size()) - 1;
}

template <class T>
void CTavrinBasicTable<T>::Reserve(unsigned count) {
  // Besides reserving, this maps the slots from the current size up to count at once, so the
  // appends that follow do not fault page by page.
  elements_.ReserveForAppending(count);
}

template <class T>
void CTavrinBasicTable<T>::RemoveLast() {
  elements_.RemoveLast();
}

template <class T>
const T& CTavrinBasicTable<T>::Get(unsigned index) const {
  if (index >= elements_.Size()) return DefaultElement();
  // Only the vertices table takes this branch, because its pool holds Vector3d rather than
  // vertices; result_ is mutable so that a const Get can fill it.
  if constexpr (kAnswersResult) {
    const Stored& stored = elements_[index];
    result_.X() = stored.x;
    result_.Y() = stored.y;
    result_.Z() = stored.z;
    return result_;
  } else {
    return elements_[index];
  }
}

template <class T>
void CTavrinBasicTable<T>::Set(unsigned index, T value) {
  if (index < elements_.Size()) elements_[index] = StoredValue(value);
}

template <class T>
bool CTavrinBasicTable<T>::Save(CTavrinArchiveBase& archive) const {
  const unsigned count = Size();
  // The count goes first so that Load knows how many elements follow; the first failed write
  // answers false without undoing what was written.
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
  // Clear comes only after the count is read, so a failed count read leaves the old content in
  // place, while a negative count leaves the table empty.
  Clear();
  if (count < 0) return false;
  // Example: a count of 5,000,000 reserves 1,048,576 slots up front, and the pool grows past that
  // only as elements are actually read.
  elements_.Reserve(std::min(static_cast<unsigned>(count), kMostReservedOnLoad));
  for (int i = 0; i < count; ++i) {
    // Emplace default-constructs the stored value (a Vector3d or a texture coordinate), and
    // LoadElement fills it in place.
    if (!LoadElement(archive, elements_.Emplace())) {
      elements_.RemoveLast();  // only the elements read in full stay
      return false;
    }
  }
  return true;
}

template <class T>
void CTavrinBasicTable<T>::CopyElements(const CTavrinBasicTable& source) {
  const std::size_t count = source.elements_.Size();
  // The copy appends after any existing elements; reserving the sum first means the pool grows in
  // one Reserve call instead of block by block.
  elements_.Reserve(elements_.Size() + count);
  // The stored values are copied directly rather than through Get, so no vertex is rebuilt and no
  // derived override is consulted.
  for (std::size_t i = 0; i < count; ++i) elements_.Emplace(source.elements_[i]);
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
