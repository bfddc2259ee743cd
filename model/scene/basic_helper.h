#pragma once
// CTavrinBasicHelper: the shape a helper holder shows; CTavrinHelper3DPoint, the point shape; and
// CreateHelper, the factory that makes shapes from their class names.

#include "model/core/color.h"
#include "model/core/data_members_manager.h"
#include "model/core/ref.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/matrix.h"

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

// A point with a colour, a size and a matrix. The default point shape (CreateDefaultPoint) stands at
// the origin, size 1, identity matrix, colour (0, 0, 1, 1), second flag false.
//
// Behavior and limitations:
// - Reflection: index 0 is "Position" (Point3D); the count is 1.
// - The record after the basic part: position (three doubles), colour (four doubles), Double size,
//   the matrix (sixteen doubles), Bool second flag.
class CTavrinHelper3DPoint : public CTavrinBasicHelper {
 public:
  CTavrinHelper3DPoint(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                       const CTavrinColor& color, bool secondFlag);
  // The default point shape.
  static CTavrinHelper3DPoint* CreateDefaultPoint();

  // A new point with this one's fields.
  CTavrinDataMembersManager* Duplicate() override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return u"CTavrinHelper3DPoint"; }
  virtual CTavrin3DVertex GetPosition() const { return position_; }

  const CTavrinColor& GetColor() const { return color_; }
  double GetSize() const { return size_; }
  const CTavrinMatrix& GetMatrix() const { return matrix_; }
  bool GetSecondFlag() const { return secondFlag_; }

 private:
  CTavrin3DVertex position_;
  CTavrinColor color_;
  double size_;
  CTavrinMatrix matrix_;
  bool secondFlag_;
};

// A new shape of the named class with its default values; null for a name this program does not
// know. The name is compared exactly (case-sensitive, whole string).
CTavrinBasicHelper* CreateHelper(const CTavrinString& className);

}  // namespace Tavrin
