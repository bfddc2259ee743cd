/*
 * Gives each mix of polygons, normals and texture-coordinates tables that shares one vertices
 * table compact vertex arrays of its own. Run lists the vertices tables of the visible 3D objects.
 * For each distinct table it groups the user geometries by polygons table, then by normals table,
 * then their objects by texture-coordinates table. A group is rebuilt only when the vertices table
 * serves more than one such mix: Unshare first gives the group polygons, and where needed
 * geometries, that nothing outside it uses. RebuildOsgTables then copies just the vertices those
 * polygons use into new OpenSceneGraph arrays and renumbers the corners. Tables left without users
 * are finally backed by empty arrays.
 */
#include "model/geometry/array_sharing.h"

#include <algorithm>
#include <map>
#include <set>

#include <osg/Array>

#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/osg_basic_table.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

// Appends the vertices table of each 3D object reached; the same table may be appended many times,
// and Run drops the repeats. Answers false for null, index-0, hidden or suppressed nodes and for
// 3D objects without a vertices table, and true for any other node.
bool TavrinVerticesTablesLister::Apply(CTavrinSceneNode* node, CTavrinMatrix&, int) {
  if (!node || node->GetID().GetIndex() == 0 || node->IsHidden() || node->IsSuppressed()) return false;
  auto* object = dynamic_cast<CTavrin3DObject*>(node);
  if (!object) return true;
  CTavrinGeometry* geometry = object->GetGeometry();
  CTavrinVerticiesTable* vertices = geometry ? geometry->GetVerticesTable() : nullptr;
  if (!vertices || !tables_) return false;
  tables_->push_back(vertices);
  return true;
}

namespace {

// Tables as grouping keys: by handle, so that groups come in the same order in every run; the
// missing table (null) first.
struct KeyOrder {
  // Null sorts before any table and two nulls compare equal; two non-null tables compare by
  // handle.
  bool operator()(const CTavrinEntity* a, const CTavrinEntity* b) const {
    if (!a || !b) return !a && b;
    return CTavrinEntityHandleOrder()(a, b);
  }
};

// One entry per distinct table, holding the items that use it in the order they were met.
template <class Key, class Item>
using Groups = std::map<Key*, std::vector<Item*>, KeyOrder>;

class ArraySharing {
 public:
  void Run(CTavrinDocument* document);

 private:
  void ByPolygons(const std::vector<CTavrinGeometry*>& geometries);
  void ByNormals(const std::vector<CTavrinGeometry*>& geometries, bool split);
  void ByTextureCoordinates(const std::vector<CTavrinGeometry*>& geometries, bool split);
  void RebuildOsgTables(const std::vector<CTavrin3DObject*>& objects);
  // Gives the group's geometries a polygons table and geometries of their own where it shares
  // them with anything outside the group; answers the polygons table the group then uses.
  CTavrinPolygonsTable* Unshare(const std::vector<CTavrin3DObject*>& objects, CTavrinPolygonsTable* polygons,
                                CTavrinDocument* document);
  void CountPolygonsUsers(CTavrinDocument* document);

