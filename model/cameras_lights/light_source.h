#pragma once
// CTavrinLightSource: the scene node that places a light.

#include <map>
#include <vector>

#include "model/core/forward.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// Several light sources may place one light; the light records them as its users.
//
// Behavior and limitations:
// - Geometry hideable. Reflection: the scene node's members ("Name", "Hide Geometry"), then the
//   linked light's under the following indexes; the count is the sum.
// - Boxes: a hidden or suppressed light source adds nothing. Otherwise its children's boxes, then,
//   unless the flags hold the light-source bit (0x8000) or its geometry is hidden, the box of its
//   light's basic light in its own space.
// - A copy (Clone) shares the light of the original; RemapAfterClone then links it to a copy of the
//   light recorded for the whole process (GetLightCloneMap), which is reused only while it exists
//   and lives in the target document; otherwise a new copy is made there and recorded.
// - The record: the scene-node record, then the light handle. Save and Load stop at the first failed
//   archive operation and answer false.
class CTavrinLightSource : public CTavrinSceneNode {
 public:
  CTavrinLightSource();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinLightSource* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kLightSource; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kLightSource; }  // "Light Source"
  // A Clone of the linked light's basic light (the caller owns it); null without either.
  CTavrinDataMembersManager* Duplicate() override;
  // A basic light replaces the linked light's by its Clone (nothing without a linked light); a light
  // becomes the linked light (SetLight); anything else changes nothing.
  void AssignFrom(const CTavrinDataMembersManager* other) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;
  // A new light source in `target` placing the same light, with this one's name. `deep` is not used.
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
  // Links to the copy of the light made for `document` (the first time the light is met in the
  // whole process; later remaps reuse that copy). The mask is not used.
  void RemapAfterClone(CTavrinDocument* document, unsigned mask) override;

  // Leaves the light the handle resolves to (its user set), then names `light` (null: unset) and
  // joins its users. The handle is a visible holder.
  void SetLight(CTavrinLight* light);
  // The light the handle names; null when unset or when it names no light.
  CTavrinLight* GetLight() const;
  const CTavrinID& GetLightID() const { return light_; }

  // The process-wide map from a light to its copy that RemapAfterClone links to, by handle, so that
  // an address reused after a document is cleared never answers a destroyed light. A copy that no
  // longer exists, or lives in another document than the remap's, is made again and recorded in its
  // place. It only grows.
  static std::map<CTavrinID, CTavrinID>& GetLightCloneMap();

 protected:
  // Only the document that lists the node destroys it; the light is not told.
  ~CTavrinLightSource() override;

 private:
  CTavrinID light_;
};

}  // namespace Tavrin
