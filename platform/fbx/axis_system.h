#pragma once
// Coordinate axis systems and the conversion of a scene from one to another.

namespace Tavrin::Platform::Fbx {

class Scene;

// Which axis points up, which to the front and which to the right ("coord" axis), each 0 for X,
// 1 for Y, 2 for Z with a sign of +1 or -1. Only the two right-handed systems below exist.
class AxisSystem {
 public:
  // Up +Z, front -Y, right +X (front "-ParityOdd").
  static AxisSystem ZUpRightHanded();
  // Up +Y, front +Z, right +X (front "+ParityOdd").
  static AxisSystem YUpRightHanded();

  int UpAxis() const { return up_; }
  int UpSign() const { return upSign_; }
  int FrontAxis() const { return front_; }
  int FrontSign() const { return frontSign_; }
  int CoordAxis() const { return coord_; }
  int CoordSign() const { return coordSign_; }
  friend bool operator==(const AxisSystem&, const AxisSystem&) = default;

  // Converts the scene from the axis system its global settings hold into this one: the rotation
  // that carries the one onto the other is put in front of the local transform of every child of
  // the root node (their translation is rotated, their rotation pre-multiplied), and the global
  // settings take this system. The original up axis stays as declared.
  void ConvertScene(Scene& scene) const;

 private:
  AxisSystem(int up, int upSign, int front, int frontSign, int coord, int coordSign)
      : up_(up), upSign_(upSign), front_(front), frontSign_(frontSign), coord_(coord),
        coordSign_(coordSign) {}

  int up_, upSign_, front_, frontSign_, coord_, coordSign_;
};

}  // namespace Tavrin::Platform::Fbx
