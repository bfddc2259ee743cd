#pragma once

#include <string>

namespace Tavrin::Platform {

// The C library's English text for the error number `error` ("No space left on device"), whatever
// locale the process has adopted: messages stay the same for every user and in every log.
std::string ErrnoText(int error);

}  // namespace Tavrin::Platform
