/*
 * Implements the camera's look-at and its archive record; records older than the view-record
 * revision are read as up, position and target vectors and turned into the current view and target
 * distance.
 */
#include "model/cameras_lights/basic_camera.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {
constexpr int kRevisionViewRecord = 10011;
}  // namespace

void CTavrinBasicCamera::LookAt(const CTavrin3DVertex& target, const CTavrin3DVertex& eye, bool orthogonalize) {
  // Measured from the given eye before the view moves, not from the old position.
  targetDistance_ = CTavrin3DVertex::Distance(target, eye);
  view_.LookAt(eye, view_.GetUp(), target, orthogonalize);
}

bool CTavrinBasicCamera::Save(CTavrinArchiveBase& archive) {
  return view_.Save(archive) && projection_.Save(archive) && archive.WriteDouble(targetDistance_);
}

bool CTavrinBasicCamera::Load(CTavrinArchiveBase& archive) {
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() >= kRevisionViewRecord) {
    return view_.Load(archive) && projection_.Load(archive) && archive.ReadDouble(targetDistance_);
  }
  CTavrin3DVertex up;
  CTavrin3DVertex position;
  CTavrin3DVertex target;
  if (!up.Load(archive) || !position.Load(archive) || !target.Load(archive)) return false;
  if (!projection_.Load(archive)) return false;
  projection_.flag = false;
  view_.SetUp(up);
  view_.SetPosition(position);
  targetDistance_ = CTavrin3DVertex::Distance(target, position);
  // Example: position (0, 0, 5) and target (0, 0, 0) give direction (0, 0, -5), and the distance
  // set above is 5.
  view_.SetDirection(target - position);
  return true;
}

}  // namespace Tavrin
