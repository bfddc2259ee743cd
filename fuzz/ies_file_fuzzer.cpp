// Feeds arbitrary bytes to the IES file reader as the text of an opened file.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "model/cameras_lights/ies_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream text(std::string(reinterpret_cast<const char*>(data), size));
  Tavrin::CTavrinIESSummary summary;
  Tavrin::ParseIESText(summary, text);
  // The lumens are only ever replaced by a positive number.
  if (!(summary.GetPower() > 0.0)) __builtin_trap();
  return 0;
}
