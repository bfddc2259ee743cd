#pragma once
// CTavrinBasicIESLight: a light whose distribution comes from an IES photometric file.

#include "model/cameras_lights/basic_light.h"

namespace Tavrin {

// The light keeps the file's name and what it read from it: the power (the file's lumens) and
// whether the distribution covers only the lower hemisphere.
//
// Behavior and limitations:
// - New and reset: no file name, power multiplier 1, hemisphere flag false (reset keeps colour and
//   power).
// - Members: 0 "Color" (Color), 1 "Power Multiplier" (Double), 2 "IES Filename" (FileName); the count
//   is 3. Reporting "IES Filename" changed reads the file named there (SetIESFile).
// - The record appends String file name, Double power multiplier and Bool hemisphere flag (read from
//   revision 10040 on). Loading does not read the file.
class CTavrinBasicIESLight : public CTavrinBasicLight {
 public:
  static constexpr const char16_t* kClassName = u"CTavrinBasicIESLight";
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetClassName() const override { return kClassName; }
  void ResetToDefaults() override;
  CTavrinBasicLight* Clone() const override;
  // Also the power multiplier between the two; the file name and the hemisphere flag are this
  // light's for t up to 0.5 and other's beyond.
  CTavrinBasicLight* Interpolate(const CTavrinBasicLight* other, double t) const override;

  // Keeps `fileName` as given and reads the file (ReadIESSummary): the power becomes its lumens, or
  // 3000 when the file cannot be read or gives none; the flag tells whether its last vertical angle
  // is exactly 90 degrees.
  void SetIESFile(CTavrinString fileName);
  const CTavrinString& GetIESFileName() const { return fileName_; }
  double GetPowerMultiplier() const { return powerMultiplier_; }
  void SetPowerMultiplier(double multiplier) { powerMultiplier_ = multiplier; }
  bool IsHemisphere() const { return hemisphere_; }

 private:
  CTavrinString fileName_;
  double powerMultiplier_ = 1.0;
  bool hemisphere_ = false;
};

}  // namespace Tavrin
