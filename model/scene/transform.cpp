/*
 * Implements the transform entity: cloning it, post-multiplying its matrix, keeping the users set,
 * and its record. Save writes the entity part, both matrices, the stored user count and the
 * handles with a non-zero index. Load reads the same order and uses the read revision to decide
 * whether the second matrix is present and whether index-0 handles are kept.
 */
#include "model/scene/transform.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

// Before this revision the record has no second matrix, and Load leaves it as it was.
constexpr int kRevisionSecondMatrix = 10009;
// From this revision on, Load keeps handles with index 0; before it, it drops them.
constexpr int kRevisionUnsetUsersKept = 10015;

}  // namespace

CTavrinTransform* CTavrinTransform::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinTransform>(document);
}

CTavrinTransform* CTavrinTransform::CloneInto(CTavrinDocument* document) {
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinTransform* clone = Create(document);
  clone->SetName(*GetName());
  clone->matrix_ = matrix_;
  return clone;
}

CTavrinTransform* CTavrinTransform::PostMultiply(const CTavrinTransform* other) {
  if (other && !other->matrix_.IsIdentity()) matrix_ *= other->matrix_;
  return this;
}

void CTavrinTransform::AddUser(CTavrinEntity* user) {
  if (!user) return;
  CTavrinID handle = user->GetID();
  if (handle.GetIndex() != 0) users_.insert(handle);
}

void CTavrinTransform::RemoveUser(CTavrinEntity* user) {
  if (!user) return;
  const CTavrinID handle = user->GetID();
  // Because of this check, an index-0 handle that Load kept can never be removed through
  // RemoveUser.
  if (handle.GetIndex() != 0) users_.erase(handle);
}

bool CTavrinTransform::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Save(archive) || !matrix_.Save(archive) || !secondMatrix_.Save(archive)) return false;
  // The stored user count is written as it stands and is not checked against the size of the set.
  if (!archive.WriteInt(userCount_)) return false;
  int set = 0;
  for (const CTavrinID& user : users_) set += user.GetIndex() != 0 ? 1 : 0;
  if (!archive.WriteInt(set)) return false;
  for (const CTavrinID& user : users_) {
    if (user.GetIndex() != 0 && !user.Save(archive)) return false;
  }
  return true;
}

bool CTavrinTransform::Load(CTavrinArchiveBase& archive) {
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  if (!CTavrinEntity::Load(archive) || !matrix_.Load(archive)) return false;
  if (revision >= kRevisionSecondMatrix && !secondMatrix_.Load(archive)) return false;
  if (!archive.ReadInt(userCount_)) return false;
  int count = 0;
  if (!archive.ReadInt(count)) return false;
  for (int i = 0; i < count; ++i) {
    CTavrinID user;
    if (!user.Load(archive)) return false;
    // For example, handles {0, 4} read at revision 10009 insert only 4, while at revision 10015
    // both are inserted.
    if (revision >= kRevisionUnsetUsersKept || user.GetIndex() != 0) users_.insert(user);
  }
  return true;
}

}  // namespace Tavrin
