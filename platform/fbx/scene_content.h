#pragma once
// What of a scene goes into a file, checked and made consistent once for every output format.

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/fbx/types.h"

namespace Tavrin::Platform::Fbx {

class Mesh;
class Node;
class PhongMaterial;
class Scene;
class Texture;

// One mesh as written: only its polygons that have corners, all inside the control points.
struct MeshContent {
  const Mesh* mesh = nullptr;
  const Node* node = nullptr;
  // The kept polygons' corners; the last corner of each stored as -(index + 1). Views the mesh's
  // corners when every polygon is kept, else polygonVertexIndexStorage.
  std::span<const std::int32_t> polygonVertexIndex;
  int polygonCount = 0;
  // One per control point, or empty (not written).
  std::span<const Double3> normals;
  std::string normalsName;
  std::span<const Double2> uvs;
  std::string uvsName;
  // One entry per kept polygon when the layer has the element: an index into the node's
  // materials, or into textureDirect, each -1 for none.
  bool hasMaterials = false;
  std::string materialsName;
  std::span<const std::int32_t> materialIds;
  bool hasTextures = false;
  std::string texturesName;
  std::span<const std::int32_t> textureIds;
  std::vector<const Texture*> textureDirect;

  std::vector<std::int32_t> polygonVertexIndexStorage;
  std::vector<std::int32_t> materialIdStorage;
  std::vector<std::int32_t> textureIdStorage;
};

struct SceneContent {
  // The root's descendants, parents before children, siblings in order.
  std::vector<const Node*> nodes;
  std::vector<MeshContent> meshes;
  // The materials of the nodes and the textures of the meshes, each once, in order of first use.
  std::vector<const PhongMaterial*> materials;
  std::vector<const Texture*> textures;
  // Each texture with each material that a polygon shows it with.
  std::vector<std::pair<const Texture*, const PhongMaterial*>> textureMaterials;
};

// Fills `content` from the scene. Answers false with a message for a layer element in a mapping
// and reference mode the writer does not write (normals and texture coordinates are written by
// control point and direct, textures and materials by polygon and index to direct).
bool GatherSceneContent(const Scene& scene, SceneContent& content, std::string& error);

}  // namespace Tavrin::Platform::Fbx
