#pragma once
// Reading a model description: the JSON text of a .skp file, validated as a whole, into a Model.

#include <memory>
#include <string>
#include <string_view>

#include "components/sketchup_reader/hooks.h"
#include "components/sketchup_reader/model.h"

namespace Tavrin::SketchUpReader {

// Nesting of groups and instances, and the size of the model once every instance is expanded
// (faces, groups, instances, points and polygon corners), beyond which a description is refused:
// a walk of it would take unbounded time or stack.
inline constexpr int kMaxNestingDepth = 64;
inline constexpr std::int64_t kMaxExpandedSize = std::int64_t{1} << 22;

struct Description {
  std::unique_ptr<Model> model;  // null when the description is refused
  TestHooks hooks;
  std::string error;  // why it was refused: "<where>: <what>"
};

// Reads and validates the description in `text`; relative image paths are taken below `folder`
// (empty: the current folder; otherwise ending in '/').
Description ReadDescription(std::string_view text, const std::string& folder);

// Reads the file at `path` (UTF-8) and then as above; the error starts with the path.
Description ReadDescriptionFile(const std::string& path);

}  // namespace Tavrin::SketchUpReader
