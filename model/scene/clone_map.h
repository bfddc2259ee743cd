#pragma once
// CopyFor: the lookup that the process-wide clone maps of subtree copies share.

#include <map>

#include "model/core/document.h"
#include "model/core/id.h"
#include "model/core/resolve.h"

namespace Tavrin {

// Source entity to the copy that stands in for it, for the whole process. Keyed by handle and holding
// handles, so that an address reused after a document is cleared never answers a destroyed entity.
using CTavrinCloneMap = std::map<CTavrinID, CTavrinID>;

// The copy of `source` recorded in `map` while it still exists as a T and lives in `document`;
// otherwise the one `make()` answers, recorded in its place. Null when `make()` answers null (nothing
// is recorded then). A copy made for one document is therefore never handed to another, and one
// that was destroyed with its document is made again.
template <class T, class Make>
T* CopyFor(CTavrinCloneMap& map, const CTavrinEntity* source, const CTavrinDocument* document, Make make) {
  const CTavrinID key = source->GetID();
  auto found = map.find(key);
  if (found != map.end()) {
    T* recorded = ResolveAs<T>(found->second);
    if (recorded && document && recorded->GetID().GetDocumentUuid() == document->GetUuid()) return recorded;
  }
  T* copy = make();
  if (copy) map[key] = copy->GetID();
  return copy;
}

}  // namespace Tavrin
