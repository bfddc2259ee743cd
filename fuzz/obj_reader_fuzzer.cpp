// Feeds arbitrary bytes to the OBJ reader as an OBJ file and the MTL library beside it: the input up
// to the first line "=====" is the OBJ file, the rest "lib.mtl". Every document read is checked for
// dangling table positions and then cleared, so that memory stays flat.

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "exchange/obj/obj_reader.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

namespace {

const std::filesystem::path& Folder() {
  static const std::filesystem::path folder = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "obj-reader-fuzz-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) abort();
    std::atexit([] { std::filesystem::remove_all(Folder()); });
    return std::filesystem::path(pattern);
  }();
  return folder;
}

void WriteFile(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n=====\n");
  WriteFile(Folder() / "model.obj", input.substr(0, split));
  WriteFile(Folder() / "lib.mtl", split == std::string_view::npos ? std::string_view() : input.substr(split + 7));

  using namespace Tavrin;
  CTavrinDocument* document = CTavrinObjReader().Read(CTavrinString((Folder() / "model.obj").string().c_str()));
  if (!document) __builtin_trap();
  // Every corner of every triangle names a vertex of its geometry's tables.
  for (unsigned i = 1; i < document->GetEntityCount(EntityType::k3DObject); ++i) {
    const CTavrinGeometry* geometry = document->Get3DObject(i)->GetGeometry();
    const unsigned vertices = geometry->GetVerticesTable()->GetSize();
    const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
    for (unsigned p = 0; p < polygons->GetSize(); ++p) {
      for (int index : polygons->GetPolygon(p)->indices) {
        if (index < 0 || static_cast<unsigned>(index) >= vertices) __builtin_trap();
      }
    }
  }
  document->ClearDocument();
  return 0;
}
