#pragma once
// CTavrinFBXWriterHandler: the state and the steps of one FBX export.

#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "model/core/forward.h"
#include "exchange/writer.h"

namespace Tavrin::Platform::Fbx {
class Manager;
class Mesh;
class Node;
class PhongMaterial;
class Scene;
class Texture;
}  // namespace Tavrin::Platform::Fbx

namespace Tavrin {

// One export: creates the file writer's objects, builds a Phong material (with its diffuse texture)
// per visible material and a node per visible scene node, attaches the nodes to their scene parents,
// declares the scene Z-up, converts it to Y-up and writes the file.
//
// Behavior and limitations:
// - Names reach the file as UTF-8. Each kind of object (materials, meshes, markers, cameras,
//   lights) has its own name table: a name met again gets "_2", "_3", ... appended.
// - A polygon's material index is its material's position among its own node's materials: 0 for the
//   one material an object carries, -1 without one or when its material is not written (hidden).
// - The lists and name tables are emptied at the start of every Write; between writes they name
//   objects that no longer exist and are not used.
// - The document is not changed.
// - Memory that runs out fails the write ("out of memory"): the file is discarded, as after any
//   other failure.
class CTavrinFBXWriterHandler : public CTavrinWriter {
 public:
  CTavrinFBXWriterHandler();
  ~CTavrinFBXWriterHandler() override;

  bool Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int reserved) override;

  // Why the last Write answered false; empty after a successful one.
  const std::string& GetLastError() const { return lastError_; }

 private:
  using NameTable = std::map<CTavrinString, int>;

  // The name rule: `name` (or `fallback` when empty) the first time a table meets it, otherwise the
  // name with "_" and the first counter that gives a name not yet in the table. Answers UTF-8.
  static std::string UniqueName(NameTable& table, const CTavrinString& name, const char16_t* fallback);

  bool Fail(std::string message);
  // Write after its checks; throws std::bad_alloc when memory runs out.
  bool WriteScene(CTavrinDocument* document, const CTavrinString& path, CTavrinTransform* root);
  // Empties the lists and name tables and gives their memory back.
  void Release();

  // A Phong material, and a diffuse texture when it names a texture file, for every visible material.
  bool BuildMaterials(CTavrinDocument* document);
  // An FBX node for every visible scene node, with its local matrix (`root` in front of the
  // matrices of the nodes without a parent).
  bool BuildNodes(CTavrinDocument* document, CTavrinTransform* root);
  // Each built node under its scene parent's node, or under the scene's root node.
  bool AttachNodes();

  bool BuildMesh(CTavrin3DObject* object, CTavrinTransform* root);
  bool BuildMarker(CTavrinSceneNode* node, CTavrinTransform* root);
  bool BuildCamera(CTavrinCamera* camera, CTavrinTransform* root);
  // A light source without a light, or with a light of no known kind, is written as a marker.
  bool BuildLight(CTavrinLightSource* source, CTavrinTransform* root);
  // Creates the node named `name`, sets its local transform from the scene node's matrix and records
  // it.
  Platform::Fbx::Node* CreateNode(CTavrinSceneNode* sceneNode, const std::string& name, CTavrinTransform* root);
  void FillMesh(Platform::Fbx::Mesh* mesh, Platform::Fbx::Node* node, CTavrin3DObject* object);

  // The file writer's objects of the running export; null outside Write.
  std::unique_ptr<Platform::Fbx::Manager> manager_;
  Platform::Fbx::Scene* scene_ = nullptr;

  // The exported scene nodes and the FBX node made for each.
  std::vector<CTavrinSceneNode*> sceneNodes_;
  std::vector<Platform::Fbx::Node*> fbxNodes_;
  int nodeCount_ = 0;

  // The exported materials, with the Phong material and the diffuse texture (null: none) made for
  // each, at the same positions.
  std::vector<CTavrinMaterial*> materials_;
  std::vector<Platform::Fbx::PhongMaterial*> phongMaterials_;
  std::vector<Platform::Fbx::Texture*> textures_;
  int materialCount_ = 0;
  // Each exported material's position in the lists above.
  std::unordered_map<const CTavrinMaterial*, int> materialPositions_;

  NameTable materialNameTable_;
  NameTable meshNameTable_;
  NameTable markerNameTable_;
  NameTable cameraNameTable_;
  NameTable lightNameTable_;

  std::string lastError_;
};

}  // namespace Tavrin