  // Each distinct vertices table processed, in first-seen order, for the final check for tables
  // left without users.
  std::vector<CTavrinVerticiesTable*> handled_;
  // Every normals key met, null included; the final pass skips the null one.
  std::set<CTavrinVerticiesNormalsTable*, KeyOrder> normalsKeys_;
  std::set<CTavrinTextureCoordinatesTable*, KeyOrder> coordinatesKeys_;
  // How many geometries of the documents met use each polygons table (polygons tables keep no users).
  std::map<CTavrinPolygonsTable*, int> polygonsUsers_;
  // Documents whose polygons users are already counted, so that each is scanned once.
  std::set<CTavrinDocument*> countedDocuments_;
  // Old vertex position to new one for the group being rebuilt; -1 elsewhere.
  std::vector<int> remap_;
  // Ascending vertex positions used by the current group's polygons, kept as a member so its
  // storage is reused across groups.
  std::vector<int> used_;
};

// Works on its own copy of the list, so the caller's list of users stays as it is.
template <class T>
std::vector<T*> WithoutNulls(std::vector<T*> items) {
  items.erase(std::remove(items.begin(), items.end(), nullptr), items.end());
  return items;
}

// Appends the elements of `table` at `positions` to `target`, as floats: straight from the
// OpenSceneGraph array behind the table where it has the position, else `convert(at)`, the table's
// element (its default element outside the table).
template <class Table, class Array, class Convert>
void CopyElements(const Table* table, const std::vector<int>& positions, Array& target, Convert convert) {
  // With no array behind the table the size is 0, and every position goes through convert.
  const Array* source = OsgArrayBehind(table);
  const std::size_t size = source ? source->size() : 0;
  for (const int u : positions) {
    // A negative position becomes a very large unsigned value, so it always takes the convert
    // path.
    const auto at = static_cast<unsigned>(u);
    if (at < size) {
      target.push_back((*source)[at]);
    } else {
      target.push_back(convert(at));
    }
  }
}

void CopyVectors(const CTavrin3DVectorsTable* table, const std::vector<int>& positions, osg::Vec3Array& target) {
  CopyElements(table, positions, target, [table](unsigned at) {
    const CTavrin3DVertex& vector = table->GetVertex(at);
    // The doubles are narrowed to float to match the array's elements.
    return osg::Vec3f(static_cast<float>(vector.X()), static_cast<float>(vector.Y()), static_cast<float>(vector.Z()));
  });
}

void CopyCoordinates(const CTavrinTextureCoordinatesTable* table, const std::vector<int>& positions,
                     osg::Vec2Array& target) {
  CopyElements(table, positions, target, [table](unsigned at) {
    const CTavrinTextureCoordinate& uv = table->GetTextureCoordinate(at);
    return osg::Vec2f(static_cast<float>(uv.u), static_cast<float>(uv.v));
  });
}

void ArraySharing::Run(CTavrinDocument* document) {
  std::vector<CTavrinVerticiesTable*> listed;
  TavrinVerticesTablesLister lister(&listed);
  // The identity matrix starts the traversal; the lister ignores the matrix.
  lister.VisitDocument(document, CTavrinMatrix());

  std::set<CTavrinVerticiesTable*> seen;
  for (CTavrinVerticiesTable* vertices : listed) {
    // A table listed by several objects is handled only once.
    if (!seen.insert(vertices).second) continue;
    // The counts of the table's document must exist before ByPolygons reaches Unshare, which
    // compares against them.
    CountPolygonsUsers(vertices->GetID().GetDocument());
    ByPolygons(WithoutNulls(vertices->GetUserGeometries()));
    handled_.push_back(vertices);
  }

  // Tables that lost all their users read as empty from now on.
  for (CTavrinVerticiesNormalsTable* normals : normalsKeys_) {
    // Users are counted after the rebuilding, when the rebuilt geometries point to their own
    // tables.
    if (normals && WithoutNulls(normals->GetUserGeometries()).empty()) {
      normals->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(new osg::Vec3Array));
    }
  }
  for (CTavrinTextureCoordinatesTable* coordinates : coordinatesKeys_) {
    // Here the users are objects, since objects, not geometries, hold texture-coordinates tables.
    if (coordinates && coordinates->GetUserObjects().empty()) {
      coordinates->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(new osg::Vec2Array));
    }
  }
  for (CTavrinVerticiesTable* vertices : handled_) {
    if (WithoutNulls(vertices->GetUserGeometries()).empty()) {
      vertices->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(new osg::Vec3Array));
    }
  }
}

void ArraySharing::CountPolygonsUsers(CTavrinDocument* document) {
  if (!document || !countedDocuments_.insert(document).second) return;
  // The scan starts at index 1, so the geometry at index 0 is never counted; every other geometry
  // adds one to its polygons table.
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::kGeometry); ++i) {
    const CTavrinGeometry* geometry = document->GetGeometry(i);
    if (CTavrinPolygonsTable* polygons = geometry ? geometry->GetPolygonsTable() : nullptr) ++polygonsUsers_[polygons];
  }
}

void ArraySharing::ByPolygons(const std::vector<CTavrinGeometry*>& geometries) {
  Groups<CTavrinPolygonsTable, CTavrinGeometry> groups;
  for (CTavrinGeometry* geometry : geometries) groups[geometry->GetPolygonsTable()].push_back(geometry);
  // Example: two geometries on polygons tables P1 and P2 give two groups and split is true;
  // geometries all on P1 give one group and split is false.
  const bool split = groups.size() > 1;
  for (const auto& [polygons, group] : groups) ByNormals(group, split);
}

void ArraySharing::ByNormals(const std::vector<CTavrinGeometry*>& geometries, bool split) {
  Groups<CTavrinVerticiesNormalsTable, CTavrinGeometry> groups;
  for (CTavrinGeometry* geometry : geometries) groups[geometry->GetNormalsTable()].push_back(geometry);
  // Once true, split stays true, so a difference at any level rebuilds every group beneath it.
  split = split || groups.size() > 1;
  for (const auto& [normals, group] : groups) {
    normalsKeys_.insert(normals);
    ByTextureCoordinates(group, split);
  }
}

