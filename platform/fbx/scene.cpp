/*
 * Stores the up axis and sign separately, so they outlive later changes to axes_.
 */
#include "platform/fbx/scene.h"

namespace Tavrin::Platform::Fbx {

void GlobalSettings::SetAxisSystem(const AxisSystem& axes) {
  axes_ = axes;
  originalUp_ = axes.UpAxis();
  originalUpSign_ = axes.UpSign();
}

}  // namespace Tavrin::Platform::Fbx
