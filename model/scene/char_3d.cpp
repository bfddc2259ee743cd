/*
 * Implements the 3D character: naming it after its character, cloning it, copying from another
 * character, and archiving. Load checks the registry's read revision to decide whether the record
 * holds the matrix, so records older than revision 10015 still load.
 */
#include "model/scene/char_3d.h"

#include <algorithm>
#include <vector>

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/string_3d.h"

namespace Tavrin {

namespace {

constexpr int kRevisionCharacterMatrix = 10015;

}  // namespace

CTavrinChar3D::CTavrinChar3D() : CTavrin3DObject() {}

CTavrinChar3D* CTavrinChar3D::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinChar3D>(document);
}

void CTavrinChar3D::UpdateNodeName(CTavrinChar3D* node, CTavrinString text) {
  if (!node) return;
  // Only a one-character text can be replaced. The second size check then wraps any single
  // character still left, so "a" becomes "Letter 'a'", while "\n" becomes "New Line" and is not
  // wrapped.
  if (text.Wide().size() == 1) {
    switch (text.Wide()[0]) {
      case u'\n':
      case u'\r': text = CTavrinString(u"New Line"); break;
      case u' ': text = CTavrinString(u"Space"); break;
      case u'\t': text = CTavrinString(u"Tap"); break;
      default: break;
    }
  }
  if (text.Wide().size() == 1) text = CTavrinString(u"Letter '" + text.Wide() + u"'");
  node->SetName(text);
}

CTavrinSceneNode* CTavrinChar3D::Clone(CTavrinDocument* target, bool) {
  CTavrinChar3D* copy = Create(target);
  copy->character_ = character_;
  // The name comes from this node's current name, not from the character, so a name longer than
  // one character is kept.
  UpdateNodeName(copy, *GetName());
  copy->SetGeometry(GetGeometry());
  copy->positionNumber_ = positionNumber_;
  copy->owner_ = owner_;
  // A character copied with its text (the text is copied first, then its subtree) belongs to the
  // copy; otherwise the copied text would rebuild to an empty string.
  if (auto* text = ResolveAs<CTavrinString3D>(owner_)) {
    // The owner is redirected only when the text is an ancestor of this character, that is, when
    // the text was copied together with it.
    const std::vector<CTavrinSceneNode*> path = GetAncestorPath(this);
    if (std::find(path.begin(), path.end(), text) != path.end()) {
      // If the copy's document holds no copy of the text, the copy keeps the original owner
      // handle.
      if (CTavrinString3D* textCopy = CTavrinString3D::FindLatestCopy(owner_, copy->GetID().GetDocument())) {
        copy->owner_ = textCopy->GetID();
      }
    }
  }
  copy->flag_ = flag_;
  copy->matrix_ = matrix_;
  copy->SetMaterial(GetMaterial());
  copy->SetTextureCoordinatesTable(GetTextureCoordinatesTable());
  copy->SetDecalTransform(GetDecalTransform());
  copy->SetDecalTextureCoordinates(GetDecalTextureCoordinates());
  copy->SetDecal(GetDecal());
  return copy;
}

void CTavrinChar3D::CopyFrom(CTavrin3DObject* other) {
  CTavrin3DObject::CopyFrom(other);
  auto* character = dynamic_cast<CTavrinChar3D*>(other);
  if (!character) return;
  character_ = character->character_;
  UpdateNodeName(this, CTavrinString(std::u16string(1, character_)));
  matrix_ = character->matrix_;
}

bool CTavrinChar3D::Save(CTavrinArchiveBase& archive) {
  return CTavrin3DObject::Save(archive) && archive.WriteString(CTavrinString(std::u16string(1, character_))) &&
         archive.WriteInt(positionNumber_) && owner_.Save(archive) && matrix_.Save(archive);
}

bool CTavrinChar3D::Load(CTavrinArchiveBase& archive) {
  if (!CTavrin3DObject::Load(archive)) return false;
  CTavrinString text;
  // The check runs before character_ is assigned, so a refused record leaves the old character in
  // place.
  if (!archive.ReadString(text) || text.Wide().empty() || text.Wide()[0] == 0) return false;
  character_ = text.Wide()[0];
  if (!archive.ReadInt(positionNumber_) || !owner_.Load(archive)) return false;
  // Older records end after the owner handle, and the matrix keeps its earlier value.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionCharacterMatrix) return true;
  return matrix_.Load(archive);
}

}  // namespace Tavrin
