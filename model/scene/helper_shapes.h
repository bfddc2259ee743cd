#pragma once
// The helper shapes: points (CTavrinHelper3DPoint, CTavrinHelperLightSphere, CTavrinHelperDirection),
// CTavrinHelperXYZAxes, CTavrinHelperArrow and CTavrinHelperRect.

#include "model/core/color.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/matrix.h"
#include "model/scene/basic_helper.h"

namespace Tavrin {

// What the three point shapes share: a position with a colour, a size, a matrix and a second flag.
//
// Behavior and limitations:
// - The record after the basic part: position (three doubles), colour (four doubles), Double size,
//   the matrix (sixteen doubles), Bool second flag.
// - A duplicate is made by the class's constructor, so it has the class's base flag, not a loaded
//   one.
// - Reflects no member here (the count stays as it was); the point offers its position.
class CTavrinHelperPointShape : public CTavrinBasicHelper {
 public:
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  virtual CTavrin3DVertex GetPosition() const { return position_; }

  const CTavrinColor& GetColor() const { return color_; }
  double GetSize() const { return size_; }
  const CTavrinMatrix& GetMatrix() const { return matrix_; }
  bool GetSecondFlag() const { return secondFlag_; }

 protected:
  CTavrinHelperPointShape(bool baseFlag, const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                          const CTavrinColor& color, bool secondFlag);

  CTavrin3DVertex position_;
  CTavrinColor color_;
  double size_;
  CTavrinMatrix matrix_;
  bool secondFlag_;
};

// A point; base flag true. Reflection: index 0 is "Position" (Point3D); the count is 1. The default
// point (CreateDefaultPoint, and what CreateHelper makes) stands at the origin, size 1, identity
// matrix, colour (0, 0, 1, 1), second flag false.
class CTavrinHelper3DPoint : public CTavrinHelperPointShape {
 public:
  CTavrinHelper3DPoint(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                       const CTavrinColor& color, bool secondFlag);
  static CTavrinHelper3DPoint* CreateDefaultPoint();

  CTavrinDataMembersManager* Duplicate() override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return u"CTavrinHelper3DPoint"; }
};

// A light's sphere; base flag false; no reflected member.
class CTavrinHelperLightSphere : public CTavrinHelperPointShape {
 public:
  CTavrinHelperLightSphere(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                           const CTavrinColor& color, bool secondFlag);

  CTavrinDataMembersManager* Duplicate() override;
  CTavrinString GetClassName() const override { return u"CTavrinHelperLightSphere"; }
};

// A direction marker; base flag false; no reflected member.
class CTavrinHelperDirection : public CTavrinHelperPointShape {
 public:
  CTavrinHelperDirection(const CTavrin3DVertex& position, double size, const CTavrinMatrix& matrix,
                         const CTavrinColor& color, bool secondFlag);

  CTavrinDataMembersManager* Duplicate() override;
  CTavrinString GetClassName() const override { return u"CTavrinHelperDirection"; }
};

// Three coloured axes from an origin; base flag false.
//
// Behavior and limitations:
// - The Y axis is always Z x X when made by the constructor or duplicated; only Load sets it to
//   another value (a duplicate of a loaded one computes it again).
// - The record after the basic part: origin, X, Y and Z axes (three doubles each), X, Y and Z
//   colours (four doubles each), Double length, Bool flag.
class CTavrinHelperXYZAxes : public CTavrinBasicHelper {
 public:
  CTavrinHelperXYZAxes(const CTavrin3DVertex& origin, const CTavrin3DVertex& xAxis, const CTavrin3DVertex& zAxis,
                       bool flag, double length, const CTavrinColor& xColor, const CTavrinColor& yColor,
                       const CTavrinColor& zColor);

  CTavrinDataMembersManager* Duplicate() override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  CTavrinString GetClassName() const override { return u"CTavrinHelperXYZAxes"; }

  const CTavrin3DVertex& GetOrigin() const { return origin_; }
  const CTavrin3DVertex& GetXAxis() const { return xAxis_; }
  const CTavrin3DVertex& GetYAxis() const { return yAxis_; }
  const CTavrin3DVertex& GetZAxis() const { return zAxis_; }
  const CTavrinColor& GetXColor() const { return xColor_; }
  const CTavrinColor& GetYColor() const { return yColor_; }
  const CTavrinColor& GetZColor() const { return zColor_; }
  double GetLength() const { return length_; }
  bool GetFlag() const { return flag_; }

 private:
  CTavrin3DVertex origin_;
  CTavrin3DVertex xAxis_;
  CTavrin3DVertex yAxis_;
  CTavrin3DVertex zAxis_;
  CTavrinColor xColor_;
  CTavrinColor yColor_;
  CTavrinColor zColor_;
  double length_;
  bool flag_;
};

// An arrow from an origin along a direction; base flag true; no reflected member (count 0).
//
// Behavior and limitations:
// - The record after the basic part: colour, Bool first flag, then origin, direction, Double first
//   value, Double second value, Bool second flag. Load reads the part after the first flag only from
//   revision 10034 on; before it those fields keep their values.
// - A duplicate copies every field, the base flag included.
class CTavrinHelperArrow : public CTavrinBasicHelper {
 public:
  CTavrinHelperArrow(const CTavrin3DVertex& origin, const CTavrin3DVertex& direction, double firstValue,
                     const CTavrinColor& color, double secondValue, bool firstFlag, bool secondFlag);

  CTavrinDataMembersManager* Duplicate() override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  CTavrinString GetClassName() const override { return u"CTavrinHelperArrow"; }

  const CTavrin3DVertex& GetOrigin() const { return origin_; }
  const CTavrin3DVertex& GetDirection() const { return direction_; }
  double GetFirstValue() const { return firstValue_; }
  const CTavrinColor& GetColor() const { return color_; }
  double GetSecondValue() const { return secondValue_; }
  bool GetFirstFlag() const { return firstFlag_; }
  bool GetSecondFlag() const { return secondFlag_; }

 private:
  CTavrin3DVertex origin_;
  CTavrin3DVertex direction_;
  double firstValue_;
  CTavrinColor color_;
  double secondValue_;
  bool firstFlag_;
  bool secondFlag_;
};

// A rectangle; base flag true; no reflected member (count 0). The record after the basic part:
// colour, Bool flag.
class CTavrinHelperRect : public CTavrinBasicHelper {
 public:
  CTavrinHelperRect(const CTavrinColor& color, bool flag);

  CTavrinDataMembersManager* Duplicate() override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  CTavrinString GetClassName() const override { return u"CTavrinHelperRect"; }

  const CTavrinColor& GetColor() const { return color_; }
  bool GetFlag() const { return flag_; }

 private:
  CTavrinColor color_;
  bool flag_;
};

}  // namespace Tavrin
