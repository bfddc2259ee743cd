#pragma once

#include <string>

namespace Tavrin::Platform {

// True when `utf8Path` names a regular file (directly or through symbolic links) that can be opened
// for reading. The type is checked before anything is opened, so folders, FIFOs, sockets and device
// nodes answer false without being opened.
bool CanOpenRegularFileForReading(const std::string& utf8Path);

// True when the UTF-8 paths name one file: one device and inode (through symbolic links and hard
// links), or, where either cannot be looked at, one path once made absolute with its links followed.
bool NameTheSameFile(const std::string& first, const std::string& second);

}  // namespace Tavrin::Platform
