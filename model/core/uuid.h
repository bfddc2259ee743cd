#pragma once
// CTavrinUuid: the UUID holder of documents, handles and the registry.

#include "model/core/forward.h"
#include "model/core/string.h"
#include "platform/uuid.h"

namespace Tavrin {

// A UUID value; the nil UUID means that none is set. Ordered as the platform layer orders UUIDs
// (which is the order of their lower-case text).
class CTavrinUuid {
 public:
  CTavrinUuid() = default;
  explicit CTavrinUuid(const Platform::Uuid& uuid) : uuid_(uuid) {}

  // A new random UUID.
  static CTavrinUuid Create() { return CTavrinUuid(Platform::CreateUuid()); }
  // Parses the text form (see Platform::UuidFromString); text that does not parse gives nil.
  static CTavrinUuid FromString(const CTavrinString& text);

  bool IsSet() const { return !Platform::IsNil(uuid_); }
  // The 36-character lower-case 8-4-4-4-12 text; the nil UUID gives all zeros.
  CTavrinString ToString() const;
  const Platform::Uuid& Get() const { return uuid_; }

  // The text form as a String.
  bool Save(CTavrinArchiveBase& archive) const;
  // Reads the text form. A UUID that is set is replaced by the registry's fresh UUID for it, so that
  // loaded documents never collide with the ones in memory. False only when the read fails.
  bool Load(CTavrinArchiveBase& archive);

  friend bool operator==(const CTavrinUuid& a, const CTavrinUuid& b) { return a.uuid_ == b.uuid_; }
  friend bool operator<(const CTavrinUuid& a, const CTavrinUuid& b) {
    return Platform::CompareUuids(a.uuid_, b.uuid_) < 0;
  }

 private:
  Platform::Uuid uuid_;
};

}  // namespace Tavrin
