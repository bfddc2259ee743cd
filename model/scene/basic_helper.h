#pragma once
// CTavrinBasicHelper: the shape a helper holder shows, and CreateHelper, the factory that makes shapes
// from their class names. The shape classes are in helper_shapes.h, which this header brings along.

#include "model/core/data_members_manager.h"

namespace Tavrin {

// A counted, unnamed shape; its record starts with the data-members record and the base flag.
class CTavrinBasicHelper : public CTavrinDataMembersManager {
 public:
  explicit CTavrinBasicHelper(bool baseFlag) : CTavrinDataMembersManager(false), baseFlag_(baseFlag) {}

  CTavrinDataMembersManager* Duplicate() override { return nullptr; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // The name that CreateHelper knows the class by.
  virtual CTavrinString GetClassName() const = 0;
  virtual bool GetHelperFlag() const { return baseFlag_; }
  virtual void* Reserved11() { return nullptr; }

 private:
  bool baseFlag_;
};

// A new shape of the named class with its default values; null for a name this program does not
// know. The name is compared exactly (case-sensitive, whole string) with "CTavrinHelper3DPoint",
// "CTavrinHelperXYZAxes", "CTavrinHelperLightSphere", "CTavrinHelperDirection", "CTavrinHelperArrow"
// and "CTavrinHelperRect".
CTavrinBasicHelper* CreateHelper(const CTavrinString& className);

}  // namespace Tavrin

// The shape classes, so that a caller of the factory can look at what it made.
#include "model/scene/helper_shapes.h"  // IWYU pragma: export
