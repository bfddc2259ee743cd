#pragma once
// The non-FBX formats (3DS, OBJ, Collada), written by Assimp's exporters from the same scene. Assimp
// lives in a module of its own, libTavrinAssimpWriters.so, loaded on the first such export, so that a
// program that writes FBX alone never maps Assimp and the libraries it pulls in.

#include <cstdio>
#include <string>
#include <vector>

namespace Tavrin::Platform::Fbx {

class Scene;
struct SceneContent;

inline constexpr const char* kAssimpWritersLibraryName = "libTavrinAssimpWriters.so";
// The module's only exported symbol, an extern "C" function of type WriteWithAssimpEntry.
inline constexpr const char* kWriteWithAssimpEntryName = "TavrinWriteWithAssimp";
// The files an export writes beside its main file (the OBJ material library), made on the program's
// side by Platform::AtomicFile, whose signal handlers and list of new files are one per process:
// the module reaches them through this interface and holds no copy of its own.
class SideFiles {
 public:
  // The stream of a new file for `path` (see AtomicFile::Open); null, with `error` saying
  // "cannot open <path>: <reason>", when it cannot be made. Valid until the export ends.
  virtual std::FILE* Open(const char* path, std::string& error) = 0;

 protected:
  ~SideFiles() = default;
};

// The module is made by the same build with the same compiler as its callers, so C++ references
// cross the boundary as they are.
using WriteWithAssimpEntry = bool(const Scene& scene, const SceneContent& content, const char* assimpFormatId,
                                  std::FILE* file, const std::string& path, SideFiles& sideFiles,
                                  std::string& error);

// Converts the gathered scene into an Assimp scene and exports it with the exporter named by
// `assimpFormatId` ("3ds", "obj", "collada"). The main file goes to `file`, already open for
// `path`; files beside it (the OBJ material library) are written as new files and put in place
// only when the whole export succeeded. Answers false with a message when the module cannot be
// loaded, the exporter fails or any write fails. Does not close `file`.
//
// Behavior and limitations:
// - The module is looked for once per process (thread-safe) and, once loaded, never unloaded; a
//   module that cannot be loaded fails every such export of the process with the same message,
//   which names the module and the loader's reasons.
// - A mesh becomes one Assimp mesh per material its polygons use; polygons without a material
//   share a default material. 3DS output is triangulated.
// - Node transforms are T * R * Rpost^-1 * S (the post-rotation only when rotation is active).
// - A light's colour is scaled by its intensity / 100; cameras look along +X, lights along -Y.
bool WriteWithAssimp(const Scene& scene, const SceneContent& content, const char* assimpFormatId,
                     std::FILE* file, const std::string& path, std::string& error);

// The places tried, in order: the folder of the executable at `executablePath`, the standard
// library search path (the bare name), and the module this build made (so every program of the
// build, tests and benchmarks included, finds it without an environment variable).
std::vector<std::string> AssimpWritersLibraryCandidates(const std::string& executablePath);

// Test seam: while `path` is not empty, every export tries that path alone (and again each time);
// an empty path restores the normal, once-per-process search.
void SetAssimpWritersLibraryForTesting(std::string path);

}  // namespace Tavrin::Platform::Fbx
