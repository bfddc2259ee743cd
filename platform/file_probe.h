#pragma once

#include <string>

namespace Tavrin::Platform {

// True when `utf8Path` names a regular file that can be opened for reading. Folders, FIFOs and
// devices answer false without blocking.
bool CanOpenRegularFileForReading(const std::string& utf8Path);

}  // namespace Tavrin::Platform
