#pragma once
// The materials of a SketchUp import: which SketchUp material and texture a face takes, the
// materials made for them, and the texture image names attached after the walk.

#include <cstdint>

#include "model/core/forward.h"
#include "platform/com/com.h"

namespace Tavrin {

struct CTavrinSketchUpReaderData;

// A texture index as the import keeps it: the component's answer, or kNoSkpTexture for 0 and below.
std::int32_t ToSkpTextureIndex(std::int32_t componentIndex);

struct CTavrinSkpFaceMaterial {
  Platform::Com::ComPtr<Platform::Com::SketchUpMaterial> material;  // null: the face has no material at all
  std::int32_t textureIndex = -1;               // kNoSkpTexture or the texture writer's number
  Platform::Com::ComPtr<Platform::Com::SketchUpMaterial> front;     // the face's own front material (null when none)
};

// The face's material: a textured front wins, an untextured front yields only to a textured back, a
// face with neither side painted takes the inherited material and index. Loads the chosen side's
// texture into the texture writer. A missing material is never asked anything.
CTavrinSkpFaceMaterial GetSkpFaceMaterial(CTavrinSketchUpReaderData& data, Platform::Com::SketchUpFace* face,
                                          Platform::Com::SketchUpMaterial* inherited, std::int32_t inheritedIndex);

// The scene's material for the SketchUp material with this texture index, made on first request
// (one per name and index within an import) with the colour, opacity and name transferred. Null
// for a null SketchUp material.
CTavrinMaterial* ReadSkpMaterial(CTavrinSketchUpReaderData& data, Platform::Com::SketchUpMaterial* material,
                                 std::int32_t textureIndex);

// After the component wrote the images: every textured material gets the diffuse texture name
// temporary folder + the reported file name without its folder, "tga" (exactly) becoming "png".
void AssignSkpTextureFiles(CTavrinSketchUpReaderData& data);

}  // namespace Tavrin
