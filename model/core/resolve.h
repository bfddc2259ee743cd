#pragma once
// ResolveAs: resolving a handle to the class the holder expects.

#include <type_traits>

#include "model/core/entity.h"
#include "model/core/id.h"

namespace Tavrin {

// The entity that `handle` names, as class T; null when the handle is unset, its entity is gone or
// it names an entity of another class.
template <class T>
T* ResolveAs(const CTavrinID& handle) {
  static_assert(std::is_base_of_v<CTavrinEntity, T>, "handles name entities");
  return dynamic_cast<T*>(handle.GetEntity());
}

}  // namespace Tavrin
