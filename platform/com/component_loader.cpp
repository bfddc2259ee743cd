/*
 * Opens the reader component library with dlopen and finds its entry point with dlsym. It tries
 * each candidate path in order, or only the test override when one is set. Each failing
 * candidate's loader message is gathered for the caller. A counter records how many load attempts
 * were made.
 */
#include "platform/com/component_loader.h"

#include <dlfcn.h>

#include "platform/module_search.h"

namespace Tavrin::Platform::Com {
namespace {

// A function-local static, so the override string exists before its first use, whatever the order
// of static initialisation.
std::string& LibraryOverride() {
  static std::string path;
  return path;
}

// Counts calls, not successful loads; the count goes up before any candidate is tried.
int loadCount = 0;

}  // namespace

std::vector<std::string> SketchUpReaderLibraryCandidates(const std::string& executablePath) {
  // The build path is given by the build that made the component
  // (components/sketchup_reader/CMakeLists.txt); the fuzz build makes none.
#ifdef TAVRIN_SKETCHUP_READER_BUILD_PATH
  const char* buildPath = TAVRIN_SKETCHUP_READER_BUILD_PATH;
#else
  const char* buildPath = nullptr;
#endif
  return ModuleCandidates(executablePath, kSketchUpReaderLibraryName, buildPath);
}

void* LoadSketchUpReaderLibrary(std::string* problem) {
  ++loadCount;
  // A non-empty override replaces the whole search, so a test can point at one file and see that
  // file alone succeed or fail.
  const std::vector<std::string> candidates = LibraryOverride().empty()
                                                  ? SketchUpReaderLibraryCandidates(RunningExecutablePath())
                                                  : std::vector<std::string>{LibraryOverride()};
  std::string reasons;
  for (const std::string& candidate : candidates) {
    // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here and
    // the next candidate is tried. RTLD_LOCAL keeps its symbols from binding to later libraries.
    if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    const char* reason = ::dlerror();
    if (!reasons.empty()) reasons += "; ";
    // Reasons are joined with "; ", so two failed candidates give "reasonA; reasonB". A missing
    // dlerror text falls back to the path.
    reasons += reason != nullptr ? reason : candidate + ": cannot be loaded";
  }
  // `problem` is written only when every candidate failed. With no candidates it receives an empty
  // string.
  if (problem != nullptr) *problem = reasons;
  return nullptr;
}

GetSketchUpSkpApplicationFunction FindSketchUpSkpApplication(void* library) {
  if (library == nullptr) return nullptr;
  ::dlerror();
  // The dlerror call just before this clears any stale error, so a caller that checks dlerror
  // after a null result sees this lookup's error.
  return reinterpret_cast<GetSketchUpSkpApplicationFunction>(::dlsym(library, kGetSketchUpSkpApplicationName));
}

int SketchUpReaderLibraryLoadCount() { return loadCount; }

void SetSketchUpReaderLibraryForTesting(std::string path) { LibraryOverride() = std::move(path); }

}  // namespace Tavrin::Platform::Com
