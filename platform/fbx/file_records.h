#pragma once
// The records of an FBX 7.4 file for a scene.

#include <string>
#include <vector>

#include "platform/fbx/record.h"

namespace Tavrin::Platform::Fbx {

class Scene;
struct SceneContent;

// Builds the top-level records (header extension, global settings, documents, references,
// definitions, objects, connections) of the gathered scene content. The records view the
// meshes' arrays and the content's: both must outlive them.
std::vector<Record> BuildFileRecords(const Scene& scene, const SceneContent& content);

}  // namespace Tavrin::Platform::Fbx
