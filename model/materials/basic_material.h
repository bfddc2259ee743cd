#pragma once
// CTavrinBasicMaterial: the appearance that a material entity owns, chosen by class name.

#include <vector>

#include "model/core/forward.h"
#include "model/core/data_members_manager.h"

namespace Tavrin {

// Behavior and limitations:
// - Unnamed, no members of its own (the count is 0) and an empty record; subclasses add both.
// - The class name names the class in a material's record, so that a reader can make the same class
//   again (CreateBasicMaterial) or fall back on the general form that every class can give.
class CTavrinBasicMaterial : public CTavrinDataMembersManager {
 public:
  CTavrinBasicMaterial() : CTavrinDataMembersManager(false) {}
  CTavrinBasicMaterial(const CTavrinBasicMaterial& source) = default;
  CTavrinBasicMaterial& operator=(const CTavrinBasicMaterial&) = delete;

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  virtual CTavrinString GetClassName() const = 0;
  // The base does nothing.
  virtual void ResetToDefaults();
  // A new independent copy; the caller owns it.
  virtual CTavrinBasicMaterial* Clone() const = 0;
  // A material between this one (t = 0) and `other` (t = 1). The base answers this object itself;
  // classes that blend answer a new object that the caller owns, or null for an `other` they cannot
  // blend with.
  virtual CTavrinBasicMaterial* Interpolate(const CTavrinBasicMaterial* other, double t, bool keepOwn);
  // Takes the other material's values; the base does nothing.
  virtual void CopyFrom(const CTavrinBasicMaterial* other);
  // A new general material that shows this one as well as the general form can; the caller owns it.
  virtual CTavrinBasicGeneralMaterial* ToGeneralMaterial() const = 0;
  // Appends the addresses of the textures this material holds (empty file names only when asked);
  // the base holds none.
  virtual void CollectTextures(std::vector<CTavrinTexture*>& textures, bool includeEmpty);
};

// The basic material of the class named `className` (compared exactly, case included): a new general
// material for "CTavrinGeneralMaterial"; null for any other name. The caller owns the answer.
CTavrinBasicMaterial* CreateBasicMaterial(const CTavrinString& className);

}  // namespace Tavrin
