#pragma once
// CTavrinCamera: a camera of the scene.

#include <vector>

#include "model/core/forward.h"
#include "model/cameras_lights/projection_matrix.h"
#include "model/cameras_lights/view_matrix.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// A scene node placed by its transform: the transform's matrix maps the camera's own space (looking
// along -Z with +Y up) into its parent's space. Besides it keeps a target distance and a projection.
//
// Behavior and limitations:
// - Create gives every camera entered at a position above 0 a transform of its own in the same
//   document, holding the translation by (0, 0, 1), and makes the camera its document's default
//   camera (the last camera created wins; the prototype at position 0 is made default too, but gets
//   no transform).
// - SetViewMatrix places the camera through its own transform: a camera without one (the prototype,
//   or after SetTransform(null)) first gets a new transform in its document, and a camera whose
//   transform other entities use too first gets its own copy of it, so that they do not move.
// - Type name: the scene node's kind name ("Transform" for a new camera); reflection is the scene
//   node's.
// - The record (revision 10011 on): the scene-node record, Double target distance, the projection's
//   record. Older records hold the entity record, up, position and target, the window, aspect,
//   field of view and kind; loading one gives the camera a new transform in its document holding
//   that placement. Save and Load stop at the first failed archive operation and answer false.
class CTavrinCamera : public CTavrinSceneNode {
 public:
  CTavrinCamera();
  // A new camera entered into `document` (null: the registry's current document), placed as above;
  // it becomes the default camera of the document it was entered into.
  static CTavrinCamera* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kCamera; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // The scene node's boxes, then, unless `flags` holds the camera bit (0x2) or the geometry is
  // hidden, a box 0.002 wide around the camera's origin in its own space.
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;
  // A new camera in `target` (Create: default placement, and it becomes that document's default
  // camera) with this camera's projection, target distance and name. `deep` is not used.
  CTavrinCamera* Clone(CTavrinDocument* target, bool deep) override;

  // SetViewMatrix with the basic camera's view and target distance, then a copy of its projection.
  void SetFromBasicCamera(const CTavrinBasicCamera& basic);
  // Places the camera so that its world placement is the view's camera-to-world matrix, whatever its
  // parents hold: the transform's matrix becomes inverse(parents' world matrix) x view.GetMatrix().
  void SetViewMatrix(const CTavrinViewMatrix& view, double targetDistance);

  double GetTargetDistance() const { return targetDistance_; }
  void SetTargetDistance(double distance) { targetDistance_ = distance; }
  const CTavrinProjectionMatrix& GetProjection() const { return projection_; }
  void SetProjection(const CTavrinProjectionMatrix& projection) { projection_ = projection; }
  // The vertical angle of view in degrees; with the projection's aspect (width / height) it gives
  // the horizontal one.
  double GetFieldOfView() const { return projection_.fieldOfView; }

 protected:
  ~CTavrinCamera() override;

 private:
  // The transform SetViewMatrix may write: this camera's own, made or copied as described above.
  CTavrinTransform* OwnTransform();

  double targetDistance_ = 1.0;
  CTavrinProjectionMatrix projection_;
};

}  // namespace Tavrin
