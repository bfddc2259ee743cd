#pragma once
// CTavrinFont: the font record of 3D text; the value of a reflected Font member.

#include "model/core/forward.h"
#include "model/core/string.h"

namespace Tavrin {

// A face name with a size, four further texts and three flags, copied and compared field by field.
//
// Behavior and limitations:
// - The record: String text 1, Double size, Strings texts 2 to 5, Bools flags 1 to 3; both
//   operations stop at the first failed archive operation and answer false.
// - Load follows the read revision: before 10010 the size is an Int u read as unsigned and stored as
//   u / 12; before 10008 the record ends after the size and the other fields keep their values.
struct CTavrinFont {
  CTavrinString text1;
  double size = 1.0;
  CTavrinString text2;
  CTavrinString text3;
  CTavrinString text4;
  CTavrinString text5;
  bool flag1 = false;
  bool flag2 = false;
  bool flag3 = false;

  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);

  friend bool operator==(const CTavrinFont&, const CTavrinFont&) = default;
};

}  // namespace Tavrin
