/*
 * Implements the light entity. It owns one basic light and forwards class naming, duplication and
 * reflection to it. Lights in the registry's default document keep a stored key that CopyFrom
 * carries over; elsewhere GetKey answers the unique key. Save writes the class name just before
 * the basic light's record, so Load can first create a basic light of that kind and then read into
 * it.
 */
#include "model/cameras_lights/light.h"

#include "model/cameras_lights/light_source.h"
#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/user_handles.h"

namespace Tavrin {

namespace {

bool LivesInDefaultDocument(const CTavrinID& handle) {
  CTavrinDocumentRegistry* registry = CTavrinDocumentRegistry::GetRegistry();
  // The document is found by the handle's UUID; a handle whose document is not registered counts
  // as outside the default document.
  CTavrinDocument* document = registry->FindDocument(handle.GetDocumentUuid());
  return document != nullptr && document == registry->GetDefaultDocument();
}

}  // namespace

CTavrinLight* CTavrinLight::Create(CTavrinDocument* document, CTavrinString className) {
  auto* light = new CTavrinLight;
  try {
    light->basicLight_.reset(CreateBasicLight(className));
  } catch (...) {
    // Memory ran out before a document held the light: it goes rather than being lost.
    delete light;
    throw;
  }
  // Reached also when CreateBasicLight answered null for an unknown name; the light is then
  // entered without a basic light.
  RegisterNewInDocument(light, document);
  return light;
}

CTavrinLight::~CTavrinLight() = default;

CTavrinString CTavrinLight::GetLightClassName() const {
  return basicLight_ ? basicLight_->GetClassName() : CTavrinString();
}

// The caller owns the clone.
CTavrinDataMembersManager* CTavrinLight::Duplicate() { return basicLight_ ? basicLight_->Clone() : nullptr; }

void CTavrinLight::AssignFrom(const CTavrinDataMembersManager* other) {
  const auto* basic = dynamic_cast<const CTavrinBasicLight*>(other);
  if (!basic) return;
  // The copy is made before the old basic light goes: `other` may be that very object.
  std::unique_ptr<CTavrinBasicLight> replacement(basic->Clone());
  basicLight_ = std::move(replacement);
}

CTavrinString CTavrinLight::GetKey() const { return LivesInDefaultDocument(GetID()) ? key_ : GetUniqueKey(); }

void CTavrinLight::CopyFrom(const CTavrinLight& source) {
  // GetName is not const, but it only answers the stored name.
  SetName(*const_cast<CTavrinLight&>(source).GetName());
  // Outside the default document the key is left alone, since GetKey answers the unique key there.
  if (LivesInDefaultDocument(GetID())) key_ = source.GetKey();
}

CTavrinLight* CTavrinLight::Clone(CTavrinDocument* target) {
  // Unlike Create, a null target here means the default document, not the current one.
  if (!target) target = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinLight* copy = Create(target, GetLightClassName());
  // CopyFrom runs after Create, so the copy's ID already names `target`, which decides whether the
  // key is stored.
  copy->CopyFrom(*this);
  // Replaces the fresh basic light Create made with a Clone carrying this light's values.
  if (basicLight_) copy->basicLight_.reset(basicLight_->Clone());
  return copy;
}

void CTavrinLight::AddUser(CTavrinLightSource* source) {
  if (source) users_.insert(source->GetID());
}

void CTavrinLight::RemoveUser(CTavrinLightSource* source) {
  if (source) users_.erase(source->GetID());
}

void* CTavrinLight::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  if (index == kDataMemberCountIndex) {
    // Indexes and count are the basic light's own, so index 0 here is the basic light's member 0.
    SetDataMemberCount(basicLight_ ? basicLight_->GetDataMemberCount() : 0);
    return nullptr;
  }
  return basicLight_ ? basicLight_->GetDataMemberAddress(index, typeCode, memberName, changed) : nullptr;
}

bool CTavrinLight::Save(CTavrinArchiveBase& archive) {
  // Without a basic light there is no record to write that Load could read back.
  if (!basicLight_) return false;
  return CTavrinEntity::Save(archive) && archive.WriteString(key_) && SaveUserHandles(archive, users_) &&
         archive.WriteString(basicLight_->GetClassName()) && basicLight_->Save(archive);
}

bool CTavrinLight::Load(CTavrinArchiveBase& archive) {
  CTavrinString className;
  if (!CTavrinEntity::Load(archive) || !archive.ReadString(key_) || !LoadUserHandles(archive, users_) ||
      !archive.ReadString(className)) {
    return false;
  }
  const std::unique_ptr<CTavrinBasicLight> loaded(CreateBasicLight(className));
  // An unknown class name fails here, because the record that follows cannot be read without a
  // kind.
  if (!loaded || !loaded->Load(archive)) return false;
  // A Clone of the loaded object is kept, and the loaded object is freed on return.
  basicLight_.reset(loaded->Clone());
  return true;
}

}  // namespace Tavrin
