#pragma once
// Importing model descriptions through the built reader component, in a scratch folder that is the
// current folder for the length of a test (the import writes error_log.txt there).

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "exchange/sketchup/sketchup_reader.h"
#include "model/core/document.h"
#include "tests/support/fresh_process.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin {
class CTavrin3DObject;
class CTavrinMaterial;
class CTavrinTransformNode;
}  // namespace Tavrin

namespace Tavrin::Testing {

class SketchUpImportTest : public ::testing::Test {
 protected:
  SketchUpImportTest();
  ~SketchUpImportTest() override;

  // The scratch folder, ending with '/'.
  const std::string& Folder() const { return folder_; }
  // Writes `content` to `name` below the scratch folder (making its folders); answers the full path.
  std::string Write(const std::string& name, std::string_view content) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;
  // The texture folder the imports below use: <scratch>/textures/, made by the reader.
  std::string TextureFolder() const { return folder_ + "textures/"; }

  // Writes the description as model.skp and reads it with the texture folder set. A document that
  // comes back is checked for consistency.
  CTavrinDocument* Import(std::string_view description);
  // Reads `path` with a reader given the texture folder (or none, when `textureFolder` is null).
  CTavrinDocument* ImportFile(const std::string& path, const char* textureFolder);
  std::string ErrorLog() const { return Read("error_log.txt"); }

  // A small PNG image (one pixel) written to `name`.
  void WriteImage(const std::string& name) const;

 private:
  TemporaryFolder temporary_{"tavrin-import"};
  std::string folder_;
  std::string previousFolder_;
};

// The scene's entities of one kind, from position 1.
std::vector<CTavrin3DObject*> ObjectsOf(const CTavrinDocument* document);
std::vector<CTavrinTransformNode*> NodesOf(const CTavrinDocument* document);
std::vector<CTavrinMaterial*> MaterialsOf(const CTavrinDocument* document);
// The entity's name as UTF-8.
std::string NameOf(CTavrinEntity* entity);
// The diffuse texture name of a material's general material ("" when none).
std::string TextureOf(const CTavrinMaterial* material);

}  // namespace Tavrin::Testing
