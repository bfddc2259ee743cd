#pragma once
// The walk over a SketchUp model's entity tree. The first pass only loads the textures of the
// visible entities into the texture writer; the second builds the scene graph: a transform node
// with its transform for every group and component instance, and for each entity container one 3D
// object per material collecting the container's faces of that material.

#include "platform/com/com.h"

namespace Tavrin {

struct CTavrinSketchUpReaderData;

namespace Detail {

// The first pass over the top-level entities.
void LoadSkpEntityTextures(CTavrinSketchUpReaderData& data, Platform::Com::SketchUpEntities* entities);
// The second pass over the top-level entities.
void BuildSkpEntities(CTavrinSketchUpReaderData& data, Platform::Com::SketchUpEntities* entities);

}  // namespace Detail
}  // namespace Tavrin
