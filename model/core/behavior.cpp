/*
 * Writes and reads the behaviour records of a scene node. Each record sits behind a structure
 * description, so a reader that cannot make the behaviour can still step over it. Behaviours are
 * made by type id through one process-wide factory; the factory shown answers null for every id,
 * so from the described revision on every loaded behaviour is skipped.
 */
#include "model/core/behavior.h"

#include <utility>
#include <vector>

#include "model/core/document_registry.h"
#include "model/core/structure_description.h"

namespace Tavrin {

namespace {

// From this revision each behaviour's record follows its structure description; before it one Int.
constexpr int kRevisionDescribedBehaviours = 10030;

}  // namespace

CTavrinBehavior* CTavrinBehaviorFactory::CreateBehavior(int) { return nullptr; }

CTavrinBehaviorFactory* CTavrinBehaviorFactory::GetFactory() {
  // Allocated once and never deleted.
  static CTavrinBehaviorFactory* factory = new CTavrinBehaviorFactory;
  return factory;
}

bool SaveBehaviours(const CTavrinBehaviorSet& behaviours, CTavrinArchiveBase& archive) {
  // Null entries are left out before the count is written, so the count matches the records that
  // follow.
  std::vector<CTavrinBehavior*> present;
  for (const CTavrinRef<CTavrinBehavior>& behavior : behaviours) {
    if (behavior) present.push_back(behavior.Get());
  }
  if (!archive.WriteInt(static_cast<int>(present.size()))) return false;
  for (CTavrinBehavior* behavior : present) {
    if (!archive.WriteInt(behavior->GetTypeId())) return false;
    CTavrinStructureDescription description;
    // The behaviour is saved twice, first into the describer to build its description and then for
    // real, so its Save must write the same values both times.
    CTavrinStructureDescripingArchive describer(&description);
    if (!behavior->Save(describer)) return false;
    if (!description.Save(archive)) return false;
    if (!behavior->Save(archive)) return false;
  }
  return true;
}

bool LoadBehaviours(CTavrinBehaviorSet& behaviours, CTavrinArchiveBase& archive) {
  // Emptied first; when a load fails, the set keeps the behaviours read before the failure.
  ReleaseBehaviours(behaviours);
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  for (int i = 0; i < count; ++i) {
    int typeId = 0;
    if (!archive.ReadInt(typeId)) return false;
    // Owned from here on: a behaviour that fails to load is deleted with this holder.
    CTavrinRef<CTavrinBehavior> behavior(CTavrinBehaviorFactory::GetFactory()->CreateBehavior(typeId));
    bool loaded = false;
    if (revision >= kRevisionDescribedBehaviours) {
      CTavrinStructureDescription description;
      if (description.Load(archive)) {
        // An unknown behaviour's data is stepped over by the description alone.
        loaded = behavior ? behavior->Load(archive) : description.SkipData(archive);
      }
    } else {
      int dropped = 0;
      // Older records carry one unused Int and no description, so an unknown behaviour cannot be
      // skipped and the load fails.
      loaded = archive.ReadInt(dropped) && behavior && behavior->Load(archive);
    }
    if (!loaded) return false;
    // Only behaviours that were made are kept; the set orders them by address.
    if (behavior) behaviours.insert(std::move(behavior));
  }
  return true;
}

void ReleaseBehaviours(CTavrinBehaviorSet& behaviours) { behaviours.clear(); }

}  // namespace Tavrin
