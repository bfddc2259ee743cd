#pragma once
// Three-component points and vectors in double and in single precision. One type serves as a point
// and as a direction, as the model's vertices do.

namespace Tavrin::Platform {

struct Vector3d {
  double x = 0.0;
  double y = 0.0;
  double z = 0.0;

  constexpr Vector3d() = default;
  constexpr Vector3d(double ax, double ay, double az) : x(ax), y(ay), z(az) {}

  // Euclidean length without intermediate overflow or underflow: the largest absolute component m
  // is factored out, m * sqrt(1 + (a/m)^2 + (b/m)^2). 0 for the zero vector, NaN when a component
  // is NaN, infinity when a component is infinite.
  double Length() const;

  friend constexpr Vector3d operator+(const Vector3d& a, const Vector3d& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3d operator-(const Vector3d& a, const Vector3d& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3d operator-(const Vector3d& a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3d operator*(const Vector3d& v, double s) { return {v.x * s, v.y * s, v.z * s}; }
  friend constexpr Vector3d operator*(double s, const Vector3d& v) { return {s * v.x, s * v.y, s * v.z}; }
  friend constexpr bool operator==(const Vector3d& a, const Vector3d& b) = default;
};

constexpr double Dot(const Vector3d& a, const Vector3d& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Right-handed: Cross(x axis, y axis) is the z axis.
constexpr Vector3d Cross(const Vector3d& a, const Vector3d& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

struct Vector3f {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;

  constexpr Vector3f() = default;
  constexpr Vector3f(float ax, float ay, float az) : x(ax), y(ay), z(az) {}
  // Each component rounded to the nearest float.
  constexpr explicit Vector3f(const Vector3d& v)
      : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}

  // The exact widening of the stored floats.
  constexpr Vector3d ToDouble() const { return {x, y, z}; }

  friend constexpr Vector3f operator+(const Vector3f& a, const Vector3f& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
  }
  friend constexpr Vector3f operator-(const Vector3f& a, const Vector3f& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
  }
  friend constexpr Vector3f operator*(const Vector3f& v, float s) { return {v.x * s, v.y * s, v.z * s}; }
  friend constexpr bool operator==(const Vector3f& a, const Vector3f& b) = default;
};

}  // namespace Tavrin::Platform
