#pragma once
// CTavrinString3DInfo: the typographic settings that 3D texts share.

#include <set>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/scene/font.h"

namespace Tavrin {

// A font, a first value, a depth and a justification, with the set of the texts that use them.
//
// Behavior and limitations:
// - The depth is never zero or negative after SetDepth or a changed "Depth" member: it becomes 0.01.
// - Reflection: 0 "Font" (Font), 1 "Depth" (Double), 2 "Left Justified" (Bool); the count is 3. The
//   info has no "Name" member.
// - The users set is kept by CTavrinString3D::SetInfo; each text is listed once.
// - The record holds no entity part: the font, Double first value, Double depth, Bool left
//   justified, Int n and the n user handles that are set, in set order. Load reads n and the handles
//   from revision 10015 on and adds them to the users already present; a negative n fails it.
class CTavrinString3DInfo : public CTavrinEntity {
 public:
  static constexpr double kSmallestDepth = 0.01;

  // A new one entered into `document` (null: the registry's current document).
  static CTavrinString3DInfo* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kString3DInfo; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kString3DInfo; }
  // CloneInto(null): a copy in the default document.
  CTavrinDataMembersManager* Duplicate() override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // A new info in `document` (null: the registry's default document) with this info's name, font,
  // first value, depth and justification; it has no users.
  CTavrinString3DInfo* CloneInto(CTavrinDocument* document);

  // Null `info` or `text` changes nothing; a text that is in no document is not listed.
  static void AddUser(CTavrinString3DInfo* info, CTavrinEntity* text);
  static void RemoveUser(CTavrinString3DInfo* info, CTavrinEntity* text);
  const CTavrinIDSet& GetUsers() const { return users_; }

  void SetDepth(double depth);
  double GetDepth() const { return depth_; }
  void SetFont(const CTavrinFont& font) { font_ = font; }
  const CTavrinFont& GetFont() const { return font_; }
  double GetFirstValue() const { return firstValue_; }
  void SetFirstValue(double value) { firstValue_ = value; }
  bool IsLeftJustified() const { return leftJustified_; }
  void SetLeftJustified(bool leftJustified) { leftJustified_ = leftJustified; }

 protected:
  // Only the document that lists the info destroys it.
  ~CTavrinString3DInfo() override = default;

 private:
  CTavrinIDSet users_;
  CTavrinFont font_;
  double firstValue_ = 1.0;
  double depth_ = 0.2;
  bool leftJustified_ = false;
};

}  // namespace Tavrin
