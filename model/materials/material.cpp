/*
 * Implements the material entity: group membership kept on both sides, copying where the default
 * document serves as a library, users held by handle, and an archive record that a reader can keep
 * without knowing the appearance class. Save writes the appearance twice, once in general form and
 * once as its own record after a structure description. Load branches on the registry's read
 * revision.
 */
#include "model/materials/material.h"

#include <map>
#include <utility>

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/core/structure_description.h"
#include "model/core/user_handles.h"
#include "model/materials/basic_general_material.h"
#include "model/materials/material_group.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

namespace {

// Revisions at which the record changed: from 10033 the group is a handle, from 10029 the class
// name and general form come first.
constexpr int kRevisionGroupHandle = 10033;
constexpr int kRevisionClassName = 10029;

// A handle whose document is not found counts as outside the default document.
bool LivesInDefaultDocument(const CTavrinID& handle) {
  CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  CTavrinDocument* document = registry->FindDocument(handle.GetDocumentUuid());
  return document != nullptr && document == registry->GetDefaultDocument();
}

// The group that old records name: one per (document UUID, group name) for the whole process, so
// that all materials of a document naming one group share it. Held by handle: a group destroyed by
// ClearDocument no longer resolves and is made again.
CTavrinMaterialGroup* GroupNamed(const CTavrinID& material, const CTavrinString& name) {
  static std::map<std::pair<CTavrinUuid, CTavrinString>, CTavrinID> groups;
  // A new key gets a default handle; when a handle resolves to no group, a group is created below
  // and its handle stored.
  CTavrinID& handle = groups[{material.GetDocumentUuid(), name}];
  if (auto* group = ResolveAs<CTavrinMaterialGroup>(handle)) return group;
  CTavrinMaterialGroup* group = CTavrinMaterialGroup::Create(material.GetDocument());
  group->SetName(name);
  handle = group->GetID();
  return group;
}

}  // namespace

CTavrinMaterial::CTavrinMaterial() {
  CTavrinMaterial::ResetToDefaults();  // no basic material yet: only the name is reset
  basicMaterial_.reset(CTavrinBasicGeneralMaterial::CreateGeneralMaterial());
}

CTavrinMaterial::~CTavrinMaterial() {
  if (CTavrinMaterialGroup* group = GetMaterialGroup()) group->RemoveMaterial(this);
}

CTavrinMaterial* CTavrinMaterial::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinMaterial>(document);
}

void CTavrinMaterial::ResetToDefaults() {
  SetName(CTavrinString());
  if (basicMaterial_) basicMaterial_->ResetToDefaults();
}

CTavrinString CTavrinMaterial::GetMaterialClassName() const { return basicMaterial_->GetClassName(); }

CTavrinString CTavrinMaterial::GetKey() const {
  // Outside the default document the stored key_ is ignored.
  return LivesInDefaultDocument(GetID()) ? key_ : GetUniqueKey();
}

void CTavrinMaterial::CopyFrom(const CTavrinMaterial& source) {
  // GetName is not const, but it only answers the stored name.
  SetName(*const_cast<CTavrinMaterial&>(source).GetName());
  // Only a group of the default document is copied; any other group handle, resolving or not, is
  // shared as it is.
  CTavrinMaterialGroup* libraryGroup =
      LivesInDefaultDocument(source.group_) ? ResolveAs<CTavrinMaterialGroup>(source.group_) : nullptr;
  if (libraryGroup) {
    group_ = libraryGroup->CloneInto(GetID().GetDocument())->GetID();
  } else {
    group_ = source.group_;
  }
  // source.GetKey() answers the stored key for a library source and its unique key otherwise, so a
  // material copied into the library remembers where it came from.
  if (LivesInDefaultDocument(GetID())) key_ = source.GetKey();
}

