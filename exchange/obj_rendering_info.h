#pragma once
// CTavrinObjRenderingInfo: the options of the OBJ export.

#include "exchange/rendering_info.h"

namespace Tavrin {

// Two reflected members, kept in the settings group "Obj":
//   0  "exportAsSingleObject"  Bool    false  the OBJ file is written without group lines
//   1  "scale"                 Double  1.0    the factor by which the centred scene is scaled
// No value is checked when a member is reported changed.
class CTavrinObjRenderingInfo : public CTavrinRenderingInfo {
 public:
  CTavrinObjRenderingInfo() = default;

  // The record of the base, then the bool and the double.
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // Offers only its own two members: neither the base's data object nor the width and height.
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  CTavrinString GetSettingsGroup() override;

  bool GetExportAsSingleObject() const { return exportAsSingleObject_; }
  void SetExportAsSingleObject(bool value) { exportAsSingleObject_ = value; }
  double GetScale() const { return scale_; }
  void SetScale(double value) { scale_ = value; }

 private:
  bool exportAsSingleObject_ = false;
  double scale_ = 1.0;
};

}  // namespace Tavrin
