#pragma once
// The records of an FBX 7.4 file for a scene.

#include <string>
#include <string_view>
#include <vector>

#include "platform/fbx/record.h"

namespace Tavrin::Platform::Fbx {

class Scene;
struct SceneContent;

// Builds the top-level records (header extension, global settings, documents, references,
// definitions, objects, connections) of the gathered scene content. The records view the
// meshes' arrays and the content's: both must outlive them. `writtenFile` is the path the file is
// written under: textures name their images relative to its folder as well as absolutely.
std::vector<Record> BuildFileRecords(const Scene& scene, const SceneContent& content,
                                     std::string_view writtenFile = {});

}  // namespace Tavrin::Platform::Fbx
