#pragma once
// CTavrinBasicCamera: a camera as a plain value, built with look-at and turned into a scene camera by
// CTavrinCamera::SetFromBasicCamera.

#include "model/core/forward.h"
#include "model/cameras_lights/projection_matrix.h"
#include "model/cameras_lights/view_matrix.h"
#include "model/core/referenced.h"

namespace Tavrin {

// Kept on the stack by its users; it belongs to no document.
//
// Behavior and limitations:
// - New: the default view (position (0, 0, 1) looking along -Z, up +Y), the default projection and
//   the target distance 1.
// - The record: the view's record, the projection's record, Double target distance. Records older
//   than revision 10011 hold up, position and target (vertex records), the window (four Doubles),
//   Double aspect, Double field of view and Int kind; they are read into the same values. Save and
//   Load stop at the first failed archive operation and answer false.
class CTavrinBasicCamera : public CTavrinReferenced {
 public:
  CTavrinBasicCamera() = default;

  virtual bool Save(CTavrinArchiveBase& archive);
  virtual bool Load(CTavrinArchiveBase& archive);

  CTavrin3DVertex GetPosition() const { return view_.GetPosition(); }
  void SetPosition(double x, double y, double z) { view_.SetPosition(CTavrin3DVertex(x, y, z)); }
  // Normalising, as CTavrinViewMatrix::SetUp.
  void SetUp(double x, double y, double z) { view_.SetUp(CTavrin3DVertex(x, y, z)); }
  void SetUp(const CTavrin3DVertex& up) { view_.SetUp(up); }
  // The target distance becomes |target - eye|, then the view looks from `eye` at `target` with its
  // current up vector (CTavrinViewMatrix::LookAt).
  void LookAt(const CTavrin3DVertex& target, const CTavrin3DVertex& eye, bool orthogonalize);
  // Camera to world.
  CTavrinMatrix GetMatrix() const { return view_.GetMatrix(); }

  const CTavrinViewMatrix& GetView() const { return view_; }
  CTavrinViewMatrix& GetView() { return view_; }
  // Importers write the projection's fields directly.
  const CTavrinProjectionMatrix& GetProjection() const { return projection_; }
  CTavrinProjectionMatrix& GetProjection() { return projection_; }
  double GetTargetDistance() const { return targetDistance_; }
  void SetTargetDistance(double distance) { targetDistance_ = distance; }

 private:
  CTavrinViewMatrix view_;
  CTavrinProjectionMatrix projection_;
  double targetDistance_ = 1.0;
};

}  // namespace Tavrin
