/*
 * Writes and reads a set of user handles as a count followed by each handle's own record.
 */
#include "model/core/user_handles.h"

#include "model/core/archive_base.h"

namespace Tavrin {

bool SaveUserHandles(CTavrinArchiveBase& archive, const CTavrinIDSet& users) {
  if (!archive.WriteInt(static_cast<int>(users.size()))) return false;
  for (const CTavrinID& user : users) {
    if (!user.Save(archive)) return false;
  }
  return true;
}

bool LoadUserHandles(CTavrinArchiveBase& archive, CTavrinIDSet& users) {
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  // A count of zero or below reads nothing; handles already in the set stay, and a repeated handle
  // is held once.
  for (int i = 0; i < count; ++i) {
    CTavrinID user;
    if (!user.Load(archive)) return false;
    users.insert(user);
  }
  return true;
}

}  // namespace Tavrin
