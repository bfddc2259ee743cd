#pragma once
// Value types shared by the FBX writer's scene objects.

namespace Tavrin::Platform::Fbx {

struct Double2 {
  double x = 0.0;
  double y = 0.0;
  friend bool operator==(const Double2&, const Double2&) = default;
};

struct Double3 {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;
  friend bool operator==(const Double3&, const Double3&) = default;
};

// Arrays of these are written to the file as flat runs of doubles without a copy.
static_assert(sizeof(Double2) == 2 * sizeof(double));
static_assert(sizeof(Double3) == 3 * sizeof(double));

}  // namespace Tavrin::Platform::Fbx
