// Feeds arbitrary bytes to the OBJ reader as an OBJ text and the MTL library it names: the input up
// to the first line "=====" is the OBJ text, the rest the library, answered for whatever name an
// "mtllib" line gives. The read goes from memory into one document, cleared and given its prototypes
// again before every input, so that neither the file system nor the document registry is touched
// per input and memory stays flat. Every document read is checked for dangling table positions.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/obj/obj_reader.h"
#include "model/core/document.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"
#include "model/scene/object_3d.h"

// Every input rebuilds a document's twenty prototypes and everything it reads; with the default
// quarantine of 256 MB each allocation lands on fresh pages, which costs more than the read. 16 MB
// still holds many inputs' worth of freed memory, so a use after free within an input is caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tavrin;
  static CTavrinDocument* const document = CTavrinDocument::CreateDocument(true);

  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t split = input.find("\n=====\n");
  const std::string_view library = split == std::string_view::npos ? std::string_view() : input.substr(split + 7);
  const CTavrinObjReader::LibraryLookup libraries = [library](std::string_view, std::string_view& text) {
    text = library;
    return true;
  };

  document->ClearDocument();
  document->RegisterPrototypes();
  CTavrinObjReader::ReadText(input.substr(0, split), libraries, document);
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
  return 0;
}
