/*
 * Builds and maintains axis-aligned boxes. The extremes grow point by point or box by box, and
 * UpdateCorners rebuilds the eight corners from them; UpdateFromCorners goes the other way after
 * TransformBoundingBoxes has moved the corners. A geometry's box bounds only the vertices its
 * polygons use, collected into a per-thread index list that is reused between calls. Save and Load
 * handle the valid flag, the extremes and the corners, in that order.
 */
#include "model/geometry/bounding_box.h"

#include <cmath>
#include <cstddef>
#include <utility>
#include <vector>

#include "model/core/archive_base.h"
#include "model/geometry/geometry.h"
#include "model/geometry/matrix.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/bspline.h"
#include "model/scene/transform.h"

namespace Tavrin {

namespace {

// Half the distance from a to b. (b - a) * 0.5 when that difference is finite; otherwise the halves
// are subtracted, which cannot overflow (and is the same value whenever the difference is finite).
double HalfSpan(double a, double b) {
  // Example: for the empty box the minimum x is 1.79769313e308 and the maximum x is
  // -1.79769313e308. The span overflows to minus infinity, the halves give -1.79769313e308, and
  // GetCenter's coordinate becomes 0.
  const double span = b - a;
  if (std::isfinite(span)) return span * 0.5;
  return b * 0.5 - a * 0.5;
}

// The largest list of used positions kept for the next geometry; a larger one is let go.
constexpr std::size_t kKeptUsedPositions = std::size_t{1} << 18;

}  // namespace

// The minimum starts at the largest value and the maximum at its negative, so the first
// ExpandByPoint sets both extremes to that point.
CTavrinBoundingBox::CTavrinBoundingBox()
    : minimum_(kEmptyExtreme, kEmptyExtreme, kEmptyExtreme),
      maximum_(-kEmptyExtreme, -kEmptyExtreme, -kEmptyExtreme) {}

CTavrinBoundingBox::CTavrinBoundingBox(CTavrin3DVertex minimum, CTavrin3DVertex maximum)
    : minimum_(minimum), maximum_(maximum) {
  // The corners follow the given extremes, and valid_ stays false.
  UpdateCorners();
}

void CTavrinBoundingBox::SetValid(bool valid) {
  valid_ = valid;
  if (!valid) {
    // Resetting to the empty extremes lets a later Expand or Compute start afresh instead of
    // growing the old box.
    minimum_ = CTavrin3DVertex(kEmptyExtreme, kEmptyExtreme, kEmptyExtreme);
    maximum_ = CTavrin3DVertex(-kEmptyExtreme, -kEmptyExtreme, -kEmptyExtreme);
  }
}

void CTavrinBoundingBox::ExpandByPoint(const CTavrin3DVertex& point) {
  // Each axis is compared on its own, so the extremes need not be points that were added. A NaN
  // coordinate fails both comparisons and changes nothing.
  if (point.X() < minimum_.X()) minimum_.X() = point.X();
  if (point.Y() < minimum_.Y()) minimum_.Y() = point.Y();
  if (point.Z() < minimum_.Z()) minimum_.Z() = point.Z();
  if (point.X() > maximum_.X()) maximum_.X() = point.X();
  if (point.Y() > maximum_.Y()) maximum_.Y() = point.Y();
  if (point.Z() > maximum_.Z()) maximum_.Z() = point.Z();
}

void CTavrinBoundingBox::Expand(const CTavrinBoundingBox& other) {
  if (!other.valid_) return;
  // Minimum by minimum and maximum by maximum: a valid box may still hold the empty extremes.
  if (other.minimum_.X() < minimum_.X()) minimum_.X() = other.minimum_.X();
  if (other.minimum_.Y() < minimum_.Y()) minimum_.Y() = other.minimum_.Y();
  if (other.minimum_.Z() < minimum_.Z()) minimum_.Z() = other.minimum_.Z();
  if (other.maximum_.X() > maximum_.X()) maximum_.X() = other.maximum_.X();
  if (other.maximum_.Y() > maximum_.Y()) maximum_.Y() = other.maximum_.Y();
  if (other.maximum_.Z() > maximum_.Z()) maximum_.Z() = other.maximum_.Z();
  UpdateCorners();
}

void CTavrinBoundingBox::ComputeForGeometry(const CTavrinGeometry* geometry) {
  if (!geometry) return;
  const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
  const CTavrinVerticiesTable* vertices = geometry->GetVerticesTable();
  if (!polygons || !vertices) return;
  // The list of used positions is kept between calls (taken out while in use): a document's boxes
  // are computed one geometry after another, thousands of times for a large model.
  thread_local std::vector<int> spare;
  // Moving the list out leaves spare empty while it is in use, so a nested call on the same thread
  // starts with its own list rather than sharing this one.
  std::vector<int> used = std::move(spare);
  CollectUsedVertexIndices(polygons, used);
  if (!used.empty()) {
    const unsigned size = vertices->GetSize();
    for (int position : used) {
      // The sign is checked before the unsigned cast, so a position of -1 cannot become a huge
      // index that passes the size check.
      if (position >= 0 && static_cast<unsigned>(position) < size) ExpandByPoint(vertices->GetVertex(static_cast<unsigned>(position)));
    }
    // The corners are rebuilt only when some vertex is used; with none, both the extremes and the
    // corners stay as they were.
    UpdateCorners();
  }
  // A list whose capacity grew past 262,144 entries is freed at return instead of being kept for
  // the thread.
  if (used.capacity() <= kKeptUsedPositions) spare = std::move(used);
}

void CTavrinBoundingBox::ComputeForBSpline(const CTavrinBSpline* bspline) {
  if (!bspline) return;
  // Only the position of each point goes into the box.
  for (const CTavrinNormal& point : bspline->GetPoints()) ExpandByPoint(point.point);
  UpdateCorners();
}

CTavrin3DVertex CTavrinBoundingBox::GetCenter() const {
  return CTavrin3DVertex(minimum_.X() + HalfSpan(minimum_.X(), maximum_.X()),
                         minimum_.Y() + HalfSpan(minimum_.Y(), maximum_.Y()),
                         minimum_.Z() + HalfSpan(minimum_.Z(), maximum_.Z()));
}

void CTavrinBoundingBox::UpdateCorners() {
  for (int i = 0; i < 8; ++i) {
    // Example: i = 5 is binary 101, so corner 5 is (max x, min y, max z); corner 0 is the minimum
    // and corner 7 the maximum.
    corners_[i] = CTavrin3DVertex((i & 1) ? maximum_.X() : minimum_.X(), (i & 2) ? maximum_.Y() : minimum_.Y(),
                                  (i & 4) ? maximum_.Z() : minimum_.Z());
  }
}

void CTavrinBoundingBox::UpdateFromCorners() {
  // The extremes are seeded from corner 0 rather than the empty extremes. After a rotation they
  // bound the rotated corners, which can be wider than the rotated geometry.
  minimum_ = corners_[0];
  maximum_ = corners_[0];
  for (int i = 1; i < 8; ++i) ExpandByPoint(corners_[i]);
}

bool CTavrinBoundingBox::Save(CTavrinArchiveBase& archive) const {
  if (!archive.WriteBool(valid_)) return false;
  if (!SaveVertexCoordinates(archive, minimum_) || !SaveVertexCoordinates(archive, maximum_)) return false;
  for (const CTavrin3DVertex& corner : corners_) {
    if (!SaveVertexCoordinates(archive, corner)) return false;
  }
  return true;
}

bool CTavrinBoundingBox::Load(CTavrinArchiveBase& archive) {
  // Fields are read in the order Save writes them; a failed read answers false, and the fields
  // read before it are already replaced.
  if (!archive.ReadBool(valid_)) return false;
  if (!minimum_.Load(archive) || !maximum_.Load(archive)) return false;
  for (CTavrin3DVertex& corner : corners_) {
    if (!corner.Load(archive)) return false;
  }
  return true;
}

void TransformBoundingBoxes(const CTavrinMatrix* matrix, std::size_t first, std::vector<CTavrinBoundingBox>& boxes) {
  if (!matrix || matrix->IsIdentity()) return;
  for (std::size_t i = first; i < boxes.size(); ++i) {
    // The corners are transformed in place through the non-const GetCorner and are not rebuilt
    // afterwards, so a later transform acts on the true transformed corners.
    for (int corner = 0; corner < 8; ++corner) boxes[i].GetCorner(corner).Transform(*matrix);
    boxes[i].UpdateFromCorners();
  }
}

void TransformBoundingBoxes(const CTavrinTransform* transform, std::size_t first, std::vector<CTavrinBoundingBox>& boxes) {
  // A transform entity is reduced to its matrix, so the identity check and the corner update
  // happen only once, in the overload above.
  if (transform) TransformBoundingBoxes(&transform->GetMatrix(), first, boxes);
}

}  // namespace Tavrin
