#pragma once
// The non-FBX formats (3DS, OBJ, Collada), written by Assimp's exporters from the same scene.

#include <cstdio>
#include <string>

namespace Tavrin::Platform::Fbx {

class Scene;
struct SceneContent;

// Converts the gathered scene into an Assimp scene and exports it with the exporter named by
// `assimpFormatId` ("3ds", "obj", "collada"). The main file goes to `file`, already open for
// `path`; files beside it (the OBJ material library) are written as new files and put in place
// only when the whole export succeeded. Answers false with a message when the exporter fails or
// any write fails. Does not close `file`.
//
// Behavior and limitations:
// - A mesh becomes one Assimp mesh per material its polygons use; polygons without a material
//   share a default material. 3DS output is triangulated.
// - Node transforms are T * R * Rpost^-1 * S (the post-rotation only when rotation is active).
// - A light's colour is scaled by its intensity / 100; cameras look along +X, lights along -Y.
bool WriteWithAssimp(const Scene& scene, const SceneContent& content, const char* assimpFormatId,
                     std::FILE* file, const std::string& path, std::string& error);

}  // namespace Tavrin::Platform::Fbx
