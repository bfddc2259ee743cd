/*
 * Gives each test a scratch folder that is the current directory while the test runs, with helpers
 * that write and read files there and run the SketchUp reader on them. The constructor resolves
 * the folder's canonical path and enters it, remembering the previous directory, and the
 * destructor returns there. Read and Exists take names relative to the scratch folder unless a
 * name starts with '/'. Free functions list a document's entities of one type and give names and
 * diffuse textures as UTF-8.
 */
#include "tests/exchange/sketchup/import_fixture.h"

#include <unistd.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "model/materials/basic_general_material.h"
#include "model/materials/material.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform_node.h"
#include "tests/support/document_checks.h"

namespace Tavrin::Testing {

SketchUpImportTest::SketchUpImportTest() {
  // The trailing '/' lets names be appended directly, as Write, Read and TextureFolder do.
  folder_ = std::filesystem::canonical(temporary_.Path()).string() + "/";
  char current[PATH_MAX];
  if (::getcwd(current, sizeof current) == nullptr) throw std::runtime_error("no current folder");
  // The previous folder is saved before chdir so that the destructor has somewhere to return.
  previousFolder_ = current;
  if (::chdir(folder_.c_str()) != 0) throw std::runtime_error("cannot enter " + folder_);
}

SketchUpImportTest::~SketchUpImportTest() {
  // A destructor must not throw, so a failed return is reported as a non-fatal test failure
  // instead.
  if (::chdir(previousFolder_.c_str()) != 0) ADD_FAILURE() << "cannot return to " << previousFolder_;
}

std::string SketchUpImportTest::Write(const std::string& name, std::string_view content) const {
  const std::filesystem::path full = folder_ + name;
  // Making the parent folders lets nested names such as "textures/a.png" be written; trunc
  // replaces an earlier file of the same name.
  std::filesystem::create_directories(full.parent_path());
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  // The stream state is checked after the write, so a failed open and a failed write both throw.
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

std::string SketchUpImportTest::Read(const std::string& name) const {
  // A missing file leaves `in` unopened, and the copy below then yields an empty string.
  std::ifstream in(name.starts_with('/') ? name : folder_ + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool SketchUpImportTest::Exists(const std::string& name) const {
  return std::filesystem::exists(name.starts_with('/') ? name : folder_ + name);
}

CTavrinDocument* SketchUpImportTest::Import(std::string_view description) {
  // The texture folder's c_str comes from a temporary that lives until the end of this full
  // expression, which covers the whole call.
  return ImportFile(Write("model.skp", description), TextureFolder().c_str());
}

CTavrinDocument* SketchUpImportTest::ImportFile(const std::string& path, const char* textureFolder) {
  CTavrinSketchUpReader reader;
  // With null, SetTemporaryFolder is not called at all.
  if (textureFolder != nullptr) reader.SetTemporaryFolder(CTavrinString(textureFolder));
  CTavrinDocument* document = reader.Read(CTavrinString(path.c_str()));
  if (document != nullptr) {
    // EXPECT rather than ASSERT, so the document still comes back for the caller's own checks.
    EXPECT_TRUE(DocumentIsConsistent(document));
  }
  return document;
}

void SketchUpImportTest::WriteImage(const std::string& name) const {
  static constexpr unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x08, 0xd7, 0x63, 0xf8, 0xcf, 0xc0, 0x00, 0x00, 0x03, 0x01, 0x01, 0x00, 0x18,
      0xdd, 0x8d, 0xb0, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  Write(name, std::string_view(reinterpret_cast<const char*>(kPng), sizeof kPng));
}

namespace {

template <class Entity>
std::vector<Entity*> EntitiesOf(const CTavrinDocument* document, int type) {
  std::vector<Entity*> entities;
  // Counting starts at 1, so position 0 of each type is never listed; a count of 0 or 1 gives an
  // empty list.
  for (unsigned i = 1; i < document->GetEntityCount(type); ++i) {
    entities.push_back(static_cast<Entity*>(document->GetEntityOfType(type, i)));
  }
  return entities;
}

}  // namespace

std::vector<CTavrin3DObject*> ObjectsOf(const CTavrinDocument* document) {
  return EntitiesOf<CTavrin3DObject>(document, EntityType::k3DObject);
}

std::vector<CTavrinTransformNode*> NodesOf(const CTavrinDocument* document) {
  return EntitiesOf<CTavrinTransformNode>(document, EntityType::kTransformNode);
}

std::vector<CTavrinMaterial*> MaterialsOf(const CTavrinDocument* document) {
  return EntitiesOf<CTavrinMaterial>(document, EntityType::kMaterial);
}

// A null entity prints "(none)", so failure messages stay readable.
std::string NameOf(CTavrinEntity* entity) { return entity == nullptr ? "(none)" : entity->GetName()->ToUtf8(); }

std::string TextureOf(const CTavrinMaterial* material) {
  const auto* general = dynamic_cast<const CTavrinBasicGeneralMaterial*>(material->GetBasicMaterial());
  return general == nullptr ? std::string() : general->GetDiffuseTexture().GetFileName().ToUtf8();
}

}  // namespace Tavrin::Testing
