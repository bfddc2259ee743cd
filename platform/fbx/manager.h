#pragma once
// The owner of every object of one export.

#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/fbx/object.h"

namespace Tavrin::Platform::Fbx {

class Scene;

// Creates the scene objects (Scene, Node, Mesh, Marker, Camera, Light, PhongMaterial, Texture)
// and owns them: destroying the manager destroys them all. Creation never fails.
class Manager {
 public:
  Manager();
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // Makes an object of class T (any class above but Scene) with a UTF-8 name.
  template <typename T>
  T* Create(std::string_view name) {
    // Owned before the list grows: a list that cannot grow lets the object go with it.
    std::unique_ptr<T> owned(new T(name, nextId_++));
    T* object = owned.get();
    objects_.push_back(std::move(owned));
    return object;
  }

  // Makes a scene with its root node.
  Scene* CreateScene(std::string_view name);

 private:
  std::vector<std::unique_ptr<Object>> objects_;
  std::int64_t nextId_;
};

}  // namespace Tavrin::Platform::Fbx
