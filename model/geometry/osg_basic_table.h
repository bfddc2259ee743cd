#pragma once
// The backing element tables whose elements live in OpenSceneGraph arrays: CTavrinOsgBasicVerticesTable
// over an osg::Vec3Array (vertices and normals) and CTavrinOsgBasicTextureCoordinatesTable over an
// osg::Vec2Array. The OBJ read-back and the array-sharing pass install them under the entity tables.

#include <memory>

#include <osg/Array>
#include <osg/ref_ptr>

#include "model/core/forward.h"
#include "model/geometry/basic_table.h"

namespace Tavrin {

// Behavior and limitations:
// - The array is shared: the table holds one reference and never copies it (Clone shares it too),
//   so a Set through one table is seen by every table and osg::Geometry that holds the array.
// - Values enter as doubles and are stored as the nearest float; Get answers the exact widening of
//   the stored float.
// - Get answers one result element shared by every table of this class, normals tables included,
//   and overwrites it on every call: copy it before the next Get. Writing through the result never
//   reaches the array.
// - Out of range: Get answers (0, 1, 0), Set does nothing.
// - Load replaces the array's content by the vectors read, like the heap table's Load.
// - The inherited heap element list stays empty.
class CTavrinOsgBasicVerticesTable : public CTavrinBasicVerticesTable {
 public:
  // A table over `array` (one more reference to it); null when `array` is null.
  static std::unique_ptr<CTavrinOsgBasicVerticesTable> Create(osg::Vec3Array* array);

  unsigned Size() const override;
  // Appends the element's coordinates as floats and frees the element (null appends (0, 0, 0)).
  int Add(CTavrin3DVertex* element) override;
  int AddValue(const CTavrin3DVertex& value) override;
  void Reserve(unsigned count) override;
  void RemoveLast() override;
  const CTavrin3DVertex& Get(unsigned index) const override;
  void Set(unsigned index, CTavrin3DVertex value) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // A table over the same array.
  std::unique_ptr<CTavrinBasicVerticesTable> Clone() const override;

  osg::Vec3Array* GetArray() const { return array_.get(); }

 private:
  explicit CTavrinOsgBasicVerticesTable(osg::Vec3Array* array) : array_(array) {}

  osg::ref_ptr<osg::Vec3Array> array_;
};

// As the vertices table, with these differences:
// - Out of range, Get answers (0, 0).
// - Clone gives a table over a new array copied from this one: the clone's values are its own.
class CTavrinOsgBasicTextureCoordinatesTable : public CTavrinBasicTextureCoordinatesTable {
 public:
  // A table over `array` (one more reference to it); null when `array` is null.
  static std::unique_ptr<CTavrinOsgBasicTextureCoordinatesTable> Create(osg::Vec2Array* array);

  unsigned Size() const override;
  int Add(CTavrinTextureCoordinate* element) override;
  int AddValue(const CTavrinTextureCoordinate& value) override;
  void Reserve(unsigned count) override;
  void RemoveLast() override;
  const CTavrinTextureCoordinate& Get(unsigned index) const override;
  void Set(unsigned index, CTavrinTextureCoordinate value) override;
  bool Load(CTavrinArchiveBase& archive) override;
  std::unique_ptr<CTavrinBasicTextureCoordinatesTable> Clone() const override;

  osg::Vec2Array* GetArray() const { return array_.get(); }

 private:
  explicit CTavrinOsgBasicTextureCoordinatesTable(osg::Vec2Array* array) : array_(array) {}

  osg::ref_ptr<osg::Vec2Array> array_;
};

// The OpenSceneGraph array behind an entity table whose active backing table is one of the tables
// above; null when there is no table or another storage backs it. For whole-table passes: an element
// of the array widened to doubles is what the table's Get answers for its position.
const osg::Vec3Array* OsgArrayBehind(const CTavrin3DVectorsTable* table);
const osg::Vec2Array* OsgArrayBehind(const CTavrinTextureCoordinatesTable* table);

}  // namespace Tavrin
