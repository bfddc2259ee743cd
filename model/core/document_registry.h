#pragma once
// CTavrinDocumentRegistry: the process-wide directory of documents and the archive revisions.

#include <map>

#include "model/core/forward.h"
#include "model/core/uuid.h"

namespace Tavrin {

// One registry serves the process: made on first use, together with the default document, and never
// destroyed; documents stay registered until the process ends.
//
// Behavior and limitations:
// - The current document receives entities entered without a document. GetCurrentDocument makes a
//   document (with prototypes) when none is current; right after the registry is made none is.
// - The default document holds one prototype per entity class and serves as the shared library of
//   defaults. Asking for it never changes the current document.
// - Every set UUID read from an archive is replaced by a fresh one, the same for every occurrence,
//   for the rest of the process.
// - The write revision is the format revision that Save writes; the read revision is that of the
//   archive being read, which every Load compares with the revision in which each optional field
//   appeared. The read revision is 0 until an archive reader sets it.
// - Not guarded for concurrent use.
class CTavrinDocumentRegistry {
 public:
  static constexpr int kWriteRevision = 10041;

  // The registry, made (with its default document) on the first call.
  static CTavrinDocumentRegistry* GetRegistry();

  // Enters a document under its UUID unless that UUID is registered already, and makes the UUID
  // current. Null makes the default document current.
  void RegisterDocument(CTavrinDocument* document);
  CTavrinDocument* GetCurrentDocument();
  CTavrinDocument* GetDefaultDocument();
  // Null for the nil UUID and for a UUID that is not registered.
  CTavrinDocument* FindDocument(const CTavrinUuid& uuid) const;
  // The fresh UUID that replaces `uuid` read from an archive; made on its first occurrence.
  CTavrinUuid RemapFileId(CTavrinUuid uuid);

  int GetWriteRevision() const { return writeRevision_; }
  int GetReadRevision() const { return readRevision_; }
  // For a reader of an archive (and for tests): the revision of the archive about to be loaded.
  void SetReadRevision(int revision) { readRevision_ = revision; }

  CTavrinDocumentRegistry(const CTavrinDocumentRegistry&) = delete;
  CTavrinDocumentRegistry& operator=(const CTavrinDocumentRegistry&) = delete;

 private:
  CTavrinDocumentRegistry() = default;

  CTavrinUuid current_;
  CTavrinUuid default_;
  std::map<CTavrinUuid, CTavrinDocument*> documents_;
  std::map<CTavrinUuid, CTavrinUuid> fileUuids_;
  int writeRevision_ = kWriteRevision;
  int readRevision_ = 0;
};

}  // namespace Tavrin
