#include "model/core/entity.h"

#include <cassert>
#include <charconv>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/entity_pool.h"

namespace Tavrin {

namespace {

constexpr int kRevisionNameFirst = 10022;

constexpr std::u16string_view kTypeNames[] = {
    u"UnKnown", u"3DGeom",   u"Part",   u"Assembly", u"Transform",    u"Node",         u"Material", u"MaterialGroup",
    u"Decal",   u"BSPLINE",  u"3DChar", u"3DString", u"String3DInfo", u"Light Source", u"Light"};
static_assert(std::size(kTypeNames) == TypeName::kCount);

}  // namespace

// The stem of the default name fills the entity's padding (see defaultNameStem_).
static_assert(sizeof(CTavrinEntity) == 192);

std::u16string_view TypeName::Text(Code code) {
  assert(code < kCount);
  return kTypeNames[code];
}

void* CTavrinEntity::operator new(std::size_t size) { return CTavrinEntityPool::Allocate(size); }

void CTavrinEntity::operator delete(void* memory, std::size_t size) noexcept { CTavrinEntityPool::Release(memory, size); }

CTavrinEntity::CTavrinEntity() : CTavrinDataMembersManager(&nameStorage_) { id_.holderHidden_ = false; }

CTavrinEntity::CTavrinEntity(const CTavrinEntity& source) : CTavrinDataMembersManager(&nameStorage_) {
  // The storage exists only now that the members are built; the copy then takes the source's values.
  CopyFrom(source);
  id_.holderHidden_ = false;
}

CTavrinEntity::~CTavrinEntity() {
  // Unset every handle that caches this entity (the own handle included) before it goes.
  CTavrinReferrerSet referrers;
  referrers_.MoveTo(referrers);
  // One stamp for all of them, so that handles that named this entity stay equal to one another.
  const std::uint64_t stamp = CTavrinID::TakeUnsetStamp();
  referrers.ForEach([stamp](CTavrinID* handle) { handle->UnsetByDestruction(stamp); });
}

bool CTavrinEntity::Save(CTavrinArchiveBase& archive) {
  return CTavrinDataMembersManager::Save(archive) && id_.Save(archive) && archive.WriteBool(hidden_);
}

bool CTavrinEntity::Load(CTavrinArchiveBase& archive) {
  // The record replaces the index that a deferred name shows: the name keeps the old one.
  if (IsNameDeferred()) GetName();
  const bool nameFirst = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() >= kRevisionNameFirst;
  if (nameFirst && !CTavrinDataMembersManager::Load(archive)) return false;
  if (!id_.Load(archive)) return false;
  if (!archive.ReadBool(hidden_)) return false;
  if (!nameFirst) {
    CTavrinString name;
    if (!archive.ReadString(name)) return false;
    SetName(name);
  }
  return true;
}

void* CTavrinEntity::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool) {
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(1);
    return nullptr;
  }
  if (index != 0) return nullptr;
  *typeCode = MemberType::kString;
  *memberName = u"Name";
  return GetName();
}

TypeName::Code CTavrinEntity::GetTypeNameCode() const { return TypeName::kUnknown; }

CTavrinString CTavrinEntity::GetTypeName() const {
  return CTavrinString(std::u16string(TypeName::Text(GetTypeNameCode())));
}

void CTavrinEntity::SetHidden(bool hidden) { hidden_ = hidden; }

void CTavrinEntity::RegisterInDocument(CTavrinEntity* entity, CTavrinDocument* document) {
  if (!entity) return;
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetCurrentDocument();
  if (!document) return;
  // Entered again: a deferred name is built before the handle takes the new index, so that it keeps
  // the index of the first entry.
  if (entity->IsNameDeferred()) entity->GetName();
  const unsigned index = document->AddEntity(entity);
  entity->id_.Place(index, entity->GetType(), document->GetUuid());
  entity->id_.CacheEntity(index != 0 ? entity : nullptr);
  if (entity->HasEmptyName()) {
    entity->defaultNameStem_ = entity->GetTypeNameCode();
    entity->DeferName();
  }
}

void CTavrinEntity::RegisterNewInDocument(CTavrinEntity* entity, CTavrinDocument* document) {
  try {
    RegisterInDocument(entity, document);
  } catch (...) {
    // Memory ran out before any list held the new entity: it goes rather than being lost.
    delete entity;
    throw;
  }
}

CTavrinString CTavrinEntity::BuildDeferredName() const {
  // Built in one buffer of its final size: the type name, "~" and the index in decimal.
  char digits[16];
  const auto end = std::to_chars(digits, digits + sizeof(digits), id_.index_).ptr;
  const std::u16string_view typeName = TypeName::Text(defaultNameStem_);
  std::u16string name;
  name.reserve(typeName.size() + 1 + static_cast<std::size_t>(end - digits));
  name += typeName;
  name.push_back(u'~');
  for (const char* digit = digits; digit != end; ++digit) name.push_back(static_cast<char16_t>(*digit));
  return CTavrinString(std::move(name));
}

CTavrinString CTavrinEntity::GetUniqueKey() const {
  return CTavrinString(id_.GetType()) + CTavrinString(u"_") + id_.GetDocumentUuid().ToString() + CTavrinString(u"_") +
         CTavrinString(std::to_string(id_.GetIndex()).c_str());
}

void CTavrinEntity::AddReferrer(CTavrinID* handle) {
  if (referrers_.Insert(handle)) CountVisibleHolder(handle, +1);
}

void CTavrinEntity::RemoveReferrer(CTavrinID* handle) {
  if (referrers_.Erase(handle)) CountVisibleHolder(handle, -1);
}

void CTavrinEntity::CountVisibleHolder(const CTavrinID* handle, int sign) {
  if (handle == &id_ || handle->IsHolderHidden()) return;
  if (sign > 0) {
    ++visibleHolders_;
  } else {
    assert(visibleHolders_ > 0);
    --visibleHolders_;
  }
}

void CTavrinEntity::MoveReferrer(CTavrinID* from, CTavrinID* to) noexcept {
  // The count is unchanged: the moved handle carries its flag.
  referrers_.Replace(from, to);
}

void CTavrinEntity::GetReferrers(std::vector<CTavrinID*>& referrers, bool includeOwn) const {
  referrers_.ForEach([&](CTavrinID* handle) {
    if (handle != &id_) referrers.push_back(handle);
  });
  if (includeOwn) referrers.push_back(const_cast<CTavrinID*>(&id_));
}

}  // namespace Tavrin
