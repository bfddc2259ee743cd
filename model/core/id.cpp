/*
 * Implements the entity handle. It resolves its entity through the document registry on first use,
 * caches it and joins the entity's referrer set while cached. Copies join that set anew, and moves
 * pass the source's place on through MoveReferrer. Assignment, Load and destruction leave the set
 * through DropCache. A dying entity stamps its handles through UnsetByDestruction, so they read as
 * unset while keeping their ordering key.
 */
#include "model/core/id.h"

#include <utility>

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/entity.h"

namespace Tavrin {

CTavrinID::CTavrinID(unsigned index, int type, const CTavrinUuid& document)
    : index_(index), type_(type), document_(document) {}

CTavrinID::CTavrinID(const CTavrinID& source)
    : index_(source.index_),
      type_(source.type_),
      document_(source.document_),
      cached_(source.cached_),
      unsetStamp_(source.unsetStamp_) {
  // Joining the referrer set lets the entity unset this copy too when it is destroyed.
  if (cached_) cached_->AddReferrer(this);
}

CTavrinID& CTavrinID::operator=(const CTavrinID& source) {
  if (this == &source) return *this;
  // The handle must leave the old entity's set before cached_ is overwritten; otherwise that
  // entity would still list this handle and unset it when it dies.
  DropCache();
  index_ = source.index_;
  type_ = source.type_;
  document_ = source.document_;
  unsetStamp_ = source.unsetStamp_;
  cached_ = source.cached_;
  if (cached_) cached_->AddReferrer(this);
  return *this;
}

CTavrinID::CTavrinID(CTavrinID&& source) noexcept { TakeFrom(source); }

CTavrinID& CTavrinID::operator=(CTavrinID&& source) noexcept {
  if (this == &source) return *this;
  DropCache();
  TakeFrom(source);
  return *this;
}

CTavrinID::~CTavrinID() { DropCache(); }

CTavrinEntity* CTavrinID::ResolveUncached() const {
  CTavrinDocument* document = GetDocument();
  if (!document) return nullptr;
  cached_ = document->GetEntityOfType(type_, index_);
  if (cached_) cached_->AddReferrer(const_cast<CTavrinID*>(this));
  return cached_;
}

CTavrinDocument* CTavrinID::GetDocument() const {
  return CTavrinDocumentRegistry::GetRegistry()->FindDocument(document_);
}

void CTavrinID::SetHolderHidden(bool hidden) const {
  if (holderHidden_ == hidden) return;
  if (!cached_) {
    holderHidden_ = hidden;  // an unresolved handle only stores the flag
    return;
  }
  CTavrinEntity* entity = cached_;
  // The entity counts its visible referrers by their flags.
  entity->CountVisibleHolder(this, -1);
  holderHidden_ = hidden;
  entity->CountVisibleHolder(this, +1);
  // Showing reverses only an automatic hide: an entity hidden without the auto-hidden mark stays
  // hidden.
  if (!hidden) {
    if (entity->IsHidden() && entity->IsAutoHidden()) {
      entity->SetHidden(false);
      entity->SetAutoHidden(false);
    }
    return;
  }
  // An entity with two visible holders stays shown when the first hides, because one visible
  // holder is left. When the second hides, the entity is hidden and marked auto-hidden.
  if (entity->IsHidden() || entity->GetVisibleHolderCount() != 0) return;
  entity->SetHidden(true);
  entity->SetAutoHidden(true);
}

bool CTavrinID::Save(CTavrinArchiveBase& archive) const {
  // GetIndex writes 0 for a handle unset by destruction, so it loads as unset.
  return archive.WriteInt(static_cast<int>(GetIndex())) && document_.Save(archive) && archive.WriteInt(type_);
}

bool CTavrinID::Load(CTavrinArchiveBase& archive) {
  DropCache();
  int index = 0;
  if (!archive.ReadInt(index)) return false;
  index_ = static_cast<unsigned>(index);
  // Without this reset, a stamp left from an earlier unsetting would keep the loaded index reading
  // as 0.
  unsetStamp_ = kLive;
  if (!document_.Load(archive)) return false;
  return archive.ReadInt(type_);
}

bool operator<(const CTavrinID& a, const CTavrinID& b) {
  if (a.type_ != b.type_) return a.type_ < b.type_;
  // Handles compared are mostly of one document, whose UUIDs need no ordering.
  if (!(a.document_ == b.document_)) return Platform::CompareUuids(a.document_.Get(), b.document_.Get()) < 0;
  if (a.index_ != b.index_) return a.index_ < b.index_;
  // The raw index_ stays in the key after unsetting, so an unset handle sorts beside its former
  // live key. kLive is the largest stamp, so the live handle of a position sorts after every unset
  // one.
  return a.unsetStamp_ < b.unsetStamp_;
}

bool operator==(const CTavrinID& a, const CTavrinID& b) {
  return a.type_ == b.type_ && a.document_ == b.document_ && a.index_ == b.index_ &&
         a.unsetStamp_ == b.unsetStamp_;
}

void CTavrinID::DropCache() const {
  if (!cached_) return;
  cached_->RemoveReferrer(const_cast<CTavrinID*>(this));
  cached_ = nullptr;
}

std::uint64_t CTavrinID::TakeUnsetStamp() {
  static std::uint64_t destructions = 0;
  return destructions++;
}

void CTavrinID::UnsetByDestruction(std::uint64_t stamp) const {
  cached_ = nullptr;
  // Only a live, set handle takes the stamp; one already unset keeps its earlier stamp, so its key
  // does not move.
  if (unsetStamp_ == kLive && index_ != 0) unsetStamp_ = stamp;
}

void CTavrinID::Place(unsigned index, int type, const CTavrinUuid& document) {
  index_ = index;
  type_ = type;
  document_ = document;
  unsetStamp_ = kLive;
}

void CTavrinID::TakeFrom(CTavrinID& source) noexcept {
  index_ = source.index_;
  type_ = source.type_;
  document_ = source.document_;
  unsetStamp_ = source.unsetStamp_;
  holderHidden_ = source.holderHidden_;
  // Clearing the source's cache means its destructor will not drop the entity. MoveReferrer then
  // puts this address where the source's stood in the entity's set.
  cached_ = std::exchange(source.cached_, nullptr);
  if (cached_) cached_->MoveReferrer(&source, this);
  source.index_ = 0;
  source.type_ = 0;
  source.document_ = CTavrinUuid();
  source.unsetStamp_ = kLive;
  source.holderHidden_ = true;
}

void CTavrinID::CacheEntity(CTavrinEntity* entity) {
  if (cached_ == entity) return;
  DropCache();
  cached_ = entity;
  if (cached_) cached_->AddReferrer(this);
}

}  // namespace Tavrin
