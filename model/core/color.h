#pragma once
// CTavrinColor: the model's colour record.

#include "model/core/forward.h"

namespace Tavrin {

// Four doubles red, green, blue, alpha, in this order; the value of a reflected Color member.
struct CTavrinColor {
  double r = 0.0;
  double g = 0.0;
  double b = 0.0;
  double a = 0.0;

  CTavrinColor() = default;
  CTavrinColor(double red, double green, double blue, double alpha) : r(red), g(green), b(blue), a(alpha) {}

  void Set(double red, double green, double blue, double alpha) {
    r = red;
    g = green;
    b = blue;
    a = alpha;
  }

  friend bool operator==(const CTavrinColor&, const CTavrinColor&) = default;
};

// The colour record: Double r, g, b, a. Both stop at the first failed archive operation and answer
// false; channels read before the failure keep their new values.
bool WriteColor(CTavrinArchiveBase& archive, const CTavrinColor& color);
bool ReadColor(CTavrinArchiveBase& archive, CTavrinColor& color);

}  // namespace Tavrin