void ArraySharing::ByTextureCoordinates(const std::vector<CTavrinGeometry*>& geometries, bool split) {
  Groups<CTavrinTextureCoordinatesTable, CTavrin3DObject> groups;
  for (CTavrinGeometry* geometry : geometries) {
    for (CTavrin3DObject* object : geometry->GetUserObjects()) {
      // Each geometry contributes all its non-null user objects.
      if (object) groups[object->GetTextureCoordinatesTable()].push_back(object);
    }
  }
  split = split || groups.size() > 1;
  for (const auto& [coordinates, group] : groups) {
    coordinatesKeys_.insert(coordinates);
    // Without a split, all users share one polygons, normals and texture-coordinates table, so the
    // shared arrays are left as they are.
    if (split) RebuildOsgTables(group);
  }
}

CTavrinPolygonsTable* ArraySharing::Unshare(const std::vector<CTavrin3DObject*>& objects,
                                            CTavrinPolygonsTable* polygons, CTavrinDocument* document) {
  const std::set<CTavrin3DObject*> members(objects.begin(), objects.end());
  std::set<CTavrinGeometry*, KeyOrder> geometries;
  // Ordered by handle, so the new geometries below are created in the same order in every run.
  for (CTavrin3DObject* object : objects) geometries.insert(object->GetGeometry());

  // A geometry with users outside the group stays theirs; the group's objects move to a new one.
  std::set<CTavrinGeometry*> sharedGeometries;
  for (CTavrinGeometry* geometry : geometries) {
    for (CTavrin3DObject* user : geometry->GetUserObjects()) {
      if (user && !members.count(user)) sharedGeometries.insert(geometry);
    }
  }
  // Example: a polygons table used by three counted geometries, of which the group holds two, must
  // be copied even when no geometry is shared.
  const bool sharedPolygons =
      !sharedGeometries.empty() || polygonsUsers_[polygons] > static_cast<int>(geometries.size());
  // The group alone uses these polygons, so RebuildOsgTables may renumber them in place.
  if (!sharedPolygons) return polygons;

  CTavrinPolygonsTable* copy = CTavrinPolygonsTable::Create(document);
  for (unsigned i = 0; i < polygons->GetSize(); ++i) {
    const CTavrinPolygon& source = *polygons->GetPolygon(i);
    *copy->AddEmptyPolygon(source.flag, source.attribute1, source.attribute2) = source;
  }
  for (CTavrinGeometry* geometry : geometries) {
    // The counts move to the copy, so later groups see the old table used only by the geometries
    // that remain on it.
    --polygonsUsers_[polygons];
    ++polygonsUsers_[copy];
    if (!sharedGeometries.count(geometry)) {
      geometry->SetPolygonsTable(copy);
      continue;
    }
    // A shared geometry keeps its outside users; the group's objects move to a new geometry with
    // the same vertices and normals tables and the copied polygons.
    CTavrinGeometry* own = CTavrinGeometry::Create(document);
    own->SetVerticesTable(geometry->GetVerticesTable());
    own->SetNormalsTable(geometry->GetNormalsTable());
    own->SetPolygonsTable(copy);
    for (CTavrin3DObject* object : objects) {
      if (object->GetGeometry() == geometry) object->SetGeometry(own);
    }
  }
  return copy;
}

