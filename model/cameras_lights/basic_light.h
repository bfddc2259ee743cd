#pragma once
// CTavrinBasicLight: what kind of light a light entity is, with its values; chosen by class name.

#include "model/core/color.h"
#include "model/core/data_members_manager.h"
#include "model/geometry/bounding_box.h"

namespace Tavrin {

// The values every kind has: colour, power and the extent of the light in its light source's space.
//
// Behavior and limitations:
// - New: colour (1, 1, 1, 1), power 1, a valid box collapsed at the origin and the three further
//   values 0, 0, 39.47841760435743 (4 pi squared). The further values are kept and archived for
//   their own sake; Clone and Interpolate do not carry them.
// - Unnamed. Reflection of this level: 0 "Color" (Color), 1 "Power" (Double); the count is 2. Every
//   other index answers null. The kinds choose which of these they show.
// - The record (no data-members record before it): the box's record, the colour as four Doubles,
//   Double power, the three further values as Doubles. Load reads the further values only from
//   revision 10023 on. Each kind appends its own values. Save and Load stop at the first failed
//   archive operation and answer false.
class CTavrinBasicLight : public CTavrinDataMembersManager {
 public:
  static constexpr double kDefaultFurtherValues[3] = {0.0, 0.0, 39.47841760435743};

  CTavrinBasicLight();
  CTavrinBasicLight(const CTavrinBasicLight&) = delete;
  CTavrinBasicLight& operator=(const CTavrinBasicLight&) = delete;
  ~CTavrinBasicLight() override;

  // Clone(); the caller owns the answer.
  CTavrinDataMembersManager* Duplicate() override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;

  // The class-name string that CreateBasicLight accepts for this kind.
  virtual CTavrinString GetClassName() const = 0;
  virtual void ResetToDefaults() = 0;
  // A new light of the same kind with its construction values, then this one's colour, power, box
  // and the kind's own values. The caller owns the answer.
  virtual CTavrinBasicLight* Clone() const = 0;
  // A new light of this kind between this one (t = 0) and `other` (t = 1), t not clamped: colour
  // channels, power and the kind's numbers are this + t x (other - this); the box is other's. Null
  // when `other` is not of this kind. The caller owns the answer.
  virtual CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const = 0;

  const CTavrinColor& GetColor() const { return color_; }
  void SetColor(const CTavrinColor& color) { color_ = color; }
  double GetPower() const { return power_; }
  void SetPower(double power) { power_ = power; }
  const CTavrinBoundingBox& GetBoundingBox() const { return box_; }
  void SetBoundingBox(const CTavrinBoundingBox& box) { box_ = box; }
  double GetFurtherValue(int i) const { return furtherValues_[i]; }
  void SetFurtherValue(int i, double value) { furtherValues_[i] = value; }

 protected:
  // Copies colour, power and box from `source` (what Clone carries besides the kind's own values).
  void CopyBasicValuesFrom(const CTavrinBasicLight& source);
  // Colour and power between this and `other` at t, and other's box, into `result`.
  void InterpolateBasicValues(const CTavrinBasicLight& other, double t, CTavrinBasicLight& result) const;

 private:
  CTavrinColor color_{1.0, 1.0, 1.0, 1.0};
  double power_ = 1.0;
  CTavrinBoundingBox box_;
  double furtherValues_[3] = {kDefaultFurtherValues[0], kDefaultFurtherValues[1], kDefaultFurtherValues[2]};
};

// A new basic light of the kind named `className` (compared exactly, case included):
// "CTavrinBasicPointLight", "CTavrinBasicSpotLight", "CTavrinBasicDirectionalLight",
// "CTavrinBasicAreaLight", "CTavrinBasicSunLight" or "CTavrinBasicIESLight"; null for any other name.
// The caller owns the answer.
CTavrinBasicLight* CreateBasicLight(const CTavrinString& className);

// a + t x (b - a).
inline double Lerp(double a, double b, double t) { return a + t * (b - a); }

}  // namespace Tavrin
