#pragma once
// The walk over a SketchUp model's entity tree. The first pass only loads the textures of the
// visible entities into the texture writer; the second builds the scene graph: a transform node
// with its transform for every group and component instance, and for each entity container one 3D
// object per material collecting the container's faces of that material.

#include <cstdint>

#include "model/core/forward.h"
#include "platform/com/com.h"

namespace Tavrin {

struct CTavrinSketchUpReaderData;

// The first pass over the top-level entities.
void LoadSkpEntityTextures(CTavrinSketchUpReaderData& data, Com::SketchUpEntities* entities);
// The second pass over the top-level entities.
void BuildSkpEntities(CTavrinSketchUpReaderData& data, Com::SketchUpEntities* entities);

// One container: its faces, then its groups, then its component instances. `parent` is null at the
// top level and in the first pass; the material and texture index are those passed down by the
// enclosing groups and instances (null and kNoSkpTexture at the top).
void ReadSkpEntities(CTavrinSketchUpReaderData& data, Com::SketchUpEntities* entities, CTavrinTransformNode* parent,
                     Com::SketchUpMaterial* material, std::int32_t textureIndex);

// A new transform of the scene holding the component's matrix (given column by column).
CTavrinTransform* ReadSkpTransform(CTavrinSketchUpReaderData& data, Com::SketchUpTransform* transform);

}  // namespace Tavrin
