/*
 * Implements the shared 3D text settings entity: creating and copying it, tracking the texts that
 * use it by handle, exposing three members through reflection, and reading and writing its record.
 * AddUser and RemoveUser change the same users set that Save writes and Load fills.
 */
#include "model/scene/string_3d_info.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

namespace {

// Records read from revisions below this end after the justification, so Load stops there and
// leaves the users as they were.
constexpr int kRevisionInfoUsers = 10015;

}  // namespace

CTavrinString3DInfo* CTavrinString3DInfo::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinString3DInfo>(document);
}

CTavrinDataMembersManager* CTavrinString3DInfo::Duplicate() { return CloneInto(nullptr); }

CTavrinString3DInfo* CTavrinString3DInfo::CloneInto(CTavrinDocument* document) {
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  CTavrinString3DInfo* clone = Create(document);
  clone->SetName(*GetName());
  clone->font_ = font_;
  clone->firstValue_ = firstValue_;
  clone->depth_ = depth_;
  clone->leftJustified_ = leftJustified_;
  return clone;
}

void CTavrinString3DInfo::AddUser(CTavrinString3DInfo* info, CTavrinEntity* text) {
  if (!info || !text) return;
  CTavrinID handle = text->GetID();
  // A handle with index 0 is never inserted here, and inserting a handle already in the set
  // changes nothing.
  if (handle.GetIndex() != 0) info->users_.insert(std::move(handle));
}

void CTavrinString3DInfo::RemoveUser(CTavrinString3DInfo* info, CTavrinEntity* text) {
  if (!info || !text) return;
  info->users_.erase(text->GetID());
}

// Zero, negative and NaN depths all fail the test and become 0.01; for example, SetDepth(-3)
// stores 0.01.
void CTavrinString3DInfo::SetDepth(double depth) { depth_ = depth > 0.0 ? depth : kSmallestDepth; }

void* CTavrinString3DInfo::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  switch (index) {
    case 0:
      *typeCode = MemberType::kFont;
      *memberName = u"Font";
      return &font_;
    case 1:
      // The clamp runs only on a call that reports a change, so it corrects a value written
      // through the pointer handed out earlier; a call with changed false leaves a loaded
      // non-positive depth as it is.
      if (changed && depth_ <= 0.0) depth_ = kSmallestDepth;
      *typeCode = MemberType::kDouble;
      *memberName = u"Depth";
      return &depth_;
    case 2:
      *typeCode = MemberType::kBool;
      *memberName = u"Left Justified";
      return &leftJustified_;
    // The count of 3 matches cases 0 to 2; the first value is never exposed.
    case kDataMemberCountIndex:
      SetDataMemberCount(3);
      return nullptr;
    default:
      return nullptr;
  }
}

bool CTavrinString3DInfo::Save(CTavrinArchiveBase& archive) {
  if (!font_.Save(archive) || !archive.WriteDouble(firstValue_) || !archive.WriteDouble(depth_) ||
      !archive.WriteBool(leftJustified_)) {
    return false;
  }
  int set = 0;
  // The count covers only handles with a non-zero index, so it matches what the loop below writes;
  // for example, users {0, 5, 9} are written as 2, 5, 9.
  for (const CTavrinID& user : users_) set += user.GetIndex() != 0 ? 1 : 0;
  if (!archive.WriteInt(set)) return false;
  for (const CTavrinID& user : users_) {
    if (user.GetIndex() != 0 && !user.Save(archive)) return false;
  }
  return true;
}

bool CTavrinString3DInfo::Load(CTavrinArchiveBase& archive) {
  if (!font_.Load(archive) || !archive.ReadDouble(firstValue_) || !archive.ReadDouble(depth_) ||
      !archive.ReadBool(leftJustified_)) {
    return false;
  }
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionInfoUsers) return true;
  int count = 0;
  // A negative count can only come from a damaged record.
  if (!archive.ReadInt(count) || count < 0) return false;
  for (int i = 0; i < count; ++i) {
    CTavrinID user;
    if (!user.Load(archive)) return false;
    users_.insert(std::move(user));
  }
  return true;
}

}  // namespace Tavrin
