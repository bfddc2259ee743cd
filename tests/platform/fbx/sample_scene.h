#pragma once
// A small scene with every kind of object the writer handles, declared Z-up and converted to
// Y-up:
//   Group (marker, at x 10)
//     Wall (mesh: a unit quad and a triangle above it, normals +Z, UVs = x, y; hidden; material
//           Brick with a texture; translated y 5, turned 90 degrees about Z, scaled 2)
//   Cam (camera: fov 45, near 0.001, rotation active, post-rotation (0, -90, 0))
//   Spot (spot light: cone 30, colour (1, 0.5, 0.25), intensity 2.5, post-rotation (-90, 0, 0))
//   Sun (directional light)

#include "platform/fbx/manager.h"
#include "platform/fbx/scene.h"

namespace Tavrin::Platform::Fbx::Testing {

Scene* BuildSampleScene(Manager& manager);

}  // namespace Tavrin::Platform::Fbx::Testing
