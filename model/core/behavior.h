#pragma once
// CTavrinBehavior, CTavrinBehaviorFactory and the behaviour records of a scene node.

#include <set>

#include "model/core/archive_base.h"
#include "model/core/ref.h"
#include "model/core/referenced.h"

namespace Tavrin {

// A counted object a scene node can carry; its record is stored behind its structure description so
// that a reader without the class can skip it.
class CTavrinBehavior : public CTavrinReferenced {
 public:
  virtual int GetTypeId() = 0;
  virtual bool Save(CTavrinArchiveBase& archive) = 0;
  virtual bool Load(CTavrinArchiveBase& archive) = 0;
};

// Behaviours of a node, ordered by address; the set holds one reference on each, so a copy of the set
// takes references of its own.
using CTavrinBehaviorSet = std::set<CTavrinRef<CTavrinBehavior>>;

// Makes behaviours by type id when a node is loaded. The process's factory knows no behaviour.
class CTavrinBehaviorFactory {
 public:
  virtual ~CTavrinBehaviorFactory() = default;
  // A new behaviour (reference count 0) or null.
  virtual CTavrinBehavior* CreateBehavior(int typeId);

  // The process's factory, made on first use and kept for the rest of the process.
  static CTavrinBehaviorFactory* GetFactory();
};

// The number of behaviours, then for each its type id, its structure description and its record.
// False at the first failed archive operation or when describing a behaviour fails.
bool SaveBehaviours(const CTavrinBehaviorSet& behaviours, CTavrinArchiveBase& archive);
// Empties the set, then reads the records: a behaviour the factory cannot make is skipped over its
// description (from the revision that stores descriptions; before it, the load fails).
bool LoadBehaviours(CTavrinBehaviorSet& behaviours, CTavrinArchiveBase& archive);
// Empties the set, giving back its references.
void ReleaseBehaviours(CTavrinBehaviorSet& behaviours);

}  // namespace Tavrin
