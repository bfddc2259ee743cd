#pragma once
// Binding the SketchUp reader component: dlopen and dlsym of libSketchUpReader.so. A library that
// loaded is never unloaded.

#include <string>
#include <vector>

#include "platform/com/com.h"

namespace Tavrin::Platform::Com {

inline constexpr const char* kSketchUpReaderLibraryName = "libSketchUpReader.so";

// The places tried, in order: the folder of the executable at `executablePath`, the standard
// library search path (the bare name), and the component this build made (so every program of the
// build, tests included, finds it without an environment variable).
std::vector<std::string> SketchUpReaderLibraryCandidates(const std::string& executablePath);

// Loads the component library from the first candidate for the running executable that loads.
// Answers the library handle, or null when none loads; `problem` then receives the loader's reasons.
// Every call tries again; a library that loaded stays loaded for the rest of the process.
void* LoadSketchUpReaderLibrary(std::string* problem = nullptr);

// The entry point GetSketchUpSkpApplication of a loaded library, or null when it has none.
GetSketchUpSkpApplicationFunction FindSketchUpSkpApplication(void* library);

// How often LoadSketchUpReaderLibrary was called in this process.
int SketchUpReaderLibraryLoadCount();

// Test seam: while `path` is not empty the loader tries that path alone. An empty path restores
// the normal search.
void SetSketchUpReaderLibraryForTesting(std::string path);

}  // namespace Tavrin::Platform::Com
