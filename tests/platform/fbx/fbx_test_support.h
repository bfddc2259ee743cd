#pragma once
// Helpers of the FBX writer tests: a temporary folder, an independent reader of the binary
// record layout, record look-ups and Assimp's importer.

#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/fbx/manager.h"
#include "platform/fbx/mesh.h"
#include "platform/fbx/node.h"
#include "platform/fbx/record.h"
#include "platform/fbx/scene.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Platform::Fbx::Testing {

// A fresh folder removed with its contents at the end of the test.
class TempFolder : public Tavrin::Testing::TemporaryFolder {
 public:
  TempFolder() : TemporaryFolder("fbx-test") {}
  std::string File(const std::string& name) const { return (Path() / name).string(); }
};

// A node named `name` under the scene's root, holding a new mesh of the same name (or `meshName`).
struct MeshNode {
  Node* node = nullptr;
  Mesh* mesh = nullptr;
};
MeshNode AddMeshNode(Manager& manager, Scene& scene, const char* name, const char* meshName = nullptr);

std::string ReadBytes(const std::string& path);

// Parses an FBX 7.4 binary file strictly: the header, every record's end offset and property
// list length, the null records where they belong, the array headers (uncompressed, byte length
// matching the count) and the footer up to the file's last byte. Answers false with the first
// violation in `error`.
bool ReadBinaryRecords(const std::string& bytes, std::vector<Record>& records,
                       std::string& error);

// The first record of that name among `records` (or below `parent`), null when there is none.
const Record* Find(const std::vector<Record>& records, std::string_view name);
const Record* Find(const Record& parent, std::string_view name);
// The children named `name`.
std::vector<const Record*> FindAll(const Record& parent, std::string_view name);
// The Properties70 "P" record of that property name, null when there is none.
const Record* FindP(const Record& object, std::string_view propertyName);
// An int32 array property's elements.
std::vector<int> Ints(const Property& array);
std::vector<double> Doubles(const Property& array);

// Reads a file with Assimp's importer and validates the result, pivots folded into each node's
// transform. Fails the test (and answers null) when the importer refuses the file.
const aiScene* ReadWithAssimp(Assimp::Importer& importer, const std::string& path);
const aiNode* FindNode(const aiNode* root, const std::string& name);

// Collects the warnings and errors that Assimp logs while it lives. Assimp's logger is global: one
// collector at a time.
class AssimpWarnings {
 public:
  AssimpWarnings();
  ~AssimpWarnings();
  AssimpWarnings(const AssimpWarnings&) = delete;
  AssimpWarnings& operator=(const AssimpWarnings&) = delete;
  const std::vector<std::string>& Messages() const { return messages_; }

 private:
  std::vector<std::string> messages_;
};
// The node's transform relative to the scene root.
aiMatrix4x4 WorldMatrix(const aiNode* node);

}  // namespace Tavrin::Platform::Fbx::Testing
