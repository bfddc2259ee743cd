#pragma once
// The record of a set of user handles, shared by the entities that record who uses them.

#include <set>

#include "model/core/forward.h"
#include "model/core/id.h"

namespace Tavrin {

// Int(number of users), then every handle in set order (Int index, String document UUID, Int type).
bool SaveUserHandles(CTavrinArchiveBase& archive, const CTavrinIDSet& users);
// Reads that record and inserts the handles into `users`; false at the first failed read.
bool LoadUserHandles(CTavrinArchiveBase& archive, CTavrinIDSet& users);

}  // namespace Tavrin
