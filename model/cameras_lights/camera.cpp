/*
 * Implements the scene camera. Create enters a camera and gives every camera except the prototype
 * a transform holding the basic camera's default matrix. SetViewMatrix and SetFromBasicCamera
 * change the placement only through OwnTransform, which makes or copies a transform so that no
 * other entity moves with the camera. Load reads the scene-node record, or for older revisions an
 * up/position/target record that it rebuilds through a basic camera into a new transform.
 */
#include "model/cameras_lights/camera.h"

#include "model/cameras_lights/basic_camera.h"
#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/transform.h"

namespace Tavrin {

namespace {

// Records read at this revision or later use the scene-node layout; Load converts older ones.
constexpr int kRevisionSceneNodeRecord = 10011;
constexpr double kMarkerHalfWidth = 0.001;

}  // namespace

CTavrinCamera::CTavrinCamera() : CTavrinSceneNode(true) {}

CTavrinCamera::~CTavrinCamera() = default;

CTavrinCamera* CTavrinCamera::Create(CTavrinDocument* document) {
  auto* camera = CreateIn<CTavrinCamera>(document);
  // The document the camera actually went into, which is not `document` when that is null; the
  // transform and the default-camera setting both use it.
  CTavrinDocument* entered = camera->GetID().GetDocument();
  // Index 0 is the prototype, which stays without a transform.
  if (camera->GetID().GetIndex() != 0) {
    CTavrinTransform* transform = CTavrinTransform::Create(entered);
    camera->SetTransform(transform);
    transform->SetMatrix(CTavrinBasicCamera().GetMatrix());
    camera->targetDistance_ = 1.0;
  }
  if (entered) entered->SetDefaultCamera(camera);
  return camera;
}

CTavrinTransform* CTavrinCamera::OwnTransform() {
  CTavrinTransform* transform = GetTransform();
  if (!transform) {
    // Null: the registry's current document, where Create would have entered the camera.
    SetTransform(CTavrinTransform::Create(GetID().GetDocument()));
    return GetTransform();
  }
  // A transform counts as shared when more than one user holds it, or when any listed user is not
  // this camera. For example, a single user that is this camera leaves it unshared, and it is
  // written in place.
  bool shared = transform->GetUserCount() > 1;
  for (const CTavrinID& user : transform->GetUsers()) shared = shared || !(user == GetID());
  // The copy goes into the camera's document, so the other users keep the old matrix.
  if (shared) SetTransform(transform->CloneInto(GetID().GetDocument()));
  return GetTransform();
}

void CTavrinCamera::SetViewMatrix(const CTavrinViewMatrix& view, double targetDistance) {
  const CTavrinMatrix cameraToWorld = view.GetMatrix();
  const CTavrinMatrix parents = GetWorldMatrix(false);
  // Putting inverse(parents) in front cancels the parents: parents x (inverse(parents) x
  // cameraToWorld) = cameraToWorld.
  if (CTavrinTransform* transform = OwnTransform()) transform->SetMatrix(parents.GetInverse() * cameraToWorld);
  targetDistance_ = targetDistance;
}

void CTavrinCamera::SetFromBasicCamera(const CTavrinBasicCamera& basic) {
  SetViewMatrix(basic.GetView(), basic.GetTargetDistance());
  projection_ = basic.GetProjection();
}

void CTavrinCamera::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  // The scene node's boxes are always added; only the marker depends on the flags and on hidden
  // geometry.
  if ((flags & EntityType::kCamera) != 0 || GetHideGeometry()) return;
  CTavrinBoundingBox marker(CTavrin3DVertex(-kMarkerHalfWidth, -kMarkerHalfWidth, -kMarkerHalfWidth),
                            CTavrin3DVertex(kMarkerHalfWidth, kMarkerHalfWidth, kMarkerHalfWidth));
  marker.SetValid(true);
  boxes.push_back(marker);
}

CTavrinCamera* CTavrinCamera::Clone(CTavrinDocument* target, bool) {
  // Create already gives the copy the default placement and makes it the target's default camera;
  // this camera's transform is not copied.
  CTavrinCamera* copy = Create(target);
  copy->projection_ = projection_;
  copy->targetDistance_ = targetDistance_;
  copy->SetName(*GetName());
  return copy;
}

bool CTavrinCamera::Save(CTavrinArchiveBase& archive) {
  return CTavrinSceneNode::Save(archive) && archive.WriteDouble(targetDistance_) && projection_.Save(archive);
}

bool CTavrinCamera::Load(CTavrinArchiveBase& archive) {
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() >= kRevisionSceneNodeRecord) {
    return CTavrinSceneNode::Load(archive) && archive.ReadDouble(targetDistance_) && projection_.Load(archive);
  }
  // Old layout: the entity record, without the scene-node part.
  if (!CTavrinEntity::Load(archive)) return false;
  CTavrin3DVertex up;
  CTavrin3DVertex position;
  CTavrin3DVertex target;
  if (!up.Load(archive) || !position.Load(archive) || !target.Load(archive)) return false;
  CTavrinBasicCamera basic;
  if (!basic.GetProjection().Load(archive)) return false;
  basic.GetProjection().flag = false;
  // The old placement is rebuilt by looking at target from position and then setting up; the
  // resulting matrix goes into a new transform.
  basic.LookAt(target, position, false);
  basic.SetUp(up);
  CTavrinTransform* transform = CTavrinTransform::Create(GetID().GetDocument());
  SetTransform(transform);
  transform->SetMatrix(basic.GetMatrix());
  projection_ = basic.GetProjection();
  targetDistance_ = basic.GetTargetDistance();
  return true;
}

}  // namespace Tavrin
