#pragma once
// CTavrinBoundingBox: the model's axis-aligned box, which also keeps its eight corners so that a box
// carried through several transforms is re-bounded from its transformed corners.

#include <cstddef>
#include <vector>

#include "model/core/forward.h"
#include "model/geometry/3d_vertex.h"

namespace Tavrin {

// Corner i takes x from the maximum when bit 0 of i is set, y by bit 1, z by bit 2.
//
// Behavior and limitations:
// - An empty box has the minimum (1.79769313e308, ...) and the maximum (-1.79769313e308, ...); the
//   valid flag says whether the box holds a result and is set by the caller only.
// - Expand and the Compute operations grow the box without resetting it and without touching the
//   valid flag.
// - Its record is the valid flag and thirty doubles: minimum, maximum, the eight corners.
class CTavrinBoundingBox {
 public:
  static constexpr double kEmptyExtreme = 1.79769313e+308;

  CTavrinBoundingBox();
  // Not valid; the corners are built from the extremes.
  CTavrinBoundingBox(CTavrin3DVertex minimum, CTavrin3DVertex maximum);

  bool IsValid() const { return valid_; }
  // false also resets the extremes to the empty ones; the corners keep their values.
  void SetValid(bool valid);

  // Takes the other box's smaller minimum and larger maximum coordinates when the other box is
  // valid, then rebuilds the corners. An invalid other box changes nothing.
  void Expand(const CTavrinBoundingBox& other);
  // Grows the box over the vertices that the geometry's polygons use, then rebuilds the corners.
  // Nothing without a geometry, a polygons table or a vertices table; positions outside the
  // vertices table are passed over.
  void ComputeForGeometry(const CTavrinGeometry* geometry);
  // Grows the box over the positions of the B-spline's points (not their directions), then rebuilds
  // the corners. Nothing for a null B-spline; an empty point list only rebuilds the corners.
  void ComputeForBSpline(const CTavrinBSpline* bspline);

  // min + (max - min) / 2 per axis, without overflow for the empty box (whose centre is the origin).
  CTavrin3DVertex GetCenter() const;

  void UpdateCorners();
  void UpdateFromCorners();

  const CTavrin3DVertex& GetMinimum() const { return minimum_; }
  const CTavrin3DVertex& GetMaximum() const { return maximum_; }
  CTavrin3DVertex& GetMinimum() { return minimum_; }
  CTavrin3DVertex& GetMaximum() { return maximum_; }
  const CTavrin3DVertex& GetCorner(int i) const { return corners_[i]; }
  CTavrin3DVertex& GetCorner(int i) { return corners_[i]; }

  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);

 private:
  // Grows the extremes by a point, coordinate by coordinate, without rebuilding the corners.
  void ExpandByPoint(const CTavrin3DVertex& point);

  bool valid_ = false;
  CTavrin3DVertex minimum_;
  CTavrin3DVertex maximum_;
  CTavrin3DVertex corners_[8];
};

// Moves the boxes from position `first` on through `matrix`: their corners are transformed and the
// extremes recomputed from them (the corners stay the transformed ones). Nothing for a null matrix
// or one within 1e-9 of the identity. A transform entity passes its matrix.
void TransformBoundingBoxes(const CTavrinMatrix* matrix, std::size_t first, std::vector<CTavrinBoundingBox>& boxes);
// The same with the transform's matrix; nothing for a null transform.
void TransformBoundingBoxes(const CTavrinTransform* transform, std::size_t first, std::vector<CTavrinBoundingBox>& boxes);

}  // namespace Tavrin
