#pragma once
// A single-precision mesh of triangles and quadrilaterals that merges coincident vertices and
// computes smooth vertex normals.

#include <cstddef>
#include <vector>

#include "platform/vector3.h"

namespace Tavrin::Platform {

// Four vertex positions; a triangle (a, b, c) is stored as (a, b, c, c).
struct MeshFace {
  int vi[4] = {0, 0, 0, 0};
};

// Behavior and limitations:
// - A face is valid when its four indices lie in [0, vertex count) and it names at least three
//   distinct vertices. Invalid faces stay in the face list and contribute to no normal.
// - The face normal is unit((V2 - V0) x (V3 - V1)), counter-clockwise seen from its front.
struct Mesh {
  std::vector<Vector3f> vertices;
  std::vector<Vector3f> normals;  // one per vertex when present
  std::vector<MeshFace> faces;

  // Merges vertices whose positions and normals are exactly equal (0 and -0 are equal; a vertex
  // with a NaN component merges with none). The vertex list keeps the first vertex of every group
  // in its original order and the faces are re-pointed; no face is added or removed. Without one
  // normal per vertex nothing is merged. Answers the number of vertices removed.
  std::size_t CombineIdenticalVertices();

  // Replaces the normals by one unit normal per vertex: each valid face adds its unit normal once
  // to each of its distinct corners, in single precision, and the sums are unitised. A face whose
  // corners are collinear has no normal and adds nothing. A vertex that no valid face touches, or
  // whose sum cancels out, gets (0, 0, 1).
  void ComputeVertexNormals();

  bool IsValidFace(const MeshFace& face) const;
};

}  // namespace Tavrin::Platform
