#pragma once
// Triangulation of one polygon of any shape (concave, self-touching, with crossing edges) through
// OpenSceneGraph's tessellator, for faces of more than four corners.

#include <array>
#include <span>
#include <vector>

#include <osg/Vec2f>
#include <osg/Vec3f>

#include "model/core/forward.h"

namespace Tavrin {

// The triangles of one polygon and the vertices they index.
struct CTavrinPolygonTriangulation {
  // The corners as given, in their order, followed by the vertices that the tessellator added where
  // edges cross. `normals` and `textureCoordinates` run parallel to `positions` (added vertices get
  // interpolated values) and are empty when the polygon had none.
  std::vector<osg::Vec3f> positions;
  std::vector<osg::Vec3f> normals;
  std::vector<osg::Vec2f> textureCoordinates;
  // Each triangle as three indices into `positions`.
  std::vector<std::array<unsigned int, 3>> triangles;

  void Clear();
};

// Triangulates the polygon with corners `positions` (odd winding rule, full triangulation) into
// `result`, replacing its content; `normals` and `textureCoordinates` are the corners' attributes,
// each either empty or one per corner. Answers false, with `result` empty, when an attribute list
// has another length than `positions` or the tessellator's arrays do not line up. Fewer than three
// corners, or corners that enclose nothing (all on one line), answer true with no triangles; after
// a tessellator error (reported through osg::notify) its leftover primitive is taken as it stands.
// `result` can be reused from polygon to polygon to keep its memory.
bool TriangulatePolygon(std::span<const osg::Vec3f> positions, std::span<const osg::Vec3f> normals,
                        std::span<const osg::Vec2f> textureCoordinates, CTavrinPolygonTriangulation& result);

// Triangulates the face whose corners are the positions `corners` of the shared tables into
// `geometry`'s polygons table. The face's vertices (its corners, then any that the tessellator adds)
// are appended as fresh copies to `vertices` and, where given, to `normals` and
// `textureCoordinates`; the new triangles index those copies. Corners outside `vertices` are left
// out. When the tessellator keeps no triangle of the corners (or its result is unusable), the face
// becomes a fan from its first corner over the corners as given. Answers false, adding nothing,
// when the geometry has no polygons table or fewer than three corners are left.
bool TriangulateFace(std::span<const int> corners, CTavrinGeometry& geometry, CTavrinVerticiesTable& vertices,
                     CTavrinVerticiesNormalsTable* normals, CTavrinTextureCoordinatesTable* textureCoordinates);

}  // namespace Tavrin
