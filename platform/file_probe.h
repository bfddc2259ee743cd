#pragma once

#include <string>

namespace Tavrin::Platform {

// True when `utf8Path` names a regular file (directly or through symbolic links) that can be opened
// for reading. The type is checked before anything is opened, so folders, FIFOs, sockets and device
// nodes answer false without being opened.
bool CanOpenRegularFileForReading(const std::string& utf8Path);

}  // namespace Tavrin::Platform
