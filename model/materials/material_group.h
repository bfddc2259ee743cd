#pragma once
// CTavrinMaterialGroup: a named group of materials that are handled together.

#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/core/entity.h"

namespace Tavrin {

// Behavior and limitations:
// - Lists its members by handle, in handle order. Membership changes only through AddMaterial and
//   RemoveMaterial; the members' own group handles are their business (CTavrinMaterial).
// - Hiding the group hides its visible members; showing it again does not show them.
// - The record: the entity record, then Int n and the handles of the n members that resolve and are
//   not hidden, in handle order. Hidden and unresolvable members are not archived.
class CTavrinMaterialGroup : public CTavrinEntity {
 public:
  // A new, empty one entered into `document` (null: the registry's current document).
  static CTavrinMaterialGroup* Create(CTavrinDocument* document);

  CTavrinMaterialGroup() = default;
  CTavrinMaterialGroup(const CTavrinMaterialGroup&) = delete;
  CTavrinMaterialGroup& operator=(const CTavrinMaterialGroup&) = delete;

  int GetType() const override { return EntityType::kMaterialGroup; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kMaterialGroup; }  // "MaterialGroup"
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // A changed value is stored; becoming hidden also hides every visible member.
  void SetHidden(bool hidden) override;
  // CloneInto the default document. The answer belongs to that document: the caller must not
  // delete it.
  CTavrinDataMembersManager* Duplicate() override;

  // A new group with this group's name and no members in `document` (null: the registry's default
  // document).
  CTavrinMaterialGroup* CloneInto(CTavrinDocument* document) const;

  // Null, a material already listed, or one that is not listed change nothing.
  void AddMaterial(CTavrinMaterial* material);
  void RemoveMaterial(CTavrinMaterial* material);
  // Appends, in handle order, every member that resolves to a material, hidden ones only when asked.
  void GetMaterials(std::vector<CTavrinMaterial*>& materials, bool includeHidden) const;

 private:
  CTavrinIDSet materials_;
};

}  // namespace Tavrin
