#pragma once
// Where the program's run-time modules (the reader component, the Assimp writers) are looked for.

#include <string>
#include <vector>

namespace Tavrin::Platform {

// The path of the running executable (/proc/self/exe), or an empty string when it cannot be read.
std::string RunningExecutablePath();

// The places a module named `libraryName` is tried, in order: the folder of the executable at
// `executablePath` (as the Windows loader looks in the application folder first), the standard
// library search path (the bare name), and `buildPath`, the module the build made, when given (so
// every program of the build, tests included, finds it without an environment variable).
std::vector<std::string> ModuleCandidates(const std::string& executablePath, const char* libraryName,
                                          const char* buildPath);

}  // namespace Tavrin::Platform
