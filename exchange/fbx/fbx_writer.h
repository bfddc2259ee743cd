#pragma once
// CTavrinFBXWriter: the writer that turns a document into an FBX file.

#include <memory>
#include <string>

#include "exchange/writer.h"

namespace Tavrin {

class CTavrinFBXWriterHandler;

// Hands every write to its handler, which holds the state of one export.
//
// Behavior and limitations:
// - The format follows the path's extension: FBX binary 7.4 for ".fbx", for any other extension and
//   for none; 3DS for ".3ds" and ".dxf"; OBJ for ".obj"; Collada for ".dae".
// - Write answers false for a null document, a file that cannot be opened or written (a folder that
//   does not exist, a full disk) and a format that is not written; GetLastError then says why.
class CTavrinFBXWriter : public CTavrinWriter {
 public:
  CTavrinFBXWriter();
  ~CTavrinFBXWriter() override;

  // Writes `document` to `path`. `root`, when not null, is applied to the scene's root nodes;
  // `reserved` is not read.
  bool Write(CTavrinDocument* document, CTavrinString path, CTavrinTransform* root, int reserved) override;

  // Why the last Write answered false (UTF-8); empty after a successful one.
  const std::string& GetLastError() const;

 private:
  std::unique_ptr<CTavrinFBXWriterHandler> handler_;
};

}  // namespace Tavrin