void ArraySharing::RebuildOsgTables(const std::vector<CTavrin3DObject*>& objects) {
  // Nothing is done unless every object has a geometry and uses the same vertices, normals,
  // polygons and texture-coordinates tables as the first object.
  if (objects.empty()) return;
  CTavrinGeometry* first = objects[0]->GetGeometry();
  if (!first) return;
  CTavrinVerticiesTable* vertices = first->GetVerticesTable();
  CTavrinVerticiesNormalsTable* normals = first->GetNormalsTable();
  CTavrinTextureCoordinatesTable* coordinates = objects[0]->GetTextureCoordinatesTable();
  CTavrinPolygonsTable* polygons = first->GetPolygonsTable();
  for (CTavrin3DObject* object : objects) {
    CTavrinGeometry* geometry = object->GetGeometry();
    if (!geometry || geometry->GetVerticesTable() != vertices || geometry->GetNormalsTable() != normals ||
        object->GetTextureCoordinatesTable() != coordinates || geometry->GetPolygonsTable() != polygons) {
      return;
    }
  }
  CTavrinDocument* document = objects[0]->GetID().GetDocument();
  // Normals and texture coordinates may be absent; then no table of that kind is made, and the
  // objects end up with none.
  if (!document || !vertices || !polygons) return;

  // This has to come before the renumbering below, which changes the polygons in place.
  polygons = Unshare(objects, polygons, document);

  osg::ref_ptr<osg::Vec3Array> newPositions = new osg::Vec3Array;
  osg::ref_ptr<osg::Vec3Array> newNormals = normals ? new osg::Vec3Array : nullptr;
  osg::ref_ptr<osg::Vec2Array> newCoordinates = coordinates ? new osg::Vec2Array : nullptr;
  // The new tables are made in the objects' document and are backed by the new arrays that the
  // copies below fill.
  CTavrinVerticiesTable* ownVertices = CTavrinVerticiesTable::Create(document);
  ownVertices->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(newPositions.get()));
  CTavrinVerticiesNormalsTable* ownNormals = nullptr;
  if (normals) {
    ownNormals = CTavrinVerticiesNormalsTable::Create(document);
    ownNormals->SetBorrowedBackingTable(CTavrinOsgBasicVerticesTable::Create(newNormals.get()));
  }
  CTavrinTextureCoordinatesTable* ownCoordinates = nullptr;
  if (coordinates) {
    ownCoordinates = CTavrinTextureCoordinatesTable::Create(document);
    ownCoordinates->SetBorrowedBackingTable(CTavrinOsgBasicTextureCoordinatesTable::Create(newCoordinates.get()));
  }

  // The vertices the polygons use, in ascending order; each value is taken before the next read.
  CollectUsedVertexIndices(polygons, used_);
  const auto size = static_cast<std::int64_t>(vertices->GetSize());
  // remap_ only grows, filling new slots with -1; it is indexed by old vertex position.
  if (remap_.size() < static_cast<std::size_t>(size)) remap_.resize(static_cast<std::size_t>(size), -1);
  newPositions->reserve(used_.size());
  if (normals) newNormals->reserve(used_.size());
  if (coordinates) newCoordinates->reserve(used_.size());
  // Example: used_ {2, 5, 9} gives remap[2] = 0, remap[5] = 1 and remap[9] = 2.
  for (std::size_t k = 0; k < used_.size(); ++k) {
    const int u = used_[k];
    if (u >= 0 && u < size) remap_[static_cast<std::size_t>(u)] = static_cast<int>(k);
  }
  // All three arrays are filled from the same used_ positions, so element k of each belongs to new
  // vertex k; used_ {2, 5, 9} copies old elements 2, 5 and 9 in that order.
  CopyVectors(vertices, used_, *newPositions);
  if (normals) CopyVectors(normals, used_, *newNormals);
  if (coordinates) CopyCoordinates(coordinates, used_, *newCoordinates);
  // Every corner of every polygon, in place.
  const int* remap = remap_.data();
  polygons->ForEachPolygon([&](CTavrinPolygon& polygon) {
    for (int& index : polygon.indices) {
      if (index >= 0 && index < size) {
        // Example: with the remap above, the corners (5, 9, 2) become (1, 2, 0).
        index = remap[index];
      } else {
        // A corner outside the table is found by binary search in the sorted used_. Example: table
        // size 10 and used_ {2, 5, 12} turn corner 12 into 2, the slot that CopyElements filled
        // with the table's element for 12.
        index = static_cast<int>(std::lower_bound(used_.begin(), used_.end(), index) - used_.begin());
      }
    }
  });
  // Puts remap_ back to all -1 for the next group.
  for (int u : used_) {
    if (u >= 0 && u < size) remap_[static_cast<std::size_t>(u)] = -1;
  }

  for (CTavrin3DObject* object : objects) {
    CTavrinGeometry* geometry = object->GetGeometry();
    // After Unshare these geometries are used only by the group, so users outside it keep the old
    // tables; null normals or texture coordinates carry over as null.
    geometry->SetVerticesTable(ownVertices);
    geometry->SetNormalsTable(ownNormals);
    object->SetTextureCoordinatesTable(ownCoordinates);
  }
}

}  // namespace

void ShareOsgArrays(CTavrinDocument* document) {
  if (!document) return;
  // A fresh ArraySharing for each call, so counts and buffers never carry over from one call to
  // the next.
  ArraySharing().Run(document);
}

}  // namespace Tavrin
