/*
 * Finds the running executable's path and lists the places a named module is tried, starting with
 * the executable's folder.
 */
#include "platform/module_search.h"

#include <unistd.h>

#include <climits>

namespace Tavrin::Platform {

std::string RunningExecutablePath() {
  char buffer[PATH_MAX];
  const ssize_t length = ::readlink("/proc/self/exe", buffer, sizeof buffer);
  // readlink does not null-terminate, and it fills the whole buffer when the path may be cut off,
  // so a full buffer is refused.
  if (length <= 0 || static_cast<size_t>(length) >= sizeof buffer) return {};
  return std::string(buffer, static_cast<size_t>(length));
}

std::vector<std::string> ModuleCandidates(const std::string& executablePath, const char* libraryName,
                                          const char* buildPath) {
  std::vector<std::string> candidates;
  const size_t slash = executablePath.rfind('/');
  if (slash != std::string::npos) candidates.push_back(executablePath.substr(0, slash + 1) + libraryName);
  candidates.emplace_back(libraryName);
  if (buildPath != nullptr) candidates.emplace_back(buildPath);
  return candidates;
}

}  // namespace Tavrin::Platform
