// Feeds arbitrary bytes to the SketchUp reader component's model-description parser: each input is
// the text of one .skp file. The parser answers a model or a refusal with its reason, never both
// and never neither; image paths are taken below a folder that does not exist, so that no input
// reads a file.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "components/sketchup_reader/description.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace Tavrin::SketchUpReader;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const Description description = ReadDescription(text, "/nonexistent-skp-fuzz/");
  if ((description.model != nullptr) == !description.error.empty()) __builtin_trap();
  return 0;
}
