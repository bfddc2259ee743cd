#pragma once
// CTavrinProjectionMatrix: the lens of a camera.

#include "model/core/forward.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

// A plain value: the field of view (degrees, the vertical angle) and the aspect (width / height) are
// what consumers read; the kind, the window, the flag and the matrix are kept and copied for callers
// that set them.
//
// Behavior and limitations:
// - New: kind 0, window (-1, 1, 1, -1), aspect 4/3, field of view 45, flag false, identity matrix.
// - The record: the window as four Doubles, Double aspect, Double field of view, Int kind. The flag
//   and the matrix are not archived. Save and Load stop at the first failed archive operation and
//   answer false; values read before stay.
struct CTavrinProjectionMatrix {
  int kind = 0;
  double window[4] = {-1.0, 1.0, 1.0, -1.0};
  double aspect = 4.0 / 3.0;
  double fieldOfView = 45.0;
  bool flag = false;
  CTavrinMatrix matrix;

  // The aspect of a view `width` x `height` pixels, divided as doubles (1280 x 720 gives
  // 1.7777777777777777); a height of 0 gives 1, never an infinite or NaN aspect.
  static double AspectRatio(unsigned width, unsigned height);

  bool Save(CTavrinArchiveBase& archive) const;
  bool Load(CTavrinArchiveBase& archive);
};

}  // namespace Tavrin
