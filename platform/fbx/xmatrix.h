#pragma once
// A transform matrix in the file's convention and its parts.

#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

// Rows are the images of the X, Y and Z axes and row 3 is the translation (points are row
// vectors: p' = p * M). A matrix whose translation stands in column 3 is transposed into this.
struct XMatrix {
  double m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

  // The matrix T * R * S of a translation, an Euler rotation (degrees, X first, then Y, then Z)
  // and a scaling.
  static XMatrix FromTRS(const Double3& t, const Double3& rotationDegrees, const Double3& s);

  Double3 GetT() const;
  // The rotation as Euler angles in degrees (X first, then Y, then Z), each in [-180, 180]; at
  // the poles (Y rotation of +-90 degrees) the Z angle is 0. Shear is dropped (the axes are
  // made orthogonal in X, Y, Z order) and a mirroring goes into the X scale.
  Double3 GetR() const;
  // The lengths of the axes after shear is dropped; X negative for a mirroring matrix.
  Double3 GetS() const;
};

// The rotation matrix of Euler angles in degrees, X applied first: r[i][j] maps column vectors.
void RotationFromEuler(const Double3& degrees, double r[3][3]);
// The Euler angles (degrees, X first) of a proper rotation matrix for column vectors.
Double3 EulerFromRotation(const double r[3][3]);

}  // namespace Tavrin::Platform::Fbx
