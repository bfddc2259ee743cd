#pragma once
// CTavrinChar3D: one character of a 3D text.

#include "model/core/forward.h"
#include "model/core/id.h"
#include "model/geometry/matrix.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

// A 3D object that shows one character of the text its owner handle names, at its position number.
//
// Behavior and limitations:
// - The character's own matrix is separate from the node's matrix and takes no part in placement.
// - The flag is copied by Clone and nowhere else; it is not saved.
// - The record: the 3D object's record, the character as a one-character String, Int position
//   number, the owner handle and the matrix (sixteen doubles). Load refuses an empty text or a zero
//   character; it reads the matrix from revision 10015 on.
class CTavrinChar3D : public CTavrin3DObject {
 public:
  CTavrinChar3D();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinChar3D* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kChar3D; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::k3DChar; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // A new character in `target` with this one's character, position number, owner handle, flag,
  // matrix and the 3D object's references (still naming this character's entities until
  // RemapAfterClone); named by UpdateNodeName from this one's name. When the owner text is an
  // ancestor of this character and was copied into the same document (as a subtree copy does before
  // it copies the text's subtree), the copy's owner is that latest copy of the text.
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;
  // The 3D object's copy; from another character also its character (naming this one after it)
  // and its matrix. The position number, flag and owner stay.
  void CopyFrom(CTavrin3DObject* other) override;

  // Names `node` after `text`: a one-character line feed or carriage return "New Line", a space
  // "Space", a tab "Tap", any other single character "Letter '<c>'"; a longer or empty text as it
  // stands. Null changes nothing.
  static void UpdateNodeName(CTavrinChar3D* node, CTavrinString text);

  char16_t GetCharacter() const { return character_; }
  void SetCharacter(char16_t character) { character_ = character; }
  int GetPositionNumber() const { return positionNumber_; }
  void SetPositionNumber(int position) { positionNumber_ = position; }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool flag) { flag_ = flag; }
  const CTavrinMatrix& GetCharacterMatrix() const { return matrix_; }
  void SetCharacterMatrix(const CTavrinMatrix& matrix) { matrix_ = matrix; }
  // The text the character belongs to; a handle only, not a holder of the text.
  const CTavrinID& GetOwnerID() const { return owner_; }
  void SetOwnerID(const CTavrinID& owner) { owner_ = owner; }

 protected:
  // Only the document that lists the character destroys it.
  ~CTavrinChar3D() override = default;

 private:
  char16_t character_ = 0;
  int positionNumber_ = 0;
  bool flag_ = false;
  CTavrinMatrix matrix_;
  CTavrinID owner_;
};

}  // namespace Tavrin
