// Feeds arbitrary bytes through the whole SketchUp import: the component reads them as the text of a
// .skp file, and a description it accepts is walked by the import (cameras, textures, entities,
// materials, normals) into one document, cleared and given its prototypes again before every input.
// The component is compiled in rather than loaded, and the document is opened from memory as
// CTavrinSketchUpReader::Read opens it from a file. The description's "test" section makes component
// calls fail on demand, so the import's failure paths are fuzzed too. The texture writer is never
// asked to write its images: that would copy whatever files the input names.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <utility>

#include "components/sketchup_reader/description.h"
#include "components/sketchup_reader/objects.h"
#include "exchange/sketchup/sketchup_cameras.h"
#include "exchange/sketchup/sketchup_entity_walk.h"
#include "exchange/sketchup/sketchup_materials.h"
#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/core/document.h"
#include "platform/com/component_call.h"

extern "C" Tavrin::Platform::Com::HRESULT GetSketchUpSkpApplication(Tavrin::Platform::Com::SketchUpDocumentCore** application);

namespace {

using namespace Tavrin;
using namespace Tavrin::Platform::Com;

// What ReadSkpModel does once the document is open, but for writing the texture images.
void Import(CTavrinSketchUpReaderData& data, SketchUpDocumentCore* application) {
  const ComPtr<SketchUpEntities> entities = QueryRaw<SketchUpEntities>(data.document.Get());
  ComPtr<IUnknown> writer;
  TAVRIN_COM_RAISING(application, SketchUpDocumentCore, GetTextureWriter, writer.Receive());
  data.textureWriter = QueryRaw<SketchUpTextureWriterEx>(writer.Get());
  data.textureWriterArg = QueryRaw<SketchUpTextureWriterArg>(data.textureWriter.Get());

  ReadSkpCameras(data);
  data.ClearMaterialMaps();
  Tavrin::Detail::LoadSkpEntityTextures(data, entities.Get());
  Tavrin::Detail::BuildSkpEntities(data, entities.Get());
  AssignSkpTextureFiles(data);
  data.ClearMaterialMaps();
  data.scene->FixNormalsOrientation();
}

}  // namespace

// Every input rebuilds a document's twenty prototypes and everything it reads; with the default
// quarantine of 256 MB each allocation lands on fresh pages, which costs more than the read. 16 MB
// still holds many inputs' worth of freed memory, so a use after free within an input is caught.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=16"; }

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CTavrinDocument* const scene = CTavrinDocument::CreateDocument(true);
  static SketchUpDocumentCore* const application = [] {
    SketchUpDocumentCore* made = nullptr;
    if (Failed(GetSketchUpSkpApplication(&made)) || made == nullptr) __builtin_trap();
    return made;
  }();

  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The import of what the component accepts is walked here: a small fixed room keeps each input's
  // walk within the fuzzer's time and memory, whatever the machine has.
  constexpr std::uint64_t kMemoryRoom = std::uint64_t{256} << 20;
  SketchUpReader::Description description =
      SketchUpReader::ReadDescription(text, "/nonexistent-skp-fuzz/", kMemoryRoom);
  if (!description.model) return 0;
  SketchUpReader::InstallHooks(std::move(description.hooks));

  scene->ClearDocument();
  scene->RegisterPrototypes();
  CTavrinSketchUpReaderData state;
  state.scene = scene;
  {
    auto* documentState = new SketchUpReader::DocumentState(std::move(description.model));
    const SketchUpReader::StateRef holder(documentState);
    *state.document.Receive() = SketchUpReader::MakeDocument(documentState);
  }
  if (!state.document) __builtin_trap();
  try {
    Import(state, application);
  } catch (const ComponentCallError&) {
    // A failure the description asked for, reported as the reader reports it.
  }
  SketchUpReader::InstallHooks({});
  return 0;
}
