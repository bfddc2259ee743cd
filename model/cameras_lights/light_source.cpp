/*
 * Places a light in the scene through a handle that is resolved on each use, and passes
 * reflection, duplication and assignment on to that light. SetLight keeps the light's user set in
 * step with the handle, so every change of link goes through it. Clone only copies the link, and
 * RemapAfterClone must follow to swap in a copy of the light taken from the process-wide clone
 * map. Save and Load handle the scene-node record first, then the handle.
 */
#include "model/cameras_lights/light_source.h"

#include "model/cameras_lights/light.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/clone_map.h"

namespace Tavrin {

CTavrinLightSource::CTavrinLightSource() : CTavrinSceneNode(true) {}

CTavrinLightSource::~CTavrinLightSource() = default;

CTavrinLightSource* CTavrinLightSource::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinLightSource>(document);
}

void CTavrinLightSource::SetLight(CTavrinLight* light) {
  // The old light is resolved before the handle is overwritten; after the assignment it could no
  // longer be found to drop this user.
  if (CTavrinLight* old = GetLight()) old->RemoveUser(this);
  light_ = light ? light->GetID() : CTavrinID();
  if (light) light->AddUser(this);
  // Set after every change, including unsetting, so the handle always ends up a visible holder.
  light_.SetHolderHidden(false);
}

CTavrinLight* CTavrinLightSource::GetLight() const { return ResolveAs<CTavrinLight>(light_); }

CTavrinDataMembersManager* CTavrinLightSource::Duplicate() {
  CTavrinLight* light = GetLight();
  return light ? light->Duplicate() : nullptr;
}

void CTavrinLightSource::AssignFrom(const CTavrinDataMembersManager* other) {
  // The basic-light test runs first; only an object that fails it is tried as a whole light.
  if (dynamic_cast<const CTavrinBasicLight*>(other)) {
    if (CTavrinLight* light = GetLight()) light->AssignFrom(other);
  } else if (const auto* light = dynamic_cast<const CTavrinLight*>(other)) {
    // Lights are entities of a document and change through their light sources.
    SetLight(const_cast<CTavrinLight*>(light));
  }
}

void* CTavrinLightSource::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  CTavrinLight* light = GetLight();
  // The scene node's members: "Name", then "Hide Geometry" when the node offers it. (Asking the node
  // for its count would come back here through the virtual call.)
  const int own = IsGeometryHideable() ? 2 : 1;
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(own + (light ? light->GetDataMemberCount() : 0));
    return nullptr;
  }
  if (index < own) return CTavrinSceneNode::GetDataMember(index, typeCode, memberName, changed);
  // Indexes past the scene node's are shifted down by `own` before the light sees them.
  return light ? light->GetDataMember(index - own, typeCode, memberName, changed) : nullptr;
}

// The handle is written only when the scene-node record succeeded.
bool CTavrinLightSource::Save(CTavrinArchiveBase& archive) { return CTavrinSceneNode::Save(archive) && light_.Save(archive); }

bool CTavrinLightSource::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Load(archive) || !light_.Load(archive)) return false;
  // The loaded handle is made a visible holder, as SetLight does.
  light_.SetHolderHidden(false);
  return true;
}

void CTavrinLightSource::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  // Returning here also leaves out the children's boxes.
  if (IsHidden() || IsSuppressed()) return;
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  // With the light-source bit set, only the children's boxes are added.
  if ((flags & EntityType::kLightSource) != 0 || (IsGeometryHideable() && GetHideGeometry())) return;
  const CTavrinLight* light = GetLight();
  if (light && light->GetBasicLight()) boxes.push_back(light->GetBasicLight()->GetBoundingBox());
}

CTavrinSceneNode* CTavrinLightSource::Clone(CTavrinDocument* target, bool) {
  CTavrinLightSource* copy = Create(target);
  // The copy joins the same light's users, so the light counts both until a remap moves the copy
  // away.
  copy->SetLight(GetLight());
  copy->SetName(*GetName());
  return copy;
}

std::map<CTavrinID, CTavrinID>& CTavrinLightSource::GetLightCloneMap() {
  // Made on the first call and shared by every light source for the rest of the process.
  static std::map<CTavrinID, CTavrinID> clones;
  return clones;
}

void CTavrinLightSource::RemapAfterClone(CTavrinDocument* document, unsigned) {
  CTavrinLight* light = GetLight();
  if (!light) return;
  // The copy goes where CTavrinLight::Clone puts it: a null document means the default document.
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  // SetLight leaves the original light's users and joins the copy's; the lambda makes a new copy
  // only when the map offers none to reuse.
  SetLight(CopyFor<CTavrinLight>(GetLightCloneMap(), light, document, [&] { return light->Clone(document); }));
}

}  // namespace Tavrin
