/*
 * Adapts the basic vertex and texture-coordinate table interfaces to OpenSceneGraph arrays held by
 * ref_ptr. Values are narrowed to float on the way in and widened back into one static result
 * element on Get. LoadArray and ReserveGeometrically are shared by both classes. OsgArrayBehind
 * lets callers reach an array through an entity table's borrowed backing table.
 */
#include "model/geometry/osg_basic_table.h"

#include <algorithm>

#include "model/core/archive_base.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"

namespace Tavrin {

namespace {

// Doubles beyond the float range become infinities (IEEE rounding).
float ToFloat(double value) { return static_cast<float>(value); }

// Reads Int(count) and then `count` elements of `doublesPerElement` doubles into `array`, replacing
// its content; `makeElement` turns the doubles read into one array element. A negative count answers
// false with the array empty; after a failed read the elements read before the failure stay.
template <class ArrayT, class MakeElement>
bool LoadArray(CTavrinArchiveBase& archive, ArrayT& array, int doublesPerElement, unsigned mostReserved,
               MakeElement makeElement) {
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  array.clear();
  // The array is cleared before the count is checked, so a negative count leaves it empty.
  if (count < 0) return false;
  // The reserve is capped, so a corrupt count allocates at most mostReserved elements up front.
  // Past that, push_back grows the array only as doubles are actually read.
  array.reserve(std::min(static_cast<unsigned>(count), mostReserved));
  // Sized for the widest element, so doublesPerElement must be at most 3.
  double values[3] = {0.0, 0.0, 0.0};
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < doublesPerElement; ++k) {
      if (!archive.ReadDouble(values[k])) return false;
    }
    array.push_back(makeElement(values));
  }
  return true;
}

// At least doubles the capacity when it grows: producers reserve again for every batch they append,
// and an exact reserve each time would copy the whole array per batch.
template <class ArrayT>
void ReserveGeometrically(ArrayT& array, unsigned count) {
  if (count <= array.capacity()) return;
  // Example: with capacity 100, a request for 120 reserves 200, while a request for 300 reserves
  // 300.
  array.reserve(std::max<std::size_t>(count, 2 * array.capacity()));
}

}  // namespace

std::unique_ptr<CTavrinOsgBasicVerticesTable> CTavrinOsgBasicVerticesTable::Create(osg::Vec3Array* array) {
  if (!array) return nullptr;
  return std::unique_ptr<CTavrinOsgBasicVerticesTable>(new CTavrinOsgBasicVerticesTable(array));
}

unsigned CTavrinOsgBasicVerticesTable::Size() const { return array_->getNumElements(); }

int CTavrinOsgBasicVerticesTable::Add(CTavrin3DVertex* element) {
  // The unique_ptr frees the element on every path. The qualified call reaches this class's
  // AddValue without virtual dispatch.
  const std::unique_ptr<CTavrin3DVertex> owned(element);
  return owned ? CTavrinOsgBasicVerticesTable::AddValue(*owned) : CTavrinOsgBasicVerticesTable::AddValue(CTavrin3DVertex());
}

int CTavrinOsgBasicVerticesTable::AddValue(const CTavrin3DVertex& value) {
  array_->push_back(osg::Vec3f(ToFloat(value.X()), ToFloat(value.Y()), ToFloat(value.Z())));
  // Answers the index of the appended element.
  return static_cast<int>(array_->size()) - 1;
}

void CTavrinOsgBasicVerticesTable::Reserve(unsigned count) {
  ReserveGeometrically(*array_, count);
}

void CTavrinOsgBasicVerticesTable::RemoveLast() {
  // Removing from an empty array does nothing.
  if (!array_->empty()) array_->pop_back();
}

const CTavrin3DVertex& CTavrinOsgBasicVerticesTable::Get(unsigned index) const {
  static CTavrin3DVertex result;
  if (index < array_->size()) {
    const osg::Vec3f& stored = (*array_)[index];
    result.X() = stored.x();
    result.Y() = stored.y();
    result.Z() = stored.z();
  } else {
    result.X() = 0.0;
    result.Y() = 1.0;
    result.Z() = 0.0;
  }
  return result;
}

void CTavrinOsgBasicVerticesTable::Set(unsigned index, CTavrin3DVertex value) {
  if (index < array_->size()) (*array_)[index].set(ToFloat(value.X()), ToFloat(value.Y()), ToFloat(value.Z()));
}

