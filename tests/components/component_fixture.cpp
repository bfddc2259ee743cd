/*
 * Helpers for tests of the reader component. ComponentApplication loads the component's library
 * once per process and keeps its application object. OpenDescriptionFile, OpenDescription and
 * MustOpen write or take a file and open it through that object, giving back the status, the
 * document and the failure text. The remaining functions walk an opened document by ItemKind and
 * index and turn the results into plain values, while ScratchFolder writes and reads the test
 * files.
 */
#include "tests/components/component_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "platform/com/component_loader.h"

namespace Tavrin::Testing {

using namespace Tavrin::Platform::Com;

// The static is set up once, on the first call. If the lambda throws, C++ leaves it uninitialised
// and the next call tries again. The returned pointer is owned by the static and stays valid until
// the program ends.
SketchUpDocumentCore* ComponentApplication() {
  static ComPtr<SketchUpDocumentCore> application = [] {
    std::string problem;
    void* library = LoadSketchUpReaderLibrary(&problem);
    if (library == nullptr) throw std::runtime_error("the component does not load: " + problem);
    const GetSketchUpSkpApplicationFunction entry = FindSketchUpSkpApplication(library);
    if (entry == nullptr) throw std::runtime_error("the component has no entry point");
    ComPtr<SketchUpDocumentCore> made;
    entry(made.Receive());
    if (!made) throw std::runtime_error("the component made no application object");
    return made;
  }();
  return application.Get();
}

std::string ScratchFolder::Write(const std::string& name, std::string_view content) const {
  const std::filesystem::path full = path_ + name;
  std::filesystem::create_directories(full.parent_path());
  // Binary and trunc: the bytes land unchanged and replace any earlier file of that name.
  std::ofstream out(full, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
  if (!out) throw std::runtime_error("cannot write " + full.string());
  return full.string();
}

// A missing file gives an empty string rather than an error; Exists tells the two cases apart.
std::string ScratchFolder::Read(const std::string& name) const {
  std::ifstream in(path_ + name, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

bool ScratchFolder::Exists(const std::string& name) const { return std::filesystem::exists(path_ + name); }

OpenResult OpenDescriptionFile(const std::string& path) {
  OpenResult result;
  ComPtr<SketchUpApplication> application = QueryRaw<SketchUpApplication>(ComponentApplication());
  EXPECT_TRUE(application);
  // Without the interface, the default OpenResult is returned after a non-fatal failure.
  if (!application) return result;
  const std::u16string wide(path.begin(), path.end());  // the test paths are ASCII
  BstrHolder name(SysAllocString(wide.c_str()));
  result.status = application->OpenDocument(name.Get(), result.document.Receive());
  if (Failed(result.status)) {
    EXPECT_FALSE(result.document) << "a failed open hands out no document";
    result.error = DescribeFailure(application.Get());
    // A message that starts with the path and ": " loses that prefix, so "<path>: bad header"
    // becomes "bad header" and tests need not know the scratch path.
    if (result.error.rfind(path + ": ", 0) == 0) result.error.erase(0, path.size() + 2);
  }
  return result;
}

OpenResult OpenDescription(const ScratchFolder& folder, std::string_view description) {
  // Always named model.skp, so each call in one folder overwrites the previous description.
  return OpenDescriptionFile(folder.Write("model.skp", description));
}

// Failures are recorded with EXPECT, not ASSERT, so on a failure the test goes on and the returned
// pointer may be empty.
ComPtr<SketchUpDocument> MustOpen(const ScratchFolder& folder, std::string_view description) {
  OpenResult opened = OpenDescription(folder, description);
  EXPECT_EQ(opened.status, S_OK) << opened.error;
  return std::move(opened.document);
}

ComPtr<SketchUpEntities> EntitiesOf(IUnknown* object) {
  ComPtr<SketchUpEntities> entities = QueryRaw<SketchUpEntities>(object);
  EXPECT_TRUE(entities) << "no SketchUpEntities";
  return entities;
}

namespace {
// A new collection is fetched on each call; a kind not handled by the switch leaves it empty.
ComPtr<SketchUpCollection> CollectionOf(SketchUpEntities* entities, ItemKind kind) {
  ComPtr<SketchUpCollection> collection;
  switch (kind) {
    case ItemKind::kFaces: TAVRIN_COM_RAISING(entities, SketchUpEntities, GetFaces, collection.Receive()); break;
    case ItemKind::kGroups: TAVRIN_COM_RAISING(entities, SketchUpEntities, GetGroups, collection.Receive()); break;
    case ItemKind::kInstances:
      TAVRIN_COM_RAISING(entities, SketchUpEntities, GetComponentInstances, collection.Receive());
      break;
  }
  return collection;
}
}  // namespace

std::int32_t CountOf(SketchUpEntities* entities, ItemKind kind) {
  std::int32_t count = -1;
  TAVRIN_COM_RAISING(CollectionOf(entities, kind).Get(), SketchUpCollection, GetCount, &count);
  return count;
}

template <class Interface>
ComPtr<Interface> ItemOf(SketchUpEntities* entities, ItemKind kind, std::int32_t index) {
  IUnknown* item = nullptr;
  TAVRIN_COM_RAISING(CollectionOf(entities, kind).Get(), SketchUpCollection, GetItem, index, &item);
  // Cast without QueryInterface, so this relies on each kind's collection holding items of the
  // matching interface.
  return ComPtr<Interface>(static_cast<Interface*>(item));
}

ComPtr<SketchUpFace> FaceOf(SketchUpEntities* entities, std::int32_t index) {
  return ItemOf<SketchUpFace>(entities, ItemKind::kFaces, index);
}
ComPtr<SketchUpGroup> GroupOf(SketchUpEntities* entities, std::int32_t index) {
  return ItemOf<SketchUpGroup>(entities, ItemKind::kGroups, index);
}
ComPtr<SketchUpComponentInstance> InstanceOf(SketchUpEntities* entities, std::int32_t index) {
  return ItemOf<SketchUpComponentInstance>(entities, ItemKind::kInstances, index);
}

// A null BSTR gives an empty string. The length comes from SysStringLen, so embedded zeros are
// kept.
std::u16string TextOf(BSTR text) { return std::u16string(text != nullptr ? text : u"", SysStringLen(text)); }

std::u16string MaterialName(SketchUpMaterial* material) {
  BstrHolder name;
  TAVRIN_COM_RAISING(material, SketchUpMaterial, GetName, name.Receive());
  return TextOf(name.Get());
}

Xyz ValuesOf(SketchUpPoint* point) {
  Xyz v{};
  TAVRIN_COM_RAISING(point, SketchUpPoint, GetX, &v.x);
  TAVRIN_COM_RAISING(point, SketchUpPoint, GetY, &v.y);
  TAVRIN_COM_RAISING(point, SketchUpPoint, GetZ, &v.z);
  return v;
}

Xyz ValuesOf(SketchUpVector* vector) {
  Xyz v{};
  TAVRIN_COM_RAISING(vector, SketchUpVector, GetX, &v.x);
  TAVRIN_COM_RAISING(vector, SketchUpVector, GetY, &v.y);
  TAVRIN_COM_RAISING(vector, SketchUpVector, GetZ, &v.z);
  return v;
}

std::string_view OnePixelPng() {
  static const unsigned char kPng[] = {
      0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
      0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
      0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xdf, 0xc0, 0x00, 0x00, 0x04, 0x01, 0x01, 0x80, 0xc5,
      0x2a, 0x18, 0x5d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
  // A view over the whole static array, so zero bytes inside it still count, and the view stays
  // valid for the whole program.
  return {reinterpret_cast<const char*>(kPng), sizeof kPng};
}

}  // namespace Tavrin::Testing