CTavrinMaterial* CTavrinMaterial::Clone(CTavrinDocument* target) {
  if (!target) target = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  // The copy enters target before CopyFrom, so a copied library group lands in target.
  CTavrinMaterial* copy = Create(target);
  copy->CopyFrom(*this);
  // The general material made by Create is deleted only once the clone exists; a null clone keeps
  // it.
  if (CTavrinBasicMaterial* appearance = basicMaterial_->Clone()) copy->basicMaterial_.reset(appearance);
  // The copy joins the group its own handle names: for a library material that is the group copied
  // into the target document.
  if (CTavrinMaterialGroup* group = copy->GetMaterialGroup()) group->AddMaterial(copy);
  return copy;
}

void CTavrinMaterial::AddUser(CTavrin3DObject* object) {
  if (object) users_.insert(object->GetID());
}

void CTavrinMaterial::RemoveUser(CTavrin3DObject* object) {
  if (object) users_.erase(object->GetID());
}

int CTavrinMaterial::GetVisibleUserCount() const {
  int count = 0;
  for (const CTavrinID& user : users_) {
    const auto* object = ResolveAs<CTavrin3DObject>(user);
    if (object && !object->IsHidden() && !object->IsSuppressed()) ++count;
  }
  return count;
}

CTavrinMaterialGroup* CTavrinMaterial::GetMaterialGroup() const { return ResolveAs<CTavrinMaterialGroup>(group_); }

void CTavrinMaterial::SetMaterialGroup(CTavrinMaterialGroup* group) {
  // Leaving comes first, so setting the current group again removes and re-adds this material,
  // which stays a member.
  if (CTavrinMaterialGroup* old = GetMaterialGroup()) old->RemoveMaterial(this);
  group_ = group ? group->GetID() : CTavrinID();
  if (group) group->AddMaterial(this);
}

bool CTavrinMaterial::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Save(archive) || !group_.Save(archive) || !archive.WriteString(key_) ||
      !SaveUserHandles(archive, users_) || !archive.WriteBool(firstFlag_) ||
      !archive.WriteString(GetMaterialClassName())) {
    return false;
  }
  const std::unique_ptr<CTavrinBasicGeneralMaterial> generalForm(basicMaterial_->ToGeneralMaterial());
  if (!generalForm || !generalForm->Save(archive)) return false;
  // The description comes before the class's own record so a reader can skip that record without
  // understanding it.
  CTavrinStructureDescription description = CTavrinStructureDescription::Describe(basicMaterial_.get());
  return description.Save(archive) && basicMaterial_->Save(archive) && archive.WriteBool(secondFlag_);
}

bool CTavrinMaterial::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Load(archive)) return false;
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  if (revision >= kRevisionGroupHandle) {
    if (!group_.Load(archive)) return false;
  } else {
    CTavrinString groupName;
    if (!archive.ReadString(groupName)) return false;
    // The material joins the named group at once.
    CTavrinMaterialGroup* group = GroupNamed(GetID(), groupName);
    group_ = group->GetID();
    group->AddMaterial(this);
  }
  if (!archive.ReadString(key_) || !LoadUserHandles(archive, users_) || !archive.ReadBool(firstFlag_)) return false;
  if (revision >= kRevisionClassName) {
    CTavrinString className;
    if (!archive.ReadString(className)) return false;
    // The general form is read even when the class is known, to move past it in the archive.
    std::unique_ptr<CTavrinBasicMaterial> generalForm(CTavrinBasicGeneralMaterial::CreateGeneralMaterial());
    CTavrinStructureDescription description;
    if (!generalForm->Load(archive) || !description.Load(archive)) return false;
    std::unique_ptr<CTavrinBasicMaterial> replacement(CreateBasicMaterial(className));
    if (replacement) {
      // A failure here returns before basicMaterial_ is replaced, so the old appearance stays.
      if (!replacement->Load(archive)) return false;
    } else {
      // A class this program does not know: keep its general form and skip its own record.
      if (!description.SkipData(archive)) return false;
      replacement = std::move(generalForm);
    }
    basicMaterial_ = std::move(replacement);
  } else if (!basicMaterial_->Load(archive)) {
    return false;
  }
  return archive.ReadBool(secondFlag_);
}

}  // namespace Tavrin