bool CTavrinOsgBasicVerticesTable::Load(CTavrinArchiveBase& archive) {
  // Reads three doubles per vector, each narrowed to float.
  return LoadArray(archive, *array_, 3, kMostReservedOnLoad, [](const double* v) {
    return osg::Vec3f(ToFloat(v[0]), ToFloat(v[1]), ToFloat(v[2]));
  });
}

std::unique_ptr<CTavrinBasicVerticesTable> CTavrinOsgBasicVerticesTable::Clone() const {
  // The clone's ref_ptr adds a reference to the same array, so the array lives as long as either
  // table does.
  return std::unique_ptr<CTavrinBasicVerticesTable>(new CTavrinOsgBasicVerticesTable(array_.get()));
}

std::unique_ptr<CTavrinOsgBasicTextureCoordinatesTable> CTavrinOsgBasicTextureCoordinatesTable::Create(
    osg::Vec2Array* array) {
  if (!array) return nullptr;
  return std::unique_ptr<CTavrinOsgBasicTextureCoordinatesTable>(new CTavrinOsgBasicTextureCoordinatesTable(array));
}

unsigned CTavrinOsgBasicTextureCoordinatesTable::Size() const { return array_->getNumElements(); }

int CTavrinOsgBasicTextureCoordinatesTable::Add(CTavrinTextureCoordinate* element) {
  const std::unique_ptr<CTavrinTextureCoordinate> owned(element);
  // Uses the same ownership pattern as the vertices Add. A null element appends a
  // default-constructed coordinate.
  return CTavrinOsgBasicTextureCoordinatesTable::AddValue(owned ? *owned : CTavrinTextureCoordinate());
}

int CTavrinOsgBasicTextureCoordinatesTable::AddValue(const CTavrinTextureCoordinate& value) {
  array_->push_back(osg::Vec2f(ToFloat(value.u), ToFloat(value.v)));
  return static_cast<int>(array_->size()) - 1;
}

void CTavrinOsgBasicTextureCoordinatesTable::Reserve(unsigned count) {
  ReserveGeometrically(*array_, count);
}

void CTavrinOsgBasicTextureCoordinatesTable::RemoveLast() {
  if (!array_->empty()) array_->pop_back();
}

const CTavrinTextureCoordinate& CTavrinOsgBasicTextureCoordinatesTable::Get(unsigned index) const {
  static CTavrinTextureCoordinate result;
  // The index is unsigned, so only the upper bound needs checking.
  if (index < array_->size()) {
    const osg::Vec2f& stored = (*array_)[index];
    result.u = stored.x();
    result.v = stored.y();
  } else {
    result.u = 0.0;
    result.v = 0.0;
  }
  return result;
}

void CTavrinOsgBasicTextureCoordinatesTable::Set(unsigned index, CTavrinTextureCoordinate value) {
  if (index < array_->size()) (*array_)[index].set(ToFloat(value.u), ToFloat(value.v));
}

bool CTavrinOsgBasicTextureCoordinatesTable::Load(CTavrinArchiveBase& archive) {
  return LoadArray(archive, *array_, 2, kMostReservedOnLoad,
                   [](const double* v) { return osg::Vec2f(ToFloat(v[0]), ToFloat(v[1])); });
}

std::unique_ptr<CTavrinBasicTextureCoordinatesTable> CTavrinOsgBasicTextureCoordinatesTable::Clone() const {
  // The copy is a new array. `copy` holds it until the new table's ref_ptr takes its own
  // reference, which keeps it alive after `copy` goes out of scope.
  osg::ref_ptr<osg::Vec2Array> copy = new osg::Vec2Array(*array_);
  return std::unique_ptr<CTavrinBasicTextureCoordinatesTable>(new CTavrinOsgBasicTextureCoordinatesTable(copy.get()));
}

const osg::Vec3Array* OsgArrayBehind(const CTavrin3DVectorsTable* table) {
  // A null table short-circuits. dynamic_cast gives null when the backing table is some other
  // storage.
  const auto* backing = table ? dynamic_cast<const CTavrinOsgBasicVerticesTable*>(table->GetBorrowedBackingTable()) : nullptr;
  return backing ? backing->GetArray() : nullptr;
}

const osg::Vec2Array* OsgArrayBehind(const CTavrinTextureCoordinatesTable* table) {
  const auto* backing =
      table ? dynamic_cast<const CTavrinOsgBasicTextureCoordinatesTable*>(table->GetBorrowedBackingTable()) : nullptr;
  return backing ? backing->GetArray() : nullptr;
}

}  // namespace Tavrin
