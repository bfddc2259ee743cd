/*
 * Makes the two right-handed axis systems and converts a scene from the system in its global
 * settings into another. The conversion is a signed permutation of the axes, applied to the local
 * translation and rotation of the root's direct children only; deeper nodes follow through their
 * parents.
 */
#include "platform/fbx/axis_system.h"

#include "platform/fbx/node.h"
#include "platform/fbx/scene.h"
#include "platform/fbx/xmatrix.h"

namespace Tavrin::Platform::Fbx {

AxisSystem AxisSystem::ZUpRightHanded() { return AxisSystem(2, 1, 1, -1, 0, 1); }

AxisSystem AxisSystem::YUpRightHanded() { return AxisSystem(1, 1, 2, 1, 0, 1); }

void AxisSystem::ConvertScene(Scene& scene) const {
  GlobalSettings& settings = scene.GetGlobalSettings();
  const AxisSystem from = settings.GetAxisSystem();
  settings.axes_ = *this;
  // The settings take the new system before the equality test, so the test compares against the
  // old value saved in `from`; an equal system leaves every node untouched.
  if (from == *this) return;

  // c maps each direction of the old system (up, front, right) onto the same one of the new.
  double c[3][3] = {};
  // c[new][old] holds one signed 1 per row. From Y-up to Z-up: c[2][1] = 1, c[1][2] = (+1)(-1) =
  // -1 and c[0][0] = 1, so an old point (x, y, z) moves to (x, -z, y).
  c[up_][from.up_] = from.upSign_ * upSign_;
  c[front_][from.front_] = from.frontSign_ * frontSign_;
  c[coord_][from.coord_] = from.coordSign_ * coordSign_;

  Node* root = scene.GetRootNode();
  for (int i = 0; i < root->GetChildCount(); ++i) {
    Node* node = root->GetChild(i);
    const Double3 t = node->GetLclTranslation();
    const double tv[3] = {t.x, t.y, t.z};
    double moved[3] = {};
    double r[3][3];
    RotationFromEuler(node->GetLclRotation(), r);
    double turned[3][3] = {};
    // Both products use the same c: moved = c·t, and turned = c·R, which puts the axis change in
    // front of the node's own rotation.
    for (int row = 0; row < 3; ++row) {
      for (int k = 0; k < 3; ++k) {
        moved[row] += c[row][k] * tv[k];
        for (int col = 0; col < 3; ++col) turned[row][col] += c[row][k] * r[k][col];
      }
    }
    node->SetLclTranslation({moved[0], moved[1], moved[2]});
    node->SetLclRotation(EulerFromRotation(turned));
  }
}

}  // namespace Tavrin::Platform::Fbx
