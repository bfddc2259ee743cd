#pragma once
// CTavrinDocumentRegistry: the process-wide directory of documents and the archive revisions.

namespace Tavrin {

// One registry serves the process: made on first use and never destroyed.
//
// Behavior and limitations:
// - The write revision is the format revision that Save writes; the read revision is that of the
//   archive being read, which every Load compares with the revision in which each optional field
//   appeared. The read revision is 0 until an archive reader sets it.
// - Not guarded for concurrent use.
class CTavrinDocumentRegistry {
 public:
  static constexpr int kWriteRevision = 10041;

  static CTavrinDocumentRegistry* GetRegistry();

  int GetWriteRevision() const { return writeRevision_; }
  int GetReadRevision() const { return readRevision_; }
  // For a reader of an archive (and for tests): the revision of the archive about to be loaded.
  void SetReadRevision(int revision) { readRevision_ = revision; }

  CTavrinDocumentRegistry(const CTavrinDocumentRegistry&) = delete;
  CTavrinDocumentRegistry& operator=(const CTavrinDocumentRegistry&) = delete;

 private:
  CTavrinDocumentRegistry() = default;

  int writeRevision_ = kWriteRevision;
  int readRevision_ = 0;
};

}  // namespace Tavrin
