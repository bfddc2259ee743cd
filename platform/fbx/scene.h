#pragma once
// The scene: its root node and global settings.

#include "platform/fbx/axis_system.h"
#include "platform/fbx/object.h"

namespace Tavrin::Platform::Fbx {

class Node;

class GlobalSettings {
 public:
  // Declares the axis system the scene's coordinates are in; it also becomes the original one.
  void SetAxisSystem(const AxisSystem& axes);
  const AxisSystem& GetAxisSystem() const { return axes_; }
  // The up axis (0 X, 1 Y, 2 Z) and sign the scene was declared with before any conversion.
  int GetOriginalUpAxis() const { return originalUp_; }
  int GetOriginalUpAxisSign() const { return originalUpSign_; }
  // 1 centimetre per unit unless set.
  void SetUnitScaleFactor(double factor) { unitScaleFactor_ = factor; }
  double GetUnitScaleFactor() const { return unitScaleFactor_; }

 private:
  friend class AxisSystem;
  AxisSystem axes_ = AxisSystem::YUpRightHanded();
  int originalUp_ = 1;
  int originalUpSign_ = 1;
  double unitScaleFactor_ = 1.0;
};

// The nodes written are the root's descendants; the root itself is not written.
class Scene : public Object {
 public:
  Node* GetRootNode() const { return root_; }
  GlobalSettings& GetGlobalSettings() { return settings_; }
  const GlobalSettings& GetGlobalSettings() const { return settings_; }

 private:
  friend class Manager;
  Scene(std::string_view name, std::int64_t id, Node* root) : Object(name, id), root_(root) {}

  Node* root_;
  GlobalSettings settings_;
};

}  // namespace Tavrin::Platform::Fbx
