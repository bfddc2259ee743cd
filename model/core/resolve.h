#pragma once
// ResolveAs: resolving a handle to the class the holder expects.

#include <type_traits>
#include <typeinfo>

#include "model/core/entity.h"
#include "model/core/id.h"

namespace Tavrin {

// The entity that `handle` names, as class T; null when the handle is unset, its entity is gone or
// it names an entity of another class.
template <class T>
T* ResolveAs(const CTavrinID& handle) {
  static_assert(std::is_base_of_v<CTavrinEntity, T>, "handles name entities");
  CTavrinEntity* entity = handle.GetEntity();
  if (!entity) return nullptr;
  if constexpr (std::is_same_v<std::remove_cv_t<T>, CTavrinSceneNode>) {
    return entity->AsSceneNode();
  } else {
    // Most handles name an entity of exactly the class asked for: the same type_info object answers
    // that at once. Any other answer (a subclass, another class, a type_info of another library) is
    // left to dynamic_cast.
    if (&typeid(*entity) == &typeid(T)) return static_cast<T*>(entity);
    return dynamic_cast<T*>(entity);
  }
}

}  // namespace Tavrin
