#include "platform/vector3.h"

#include <cmath>
#include <utility>

namespace Tavrin::Platform {

double Vector3d::Length() const {
  double a = std::fabs(x);
  double b = std::fabs(y);
  double c = std::fabs(z);
  if (std::isnan(a) || std::isnan(b) || std::isnan(c)) return std::nan("");
  // Sort so that c is the largest magnitude.
  if (a > c) std::swap(a, c);
  if (b > c) std::swap(b, c);
  if (c == 0.0 || std::isinf(c)) return c;
  a /= c;
  b /= c;
  return c * std::sqrt(1.0 + a * a + b * b);
}

}  // namespace Tavrin::Platform
