#include "app/process_lifetime.h"

#include <vector>

namespace Tavrin {

void KeepForProcessLifetime(const void* object) {
  // Never destroyed, so the objects stay reachable after static destruction too.
  static auto* const kept = new std::vector<const void*>;
  kept->push_back(object);
}

}  // namespace Tavrin
