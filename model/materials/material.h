#pragma once
// CTavrinMaterial: the material entity of a document; the 3D objects that use it refer to it by
// handle.

#include <memory>
#include <set>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/materials/basic_material.h"

namespace Tavrin {

// Behavior and limitations:
// - Owns exactly one basic material (the appearance), a general material from creation on. Clone
//   and Load replace it; the old one is deleted only once its replacement is in place, so a failed
//   Load leaves the material with the one it had.
// - Records its users (3D objects) by handle, in handle order; CTavrin3DObject::SetMaterial keeps
//   them. The users are not told when the material goes.
// - Belongs to at most one material group (by handle); a dying material leaves its group.
// - The registry's default document serves as a library: a material that lives there keeps a key
//   naming where it came from (CopyFrom), and copying one out of it copies its group into the target
//   document.
// - The record: the entity record, the group handle, String key, the user handles (Int count first),
//   Bool, String class name, the basic material's general form, the structure description of the
//   basic material's record, that record itself, Bool. A reader that does not know the class keeps
//   the general form and skips the record by its description. Records older than revision 10033
//   name the group instead of holding its handle; records older than 10029 hold only the basic
//   material's record.
class CTavrinMaterial : public CTavrinEntity {
 public:
  // A new one with a new general material, entered into `document` (null: the registry's current
  // document).
  static CTavrinMaterial* Create(CTavrinDocument* document);

  // Unnamed, with a new general material, in no document.
  CTavrinMaterial();
  CTavrinMaterial(const CTavrinMaterial&) = delete;
  CTavrinMaterial& operator=(const CTavrinMaterial&) = delete;

  int GetType() const override { return EntityType::kMaterial; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kMaterial; }  // "Material"
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // Empties the name and resets the basic material.
  virtual void ResetToDefaults();
  virtual CTavrinString GetMaterialClassName() const;
  // A new material in `target` (null: the registry's default document) that takes this one's values
  // (CopyFrom) and a copy of its basic material, and joins the group its own group handle names.
  // The users are not copied.
  virtual CTavrinMaterial* Clone(CTavrinDocument* target);

  // Takes the source's name and group (a group of the default document is copied into this
  // material's document, without this material as a member) and, when this material lives in the
  // default document, the source's key (GetKey).
  void CopyFrom(const CTavrinMaterial& source);
  // In the default document the stored key; anywhere else the entity's unique key.
  CTavrinString GetKey() const;

  // Enter or leave the user set; null changes nothing.
  void AddUser(CTavrin3DObject* object);
  void RemoveUser(CTavrin3DObject* object);
  const CTavrinIDSet& GetUsers() const { return users_; }
  // The users that resolve to a 3D object that is neither hidden nor suppressed.
  int GetVisibleUserCount() const;

  // Never null.
  CTavrinBasicMaterial* GetBasicMaterial() const { return basicMaterial_.get(); }

  const CTavrinID& GetMaterialGroupID() const { return group_; }
  // Null when unset or when the handle names no group.
  CTavrinMaterialGroup* GetMaterialGroup() const;
  // Leaves the current group (when the handle resolves to one) and joins `group`: the handle names
  // it and the group lists this material. Null leaves the material without a group.
  void SetMaterialGroup(CTavrinMaterialGroup* group);

 protected:
  // Only the document that lists the material destroys it.
  ~CTavrinMaterial() override;

 private:
  CTavrinString key_;
  CTavrinID group_;
  CTavrinIDSet users_;
  std::unique_ptr<CTavrinBasicMaterial> basicMaterial_;
  bool firstFlag_ = false;
  bool secondFlag_ = false;
};

}  // namespace Tavrin
