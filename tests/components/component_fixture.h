#pragma once
// Drives the built SketchUp reader component through its interfaces: the application object,
// descriptions written into a scratch folder, and short forms of the calls the tests make.

#include <string>
#include <string_view>

#include "platform/com/com.h"
#include "platform/com/component_call.h"
#include "tests/support/temporary_folder.h"

namespace Tavrin::Testing {

// The application object of the built component, loaded through the loader once per process.
Platform::Com::SketchUpDocumentCore* ComponentApplication();

// A scratch folder removed with everything in it when the object goes, with the file access the
// component tests need.
class ScratchFolder {
 public:
  const std::string& Path() const { return path_; }  // ends with '/'
  // Writes `content` to `name` below the folder (creating its folders) and answers the full path.
  std::string Write(const std::string& name, std::string_view content) const;
  std::string Read(const std::string& name) const;  // "" when missing
  bool Exists(const std::string& name) const;

 private:
  TemporaryFolder folder_{"tavrin-component"};
  std::string path_ = folder_.Path().string() + "/";
};

struct OpenResult {
  Platform::Com::HRESULT status = Platform::Com::E_FAIL;
  std::string error;  // the component's description of the failure, without the file path
  Platform::Com::ComPtr<Platform::Com::SketchUpDocument> document;
};

// Opens the description file at `path`.
OpenResult OpenDescriptionFile(const std::string& path);
// Writes `description` to model.skp in `folder` and opens it.
OpenResult OpenDescription(const ScratchFolder& folder, std::string_view description);
// As above for a description that must open; the test fails otherwise.
Platform::Com::ComPtr<Platform::Com::SketchUpDocument> MustOpen(const ScratchFolder& folder, std::string_view description);

// The top-level entities of a document, or the entities that `object` answers.
Platform::Com::ComPtr<Platform::Com::SketchUpEntities> EntitiesOf(Platform::Com::IUnknown* object);

enum class ItemKind { kFaces, kGroups, kInstances };
std::int32_t CountOf(Platform::Com::SketchUpEntities* entities, ItemKind kind);
// Item `index` of a collection, as the collection's typed interface.
template <class Interface>
Platform::Com::ComPtr<Interface> ItemOf(Platform::Com::SketchUpEntities* entities, ItemKind kind, std::int32_t index);

Platform::Com::ComPtr<Platform::Com::SketchUpFace> FaceOf(Platform::Com::SketchUpEntities* entities, std::int32_t index);
Platform::Com::ComPtr<Platform::Com::SketchUpGroup> GroupOf(Platform::Com::SketchUpEntities* entities, std::int32_t index);
Platform::Com::ComPtr<Platform::Com::SketchUpComponentInstance> InstanceOf(Platform::Com::SketchUpEntities* entities, std::int32_t index);

std::u16string TextOf(Platform::Com::BSTR text);
std::u16string MaterialName(Platform::Com::SketchUpMaterial* material);
// X, Y and Z of a point or vector.
struct Xyz {
  double x, y, z;
  friend bool operator==(const Xyz&, const Xyz&) = default;
};
Xyz ValuesOf(Platform::Com::SketchUpPoint* point);
Xyz ValuesOf(Platform::Com::SketchUpVector* vector);

// A small valid PNG image (one pixel).
std::string_view OnePixelPng();

}  // namespace Tavrin::Testing
