#pragma once
// CTavrin3DVertex: the model's point and vector, three doubles that save and reflect themselves.

#include "model/core/forward.h"
#include "model/core/data_members_manager.h"
#include "platform/matrix4.h"
#include "platform/vector3.h"

namespace Tavrin {

// Serves as a position and as a direction. The coordinates are writable in place.
//
// Behavior and limitations:
// - Copies and assignments take the coordinates only (vertices have no name).
// - Its record is exactly three doubles x, y, z; nothing of the data-members record is written.
// - Normalize never fails: a vector it cannot scale to unit length becomes (0, 0.85, 0), so callers
//   tell a failed normalisation by a length below 0.9. Its rescue counter is process-wide state:
//   normalisation is single-threaded.
class CTavrin3DVertex : public CTavrinDataMembersManager {
 public:
  CTavrin3DVertex() : CTavrinDataMembersManager(false) {}
  CTavrin3DVertex(double x, double y, double z) : CTavrinDataMembersManager(false), point_(x, y, z) {}
  explicit CTavrin3DVertex(const Platform::Vector3d& point) : CTavrinDataMembersManager(false), point_(point) {}
  CTavrin3DVertex(const CTavrin3DVertex& other) : CTavrinDataMembersManager(false), point_(other.point_) {}
  CTavrin3DVertex& operator=(const CTavrin3DVertex& other) {
    point_ = other.point_;
    return *this;
  }
  ~CTavrin3DVertex() override = default;

  double& X() { return point_.x; }
  double& Y() { return point_.y; }
  double& Z() { return point_.z; }
  double X() const { return point_.x; }
  double Y() const { return point_.y; }
  double Z() const { return point_.z; }
  const Platform::Vector3d& Point() const { return point_; }

  friend CTavrin3DVertex operator-(const CTavrin3DVertex& a, const CTavrin3DVertex& b) {
    return CTavrin3DVertex(a.point_ - b.point_);
  }
  friend CTavrin3DVertex operator+(const CTavrin3DVertex& a, const CTavrin3DVertex& b) {
    return CTavrin3DVertex(a.point_ + b.point_);
  }
  friend CTavrin3DVertex operator*(const CTavrin3DVertex& v, double s) { return CTavrin3DVertex(v.point_ * s); }

  // Right-handed a x b.
  static CTavrin3DVertex CrossProduct(const CTavrin3DVertex& a, const CTavrin3DVertex& b) {
    return CTavrin3DVertex(Platform::Cross(a.point_, b.point_));
  }
  static double Distance(const CTavrin3DVertex& a, const CTavrin3DVertex& b);

  // Maps the vertex as a column vector (x, y, z, 1) and divides by |w|; a w within 1e-9 of 0
  // counts as 1. A matrix within 1e-9 of the identity leaves the coordinates bit for bit unchanged.
  void Transform(const CTavrinMatrix& matrix);
  // Transform's mapping without its identity test, for callers that test the matrix once for many
  // points.
  static Platform::Vector3d MapPoint(const Platform::Matrix4d& xform, const Platform::Vector3d& point);
  void Normalize();

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // Members 0, 1, 2: the doubles "X", "Y", "Z".
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

 private:
  Platform::Vector3d point_;
};

// The three doubles of a vertex's record, for callers that hold the vertex as const.
bool SaveVertexCoordinates(CTavrinArchiveBase& archive, const CTavrin3DVertex& vertex);

}  // namespace Tavrin
