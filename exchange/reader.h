#pragma once
// CTavrinReader: the base of every reader that turns a file into a new document.

#include "model/core/forward.h"
#include "model/core/string.h"

namespace Tavrin {

// Readers are made and destroyed as their concrete type (the caller keeps one for a single call);
// the destructor is protected so that no one deletes a reader through this base.
class CTavrinReader {
 public:
  CTavrinReader() = default;
  CTavrinReader(const CTavrinReader&) = delete;
  CTavrinReader& operator=(const CTavrinReader&) = delete;

  // Reads the file at `path` into a newly created document and answers it; null when the reader
  // cannot produce a document. The document is registered and lives until the process ends.
  virtual CTavrinDocument* Read(CTavrinString path) = 0;

 protected:
  ~CTavrinReader() = default;
};

}  // namespace Tavrin
