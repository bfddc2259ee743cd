#pragma once
// The texture writer: numbers the textures loaded from faces, groups and instances and writes their
// images into a folder under the names the import looks for.

#include "components/sketchup_reader/com_object.h"

namespace Tavrin::SketchUpReader {

// A new texture writer (answering SketchUpTextureWriterEx and SketchUpTextureWriterArg) as its
// canonical IUnknown, one reference; null when out of memory.
//
// WriteAllTextures opens the folder it is given once, as the path names it then (a caller that holds
// the folder open passes /proc/self/fd/<n>/, which no rename elsewhere can redirect), and writes every
// image through that descriptor: made afresh where nothing stands, never through a link at the
// image's name, and, in a folder that others may write, never into another user's file.
IUnknown* MakeTextureWriter();

}  // namespace Tavrin::SketchUpReader
