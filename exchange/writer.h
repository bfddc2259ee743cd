#pragma once
// CTavrinWriter: the base of every writer that turns a document into a file.

#include <map>

#include "model/core/forward.h"
#include "model/core/string.h"

namespace Tavrin {

// Behavior and limitations:
// - The writer borrows the document: it never frees it or changes who owns it.
// - The two name maps serve the material naming of one write; a writer that names materials clears
//   both before it starts.
class CTavrinWriter {
 public:
  CTavrinWriter() = default;
  CTavrinWriter(const CTavrinWriter&) = delete;
  CTavrinWriter& operator=(const CTavrinWriter&) = delete;
  virtual ~CTavrinWriter() = default;

  // Writes `document` to `path`. `root`, when not null, is a transform whose matrix is applied to the
  // whole scene (null: the identity). `reserved` is 0 and read by no writer. Answers success.
  virtual bool Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int reserved) = 0;

 protected:
  // The name under which each material of the current write is written.
  std::map<CTavrinMaterial*, CTavrinString> materialNames_;
  // How often each written material name has been handed out in the current write (compared code
  // unit by code unit, case-sensitively).
  std::map<CTavrinString, int> nameUseCounts_;
};

}  // namespace Tavrin
