#pragma once
// Reading a model description: the JSON text of a .skp file, validated as a whole, into a Model.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "components/sketchup_reader/hooks.h"
#include "components/sketchup_reader/model.h"

namespace Tavrin::SketchUpReader {

// Nesting of groups and instances beyond which a description is refused. Its size once every
// instance is expanded is bounded by the memory its conversion would need (memory_room.h).
inline constexpr int kMaxNestingDepth = 64;

struct Description {
  std::unique_ptr<Model> model;  // null when the description is refused
  TestHooks hooks;
  std::string error;  // why it was refused: "<where>: <what>"
};

// Reads and validates the description in `text`; relative image paths are taken below `folder`
// (empty: the current folder; otherwise ending in '/'). A model whose conversion would need more
// memory than `memoryRoom` bytes, by default what this process may still take (MemoryRoom()), is
// refused.
Description ReadDescription(std::string_view text, const std::string& folder);
Description ReadDescription(std::string_view text, const std::string& folder, std::uint64_t memoryRoom);

// Reads the file at `path` (UTF-8) and then as above; the error starts with the path.
Description ReadDescriptionFile(const std::string& path);

}  // namespace Tavrin::SketchUpReader
