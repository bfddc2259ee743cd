/*
 * Implements the material group: creation, copying by name only, a member list held by handle,
 * hiding that spreads to members, and an archive of the visible members. Members are resolved on
 * each GetMaterials call, so destroyed materials drop out of the answer.
 */
#include "model/materials/material_group.h"

#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/core/user_handles.h"
#include "model/materials/material.h"

namespace Tavrin {

CTavrinMaterialGroup* CTavrinMaterialGroup::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinMaterialGroup>(document);
}

CTavrinMaterialGroup* CTavrinMaterialGroup::CloneInto(CTavrinDocument* document) const {
  // Null falls back to the default document, not the current one that Create would use.
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinMaterialGroup* copy = Create(document);
  // GetName is not const, but it only answers the stored name.
  copy->SetName(*const_cast<CTavrinMaterialGroup*>(this)->GetName());
  return copy;
}

CTavrinDataMembersManager* CTavrinMaterialGroup::Duplicate() { return CloneInto(nullptr); }

void CTavrinMaterialGroup::AddMaterial(CTavrinMaterial* material) {
  if (material) materials_.insert(material->GetID());
}

void CTavrinMaterialGroup::RemoveMaterial(CTavrinMaterial* material) {
  if (material) materials_.erase(material->GetID());
}

void CTavrinMaterialGroup::GetMaterials(std::vector<CTavrinMaterial*>& materials, bool includeHidden) const {
  for (const CTavrinID& member : materials_) {
    auto* material = ResolveAs<CTavrinMaterial>(member);
    if (material && (includeHidden || !material->IsHidden())) materials.push_back(material);
  }
}

void CTavrinMaterialGroup::SetHidden(bool hidden) {
  // An unchanged flag returns early without touching members.
  if (hidden == IsHidden()) return;
  CTavrinEntity::SetHidden(hidden);
  if (!hidden) return;
  std::vector<CTavrinMaterial*> visible;
  GetMaterials(visible, false);
  for (CTavrinMaterial* material : visible) material->SetHidden(true);
}

bool CTavrinMaterialGroup::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Save(archive)) return false;
  std::vector<CTavrinMaterial*> visible;
  // Hidden or unresolvable members are not written, so after a save and reload they are no longer
  // listed.
  GetMaterials(visible, false);
  CTavrinIDSet archived;
  for (CTavrinMaterial* material : visible) archived.insert(material->GetID());
  return SaveUserHandles(archive, archived);
}

bool CTavrinMaterialGroup::Load(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Load(archive) && LoadUserHandles(archive, materials_);
}

}  // namespace Tavrin
