#include "platform/fbx/assimp_writers_loader.h"

#include <dlfcn.h>

#include <memory>

#include "platform/atomic_file.h"
#include "platform/module_search.h"

namespace Tavrin::Platform::Fbx {
namespace {

std::string& LibraryOverride() {
  static std::string path;
  return path;
}

// The entry of the first candidate that loads and has one, or null with the reasons of all.
struct Binding {
  WriteWithAssimpEntry* entry = nullptr;
  std::string problem;
};

Binding Bind(const std::vector<std::string>& candidates) {
  std::string reasons;
  for (const std::string& candidate : candidates) {
    // dlerror's text is copied at once: the next dl call may reuse it.
    const char* reason = nullptr;
    std::string text;
    if (void* library = ::dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      ::dlerror();
      if (void* entry = ::dlsym(library, kWriteWithAssimpEntryName)) {
        return {reinterpret_cast<WriteWithAssimpEntry*>(entry), {}};
      }
      reason = ::dlerror();
      text = reason != nullptr ? reason : candidate + ": has no " + kWriteWithAssimpEntryName;
      ::dlclose(library);  // not the module: nothing of it is used
    } else {
      reason = ::dlerror();
      text = reason != nullptr ? reason : candidate + ": cannot be loaded";
    }
    if (!reasons.empty()) reasons += "; ";
    reasons += text;
  }
  return {nullptr, std::string("cannot load the 3DS, OBJ and Collada writers ") + kAssimpWritersLibraryName +
                       ": " + reasons};
}

const Binding& ProcessBinding() {
  static const Binding binding = Bind(AssimpWritersLibraryCandidates(RunningExecutablePath()));
  return binding;
}

}  // namespace

std::vector<std::string> AssimpWritersLibraryCandidates(const std::string& executablePath) {
  // The build path is given by the build that made the module
  // (platform/fbx/assimp_writers/CMakeLists.txt); the fuzz build makes none.
#ifdef TAVRIN_ASSIMP_WRITERS_BUILD_PATH
  const char* buildPath = TAVRIN_ASSIMP_WRITERS_BUILD_PATH;
#else
  const char* buildPath = nullptr;
#endif
  return ModuleCandidates(executablePath, kAssimpWritersLibraryName, buildPath);
}

namespace {

// The side files of one export, put in place only when the whole export succeeded.
class AtomicSideFiles : public SideFiles {
 public:
  std::FILE* Open(const char* path, std::string& error) override {
    AtomicFile& side = *files_.emplace_back(std::make_unique<AtomicFile>());
    std::FILE* stream = side.Open(path) ? side.Stream() : nullptr;
    if (!stream) error = std::string("cannot open ") + path + ": " + side.Error();
    return stream;
  }
  bool CommitAll(std::string& error) {
    for (const auto& side : files_) {
      if (!side->Commit()) {
        error = "cannot write " + side->TargetPath() + ": " + side->Error();
        return false;
      }
    }
    return true;
  }

 private:
  std::vector<std::unique_ptr<AtomicFile>> files_;
};

}  // namespace

bool WriteWithAssimp(const Scene& scene, const SceneContent& content, const char* assimpFormatId,
                     std::FILE* file, const std::string& path, std::string& error) {
  Binding tried;
  const Binding& binding = LibraryOverride().empty() ? ProcessBinding() : (tried = Bind({LibraryOverride()}));
  if (binding.entry == nullptr) {
    error = binding.problem;
    return false;
  }
  AtomicSideFiles sideFiles;
  return binding.entry(scene, content, assimpFormatId, file, path, sideFiles, error) && sideFiles.CommitAll(error);
}

void SetAssimpWritersLibraryForTesting(std::string path) { LibraryOverride() = std::move(path); }

}  // namespace Tavrin::Platform::Fbx
