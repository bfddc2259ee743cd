#pragma once
// The texture writer: numbers the textures loaded from faces, groups and instances and writes their
// images into a folder under the names the import looks for.

#include "components/sketchup_reader/com_object.h"

namespace Tavrin::SketchUpReader {

// A new texture writer (answering SketchUpTextureWriterEx and SketchUpTextureWriterArg) as its
// canonical IUnknown, one reference; null when out of memory.
IUnknown* MakeTextureWriter();

}  // namespace Tavrin::SketchUpReader
