#pragma once
// CTavrinID: the handle through which one entity refers to another.

#include <cstdint>
#include <functional>
#include <list>
#include <set>

#include "model/core/entity_pool.h"
#include "model/core/forward.h"
#include "model/core/uuid.h"

namespace Tavrin {

// Names an entity by its document's UUID, its EntityType code and its index in the document's list
// for that type; index 0 means "not set". Resolves through the registry and caches the entity; while
// cached, the handle is in the entity's referrer set, and the entity unsets it when it is destroyed.
//
// Behavior and limitations:
// - An unset handle (index 0) resolves to nothing. A handle unset by its entity's destruction stays
//   unset: it does not find a later entity at the same index.
// - Ordered by type code, document UUID and index, so handles serve as keys of ordered sets and maps.
//   The ordering key of a handle never changes while it sits in such a container, not even when its
//   entity is destroyed: a handle unset that way keeps its former position as its key (plus a stamp
//   of its unsetting, which tells it apart from live handles and from handles unset at another
//   time) and only reads as index 0. It therefore stays findable, and a later entity at the same
//   index gets a key of its own.
// - The cache and the holder-hidden flag are not part of the key; resolving and SetHolderHidden work
//   on const handles (elements of ordered sets).
// - Moving a handle (as std::vector does when it grows or erases) keeps its holder-hidden flag; a copy
//   is a new holder and starts hidden.
// - One thread: resolving writes the cache and the entity's referrer set.
class CTavrinID {
 public:
  // Unset, with holder-hidden true.
  CTavrinID() = default;
  // Names the entity at `index` of `document`'s list for `type`, without resolving it yet.
  CTavrinID(unsigned index, int type, const CTavrinUuid& document);
  // Takes the source's target and cache (joining the entity's referrer set); holder-hidden starts
  // true.
  CTavrinID(const CTavrinID& source);
  // Takes the source's target and cache; keeps this handle's holder-hidden flag.
  CTavrinID& operator=(const CTavrinID& source);
  // The same holder in a new place (a growing or shrinking container): takes the source's target,
  // cache, holder-hidden flag and place in the entity's referrer set. The source is left a fresh,
  // unset handle.
  CTavrinID(CTavrinID&& source) noexcept;
  // Leaves this handle's entity as a copy assignment does, then takes everything from the source as
  // the move constructor does (holder-hidden flag included).
  CTavrinID& operator=(CTavrinID&& source) noexcept;
  virtual ~CTavrinID();

  unsigned GetIndex() const { return unsetStamp_ == kLive ? index_ : 0; }
  int GetType() const { return type_; }
  const CTavrinUuid& GetDocumentUuid() const { return document_; }
  bool IsHolderHidden() const { return holderHidden_; }

  // The entity, or null when the handle is unset, its document is not registered, the index is past
  // the end of the list or the type code is none of the twenty. Answers from the cache once
  // resolved. Callers cast the answer to the class they expect.
  CTavrinEntity* GetEntity() const {
    if (GetIndex() == 0) return nullptr;
    // A cached entity lives in a registered document (documents are never unregistered), so the
    // cache answers without a registry lookup.
    if (cached_) return cached_;
    return ResolveUncached();
  }
  // The registered document of the handle's UUID, or null.
  CTavrinDocument* GetDocument() const;

  // Records whether the object holding this handle is hidden, and hides an entity whose every holder
  // is now hidden (marking it auto-hidden) or shows an auto-hidden entity again when a holder becomes
  // visible. A handle that is not resolved only stores the flag.
  void SetHolderHidden(bool hidden) const;

  // Int index, the document UUID as text, Int type.
  bool Save(CTavrinArchiveBase& archive) const;
  // Drops the cache first; the UUID read is remapped (CTavrinUuid::Load).
  bool Load(CTavrinArchiveBase& archive);

  friend bool operator<(const CTavrinID& a, const CTavrinID& b);
  // Same type, document UUID, index (and unsetting).
  friend bool operator==(const CTavrinID& a, const CTavrinID& b);

 private:
  friend class CTavrinEntity;

  static constexpr std::uint64_t kLive = (std::uint64_t{1} << 63) - 1;

  void DropCache() const;  // leaves the referrer set of the cached entity
  // GetEntity of a set handle without a cache: looks the entity up and caches it.
  CTavrinEntity* ResolveUncached() const;
  // A stamp newer than every one taken before; a dying entity takes one for all its handles.
  static std::uint64_t TakeUnsetStamp();
  // Called by a dying entity that this handle caches: the handle reads as unset from now on.
  void UnsetByDestruction(std::uint64_t stamp) const;
  // Used when an entity enters a document (its own handle).
  void Place(unsigned index, int type, const CTavrinUuid& document);
  void CacheEntity(CTavrinEntity* entity);
  // Takes the target, cache, flag and referrer place of `source`, then makes it a fresh handle.
  void TakeFrom(CTavrinID& source) noexcept;

  unsigned index_ = 0;
  int type_ = 0;
  CTavrinUuid document_;
  mutable CTavrinEntity* cached_ = nullptr;
  mutable bool holderHidden_ : 1 = true;
  // kLive, or a process-wide count of entity destructions taken when the entity cached by this
  // handle was destroyed. It is the last ordering criterion. A container holds at most one live
  // handle per position, which sorts after every stamp; on unsetting it takes a stamp newer than
  // every older one, so no other key of the container lies between its old and new key. Mutable
  // because the handle may be the const key of a map when its entity dies. It shares its word
  // with the flag above, so that a handle takes 48 bytes: 63 bits count more destructions than a
  // process makes.
  mutable std::uint64_t unsetStamp_ : 63 = kLive;
};

// The ordered sets of handles that entities keep (users, instancers, members) and the children
// lists of scene nodes. Their nodes come from CTavrinEntityPool, like the entities that hold them,
// rather than from a heap block each.
using CTavrinIDSet = std::set<CTavrinID, std::less<CTavrinID>, CTavrinPoolAllocator<CTavrinID>>;
using CTavrinIDList = std::list<CTavrinID, CTavrinPoolAllocator<CTavrinID>>;

}  // namespace Tavrin
