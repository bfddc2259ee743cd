/*
 * Implements the 3D text node: its info link with user bookkeeping, the text rebuilt from the
 * owned character nodes of its subtree, reflection, the record in its current and older layouts,
 * and the copy support. SetInfo keeps the info's user list in step with the handle, and the
 * destructor leaves that list. Clone records each copy in a process-wide map that FindLatestCopy
 * reads. RemapAfterClone later swaps the shared info for a copy in the target document through a
 * second map, whose stored copy CopyFor reuses or replaces.
 */
#include "model/scene/string_3d.h"

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/char_3d.h"
#include "model/scene/clone_map.h"
#include "model/scene/string_3d_info.h"

namespace Tavrin {

namespace {

// Records from revision 10009 store the value and the info handle; older ones hold the settings,
// with the justification only from 10007.
constexpr int kRevisionLeftJustified = 10007;
constexpr int kRevisionSharedInfo = 10009;

// A null document is never the default one.
bool IsDefaultDocument(const CTavrinDocument* document) {
  return document && document == CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
}

}  // namespace

CTavrinString3D::CTavrinString3D() : CTavrinSceneNode(false) {}

CTavrinString3D::~CTavrinString3D() { CTavrinString3DInfo::RemoveUser(GetInfo(), this); }

CTavrinString3D* CTavrinString3D::Create(CTavrinDocument* document) {
  auto* text = CreateIn<CTavrinString3D>(document);
  // The kind is set after Create enters the text; CloneTree then overwrites it with the source's
  // kind.
  text->SetKind(kAssembly);
  return text;
}

CTavrinString3DInfo* CTavrinString3D::GetInfo() const { return ResolveAs<CTavrinString3DInfo>(info_); }

void CTavrinString3D::SetInfo(CTavrinString3DInfo* info) {
  CTavrinString3DInfo::RemoveUser(GetInfo(), this);
  info_ = CTavrinID();
  // Not resolved now, so this only stores the flag; the flag set below then counts this text as a
  // visible holder of its new info.
  info_.SetHolderHidden(true);
  if (info) {
    CTavrinDocument* own = GetID().GetDocument();
    // For example, a text in document B given an info of the default document refers to a clone
    // made in B; an info already in B is used as it is.
    if (!IsDefaultDocument(own) && IsDefaultDocument(info->GetID().GetDocument())) info = info->CloneInto(own);
    CTavrinString3DInfo::AddUser(info, this);
    info_ = info->GetID();
  }
  info_.SetHolderHidden(false);
}

const CTavrinString& CTavrinString3D::RebuildText() {
  // One character per position number; a character met later in the subtree's order replaces an
  // earlier one at the same position.
  std::map<int, char16_t> characters;
  // The std::map sorts by position, so characters at 2 'b' and 0 'a' give "ab"; gaps in the
  // numbering leave no gap in the text.
  for (CTavrinSceneNode* node : CollectSubtree()) {
    if (node->GetType() != EntityType::kChar3D) continue;
    auto* character = static_cast<CTavrinChar3D*>(node);
    // Characters of a nested text name that text as their owner, so they are left out.
    if (character->IsHidden() || !(character->GetOwnerID() == GetID())) continue;
    characters[character->GetPositionNumber()] = character->GetCharacter();
  }
  std::u16string text;
  text.reserve(characters.size());
  for (const auto& [position, character] : characters) text.push_back(character);
  text_ = CTavrinString(std::move(text));
  return text_;
}

void* CTavrinString3D::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  // The scene node's members: "Name", and "Hide Geometry" for a geometry-hideable node.
  const int nodeMembers = IsGeometryHideable() ? 2 : 1;
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(nodeMembers + 4);
    return nullptr;
  }
  if (index < nodeMembers) return CTavrinSceneNode::GetDataMember(index, typeCode, memberName, false);
  if (index == nodeMembers) {
    if (changed) {
      SetText(text_);  // the written value stands; the characters are left as they are
    } else {
      RebuildText();
    }
    *typeCode = MemberType::kString;
    *memberName = u"String";
    return &text_;
  }
  if (index <= nodeMembers + 3) {
    CTavrinString3DInfo* info = GetInfo();
    return info ? info->GetDataMemberAddress(index - nodeMembers - 1, typeCode, memberName, changed) : nullptr;
  }
  return nullptr;
}

bool CTavrinString3D::Save(CTavrinArchiveBase& archive) {
  return CTavrinSceneNode::Save(archive) && archive.WriteInt(value_) && info_.Save(archive);
}

bool CTavrinString3D::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Load(archive)) return false;
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  // A loaded handle counts the text as a visible holder, as SetInfo does.
  if (revision >= kRevisionSharedInfo) {
    if (!archive.ReadInt(value_) || !info_.Load(archive)) return false;
    info_.SetHolderHidden(false);
    return true;
  }
  // Older texts kept the settings themselves.
  CTavrinFont font;
  // The reads overwrite these values; only leftJustified keeps its default, for records older than
  // 10007.
  double firstValue = 1.0;
  double depth = 0.2;
  bool leftJustified = false;
  if (!font.Load(archive) || !archive.ReadDouble(firstValue) || !archive.ReadDouble(depth) ||
      !archive.ReadInt(value_)) {
    return false;
  }
  if (revision >= kRevisionLeftJustified && !archive.ReadBool(leftJustified)) return false;
  // Without an info, the settings read from an old record are dropped.
  if (CTavrinString3DInfo* info = GetInfo()) {
    info->SetDepth(depth);
    info->SetFont(font);
    info->SetFirstValue(firstValue);
    info->SetLeftJustified(leftJustified);
  }
  return true;
}

std::map<CTavrinID, CTavrinID>& CTavrinString3D::GetInfoCloneMap() {
  // A function-local static: made on first use and kept for the whole process.
  static std::map<CTavrinID, CTavrinID> clones;
  return clones;
}

std::map<CTavrinID, CTavrinID>& CTavrinString3D::GetTextCopyMap() {
  static std::map<CTavrinID, CTavrinID> copies;
  return copies;
}

CTavrinString3D* CTavrinString3D::FindLatestCopy(const CTavrinID& source, const CTavrinDocument* document) {
  const std::map<CTavrinID, CTavrinID>& copies = GetTextCopyMap();
  auto found = copies.find(source);
  if (found == copies.end()) return nullptr;
  CTavrinString3D* copy = ResolveAs<CTavrinString3D>(found->second);
  // A copy that was destroyed or lives in another document answers null.
  return copy && copy->GetID().GetDocument() == document ? copy : nullptr;
}

CTavrinSceneNode* CTavrinString3D::Clone(CTavrinDocument* target, bool) {
  CTavrinString3D* copy = Create(target);
  // SetInfo may clone a default-document info into the target, as for any text there.
  copy->SetInfo(GetInfo());
  copy->value_ = value_;
  copy->SetName(*GetName());
  // Each clone overwrites the entry, so only the latest copy of a source is found.
  GetTextCopyMap()[GetID()] = copy->GetID();
  return copy;
}

void CTavrinString3D::RemapAfterClone(CTavrinDocument* document, unsigned mask) {
  if ((mask & EntityType::kString3DInfo) == 0) return;
  CTavrinString3DInfo* info = GetInfo();
  if (!info) return;
  if (!document) document = GetID().GetDocument();
  // The copy is made once per source info and document; later texts remapped into the same
  // document share it.
  SetInfo(CopyFor<CTavrinString3DInfo>(GetInfoCloneMap(), info, document, [&] { return info->CloneInto(document); }));
}

}  // namespace Tavrin
