#include "platform/fbx/manager.h"

#include "platform/fbx/node.h"
#include "platform/fbx/scene.h"

namespace Tavrin::Platform::Fbx {

// Ids start high so that they never meet 0, the file's id of the root node.
Manager::Manager() : nextId_(1'000'000) {}

Manager::~Manager() = default;

Scene* Manager::CreateScene(std::string_view name) {
  Node* root = Create<Node>("RootNode");
  Scene* scene = new Scene(name, nextId_++, root);
  objects_.emplace_back(scene);
  return scene;
}

}  // namespace Tavrin::Platform::Fbx
