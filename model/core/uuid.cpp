/*
 * Converts UUIDs to and from their platform text form and stores them as that text, remapping
 * loaded ones through the document registry.
 */
#include "model/core/uuid.h"

#include "model/core/archive_base.h"
#include "model/core/document_registry.h"

namespace Tavrin {

CTavrinUuid CTavrinUuid::FromString(const CTavrinString& text) {
  return CTavrinUuid(Platform::UuidFromString(text.Wide()));
}

CTavrinString CTavrinUuid::ToString() const { return CTavrinString(Platform::UuidToString(uuid_).c_str()); }

bool CTavrinUuid::Save(CTavrinArchiveBase& archive) const { return archive.WriteString(ToString()); }

bool CTavrinUuid::Load(CTavrinArchiveBase& archive) {
  CTavrinString text;
  if (!archive.ReadString(text)) return false;
  *this = FromString(text);
  // The nil UUID is not remapped, so a loaded "none" stays none.
  if (IsSet()) *this = CTavrinDocumentRegistry::GetRegistry()->RemapFileId(*this);
  return true;
}

}  // namespace Tavrin
