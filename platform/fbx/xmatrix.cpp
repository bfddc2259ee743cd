/*
 * FromTRS composes a row-vector matrix from translation, Euler angles and scale. GetR and GetS
 * take it apart again through Orthonormalise, which turns the first three rows into a right-handed
 * orthonormal frame. Both rebuild that frame on each call.
 */
#include "platform/fbx/xmatrix.h"

#include <cmath>
#include <numbers>

namespace Tavrin::Platform::Fbx {
namespace {

// Degrees per radian; angles in degrees are divided by it to get radians.
constexpr double kDegrees = 180.0 / std::numbers::pi;
// Axes shorter than this count as zero length.
constexpr double kTiny = 1e-300;

double Dot(const Double3& a, const Double3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Double3 Cross(const Double3& a, const Double3& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
Double3 Scaled(const Double3& a, double f) { return {a.x * f, a.y * f, a.z * f}; }
Double3 Minus(const Double3& a, const Double3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double Length(const Double3& a) { return std::hypot(a.x, a.y, a.z); }

// The matrix's axes made orthonormal and right-handed (x, y, z) with the signed lengths that
// remain of the original axes; a mirroring turns x and its length negative.
struct Frame {
  Double3 axis[3];
  Double3 scale;
};

Frame Orthonormalise(const double m[4][4]) {
  const Double3 a0{m[0][0], m[0][1], m[0][2]};
  const Double3 a1{m[1][0], m[1][1], m[1][2]};
  const Double3 a2{m[2][0], m[2][1], m[2][2]};
  Frame f;
  const double sx = Length(a0);
  // A zero X axis falls back to the unit X direction.
  Double3 x = sx > kTiny ? Scaled(a0, 1.0 / sx) : Double3{1, 0, 0};
  // Removing X's component from the second row drops shear between X and Y, as in Gram-Schmidt.
  Double3 yRest = Minus(a1, Scaled(x, Dot(a1, x)));
  double sy = Length(yRest);
  Double3 y;
  if (sy > kTiny) {
    y = Scaled(yRest, 1.0 / sy);
  } else {  // any direction perpendicular to x
    // The helper is chosen so it is never nearly parallel to x, which keeps the cross product away
    // from zero length.
    const Double3 helper = std::fabs(x.x) < 0.9 ? Double3{1, 0, 0} : Double3{0, 1, 0};
    const Double3 p = Cross(helper, x);
    y = Scaled(p, 1.0 / Length(p));
  }
  Double3 z = Cross(x, y);
  // The Z scale is the third row's length along x × y; a negative value marks a mirroring. For
  // diag(-1,1,1): x=(-1,0,0), y=(0,1,0), z=(0,0,-1) and sz=-1. Flipping x and z then gives
  // (1,0,0), (0,0,1) and scale (-1,1,1).
  double sz = Dot(a2, z);
  double signedSx = sx;
  if (sz < 0.0) {
    x = Scaled(x, -1.0);
    z = Scaled(z, -1.0);
    sz = -sz;
    signedSx = -sx;
  }
  f.axis[0] = x;
  f.axis[1] = y;
  f.axis[2] = z;
  f.scale = {signedSx, sy, sz};
  return f;
}

}  // namespace

void RotationFromEuler(const Double3& degrees, double r[3][3]) {
  const double ca = std::cos(degrees.x / kDegrees), sa = std::sin(degrees.x / kDegrees);
  const double cb = std::cos(degrees.y / kDegrees), sb = std::sin(degrees.y / kDegrees);
  const double cc = std::cos(degrees.z / kDegrees), sc = std::sin(degrees.z / kDegrees);
  // Rz * Ry * Rx
  r[0][0] = cc * cb;
  r[0][1] = cc * sb * sa - sc * ca;
  r[0][2] = cc * sb * ca + sc * sa;
  r[1][0] = sc * cb;
  r[1][1] = sc * sb * sa + cc * ca;
  r[1][2] = sc * sb * ca - cc * sa;
  r[2][0] = -sb;
  r[2][1] = cb * sa;
  r[2][2] = cb * ca;
}

Double3 EulerFromRotation(const double r[3][3]) {
  const double cb = std::hypot(r[0][0], r[1][0]);
  // cb is never negative, so the Y angle lies in [-90, 90].
  const double b = std::atan2(-r[2][0], cb);
  double a, c;
  if (cb > 1e-12) {
    a = std::atan2(r[2][1], r[2][2]);
    c = std::atan2(r[1][0], r[0][0]);
  } else {  // Y at +-90 degrees: X and Z turn about one axis; give it all to X
    // r[2][0] is -sin(Y). At Y=+90, r[0][1]=sin(X-Z) and r[1][1]=cos(X-Z); at Y=-90 the sign flip
    // turns them into the sine and cosine of X+Z. With Z set to 0, that angle goes to X.
    const double sb = r[2][0] < 0.0 ? 1.0 : -1.0;
    a = std::atan2(sb * r[0][1], r[1][1]);
    c = 0.0;
  }
  return {a * kDegrees, b * kDegrees, c * kDegrees};
}

XMatrix XMatrix::FromTRS(const Double3& t, const Double3& rotationDegrees, const Double3& s) {
  double r[3][3];
  RotationFromEuler(rotationDegrees, r);
  const double scale[3] = {s.x, s.y, s.z};
  XMatrix x;
  for (int i = 0; i < 3; ++i) {
    // Row i becomes column i of r (the image of axis i) times its scale. For row vectors, points
    // are therefore scaled first, then rotated, then translated.
    for (int j = 0; j < 3; ++j) x.m[i][j] = r[j][i] * scale[i];
    x.m[i][3] = 0.0;
  }
  x.m[3][0] = t.x;
  x.m[3][1] = t.y;
  x.m[3][2] = t.z;
  x.m[3][3] = 1.0;
  return x;
}

Double3 XMatrix::GetT() const { return {m[3][0], m[3][1], m[3][2]}; }

Double3 XMatrix::GetR() const {
  const Frame f = Orthonormalise(m);
  double r[3][3];
  for (int row = 0; row < 3; ++row) {
    // The frame's axes become the columns of r, because EulerFromRotation expects a matrix for
    // column vectors.
    r[row][0] = row == 0 ? f.axis[0].x : row == 1 ? f.axis[0].y : f.axis[0].z;
    r[row][1] = row == 0 ? f.axis[1].x : row == 1 ? f.axis[1].y : f.axis[1].z;
    r[row][2] = row == 0 ? f.axis[2].x : row == 1 ? f.axis[2].y : f.axis[2].z;
  }
  return EulerFromRotation(r);
}

// The mirroring sign comes back in the X scale, matching the flipped axes GetR used.
Double3 XMatrix::GetS() const { return Orthonormalise(m).scale; }

}  // namespace Tavrin::Platform::Fbx
