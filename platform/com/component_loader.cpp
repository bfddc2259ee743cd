#include "platform/com/component_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>

namespace Tavrin::Platform::Com {
namespace {

std::string& LibraryOverride() {
  static std::string path;
  return path;
}

int loadCount = 0;

std::string RunningExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

}  // namespace

std::vector<std::string> SketchUpReaderLibraryCandidates(const std::string& executablePath) {
  std::vector<std::string> candidates;
  const size_t slash = executablePath.rfind('/');
  if (slash != std::string::npos) {
    candidates.push_back(executablePath.substr(0, slash + 1) + kSketchUpReaderLibraryName);
  }
  candidates.emplace_back(kSketchUpReaderLibraryName);
  // Given by the build that made the component (components/sketchup_reader/CMakeLists.txt); the fuzz
  // build makes none.
#ifdef TAVRIN_SKETCHUP_READER_BUILD_PATH
  candidates.emplace_back(TAVRIN_SKETCHUP_READER_BUILD_PATH);
#endif
  return candidates;
}

void* LoadSketchUpReaderLibrary(std::string* problem) {
  ++loadCount;
  const std::vector<std::string> candidates = LibraryOverride().empty()
                                                  ? SketchUpReaderLibraryCandidates(RunningExecutablePath())
                                                  : std::vector<std::string>{LibraryOverride()};
  std::string reasons;
  for (const std::string& candidate : candidates) {
    if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) return library;
    const char* reason = ::dlerror();
    if (!reasons.empty()) reasons += "; ";
    reasons += reason != nullptr ? reason : candidate + ": cannot be loaded";
  }
  if (problem != nullptr) *problem = reasons;
  return nullptr;
}

GetSketchUpSkpApplicationFunction FindSketchUpSkpApplication(void* library) {
  if (library == nullptr) return nullptr;
  ::dlerror();
  return reinterpret_cast<GetSketchUpSkpApplicationFunction>(::dlsym(library, kGetSketchUpSkpApplicationName));
}

int SketchUpReaderLibraryLoadCount() { return loadCount; }

void SetSketchUpReaderLibraryForTesting(std::string path) { LibraryOverride() = std::move(path); }

}  // namespace Tavrin::Platform::Com
