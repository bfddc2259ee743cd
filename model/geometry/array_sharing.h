#pragma once
// ShareOsgArrays: gives the 3D objects that reach one vertices table through different polygons,
// normals or texture-coordinates tables compact tables of their own, in OpenSceneGraph arrays.

#include <vector>

#include "model/core/forward.h"
#include "model/scene/node_visitor.h"

namespace Tavrin {

// Lists the vertices table of every visible 3D object's geometry, once per object, in walk order.
class TavrinVerticesTablesLister : public CTavrinNodeVisitor {
 public:
  // `tables` is borrowed; null lists nothing (and the walk stops at every 3D object).
  explicit TavrinVerticesTablesLister(std::vector<CTavrinVerticiesTable*>* tables) : tables_(tables) {}

  // False (do not descend) for a null node, a node not entered in a document, a hidden or suppressed
  // node, and a 3D object without a geometry or vertices table; true otherwise.
  bool Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int reserved) override;

 private:
  std::vector<CTavrinVerticiesTable*>* tables_;
};

// For every vertices table that a visible 3D object reaches: its user geometries are grouped by
// polygons table, then by normals table, their objects by texture-coordinates table. When that gives
// more than one group, each group gets a new vertices table and, where it had them, new normals and
// texture-coordinates tables holding only the vertices its polygons use (ascending), and its
// polygons are re-indexed; objects that share all four tables keep sharing them. Old tables left
// without users read as empty. Null does nothing.
//
// Behavior and limitations:
// - Every corner of every polygon is re-indexed, not only the first three.
// - A polygons table or geometry that a group shares with anything outside it (another group, or an
//   object the pass does not touch) is first copied for the group, so the others keep their faces.
// - Groups are formed and taken in handle order; users that no longer resolve are skipped.
// - Linear in the vertices and corners of the groups it rebuilds (plus sorting each group's used
//   vertices when they are scattered).
// - Running it again on its own result changes nothing.
void ShareOsgArrays(CTavrinDocument* document);

}  // namespace Tavrin
