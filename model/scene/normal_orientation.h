#pragma once
// The pass that turns vertex normals to agree with the winding of the faces that use them.

#include <vector>

#include "model/core/forward.h"

namespace Tavrin {

// For the 3D objects below the roots (and the roots themselves), in world space: makes missing
// normals (CTavrinGeometry::ComputeVertexNormals(false)), then per normals table:
// - every object using it is inverted (CTavrin3DObject::HasInvertedNormals): the table is negated
//   in place;
// - some are and some are not: the inverted objects' geometries get a negated copy of the table,
//   and the other users of those geometries move to one new geometry per old geometry that keeps
//   the old table with the same vertices and polygons.
// Answers the tables negated in place and, per split, the old table followed by its negated copy.
// Tables and geometries are handled in handle order, so the answer and the entities made come out
// the same in every run. Nothing is deleted; a second run changes nothing.
std::vector<CTavrinVerticiesNormalsTable*> OrientNormalsToPolygons(const std::vector<CTavrinSceneNode*>& roots);

}  // namespace Tavrin
