#include "components/sketchup_reader/texture_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "components/sketchup_reader/text.h"

namespace Tavrin::SketchUpReader {
namespace {

// The folder that receives the images, open, with what the rules for folders that others may write
// need to know of it.
struct TargetFolder {
  int descriptor = -1;
  bool shared = false;  // others may write it, as /tmp: its entries may have been planted
};

// Opens the folder `path`; the images are then written through that descriptor alone. Answers the
// errno value, or 0. The descriptor only locates the folder (O_PATH): the writes through it need the
// folder to be written and entered, not listed, so that a drop box (mode 1733) serves as any folder.
int OpenFolder(const std::string& path, TargetFolder* target) {
  target->descriptor = ::open(path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (target->descriptor < 0) return errno;
  struct stat status {};
  if (::fstat(target->descriptor, &status) != 0) return errno;
  target->shared = (status.st_mode & S_IWOTH) != 0;
  return 0;
}

// Opens the image `name` in `folder` for writing: a new file made afresh where none stands (O_EXCL),
// else the one standing there, never through a link at its name (O_NOFOLLOW). In a folder that others
// may write, a file of another user is refused: it may have been planted to have the images written
// into it. Anything but a regular file is refused, and a FIFO is never waited on. An earlier file is
// emptied only once it is known to be written. -1 with `problem` set on refusal; `shown` is the name
// that messages give.
int OpenImageForWriting(const TargetFolder& folder, const char* name, const std::string& shown, std::string* problem) {
  constexpr int kFlags = O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
  bool earlier = false;
  int out = ::openat(folder.descriptor, name, kFlags | O_CREAT | O_EXCL, 0644);
  if (out < 0 && errno == EEXIST) {
    earlier = true;
    out = ::openat(folder.descriptor, name, kFlags);
  }
  if (out < 0) {
    *problem = "cannot write " + shown + ": " +
               (errno == ELOOP ? std::string("it is a symbolic link, which an image is never written through")
                               : std::string(std::strerror(errno)));
    return -1;
  }
  struct stat status {};
  if (::fstat(out, &status) != 0) {
    *problem = "cannot write " + shown + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    *problem = "cannot write " + shown + ": not a regular file";
  } else if (earlier && folder.shared && status.st_uid != ::geteuid()) {
    *problem = "cannot write " + shown + ": it belongs to another user in a folder others can write";
  } else if (earlier && ::ftruncate(out, 0) != 0) {
    *problem = "cannot write " + shown + ": " + std::strerror(errno);
  }
  if (!problem->empty()) {
    ::close(out);
    return -1;
  }
  return out;
}

// Copies the file `from` to `name` in `folder`; "" on success, else why not. A destination that is
// the source itself is left alone.
std::string CopyFile(const std::string& from, const TargetFolder& folder, const char* name, const std::string& shown) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat source {};
  if (in < 0 || ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    const std::string reason = in < 0 ? std::strerror(errno) : "not a regular file";
    if (in >= 0) ::close(in);
    return "cannot read the image " + from + ": " + reason;
  }
  struct stat existing {};
  if (::fstatat(folder.descriptor, name, &existing, 0) == 0 && existing.st_dev == source.st_dev &&
      existing.st_ino == source.st_ino) {
    ::close(in);
    return {};
  }
  std::string problem;
  const int out = OpenImageForWriting(folder, name, shown, &problem);
  if (out < 0) {
    ::close(in);
    return problem;
  }
  char buffer[1 << 16];
  for (;;) {
    const ssize_t got = ::read(in, buffer, sizeof buffer);
    if (got < 0) {
      problem = "cannot read the image " + from + ": " + std::strerror(errno);
      break;
    }
    if (got == 0) break;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::write(out, buffer + done, static_cast<std::size_t>(got - done));
      if (put < 0) {
        problem = "cannot write " + shown + ": " + std::strerror(errno);
        break;
      }
      done += put;
    }
    if (!problem.empty()) break;
  }
  ::close(in);
  if (::close(out) != 0 && problem.empty()) problem = "cannot write " + shown + ": " + std::strerror(errno);
  return problem;
}

class TextureWriterObject final : public ComObject<SketchUpTextureWriterEx, SketchUpTextureWriterArg> {
 public:
  HRESULT LoadFace(SketchUpFace* face, std::int32_t front, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriter, LoadFace, textureIndex);
    return Load(face, EntityKind::kFace, front != 0, "SketchUpTextureWriter::LoadFace", textureIndex);
  }
  HRESULT LoadGroup(SketchUpGroup* group, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriter, LoadGroup, textureIndex);
    return Load(group, EntityKind::kGroup, true, "SketchUpTextureWriter::LoadGroup", textureIndex);
  }
  HRESULT LoadComponentInstance(SketchUpComponentInstance* instance, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriterEx, LoadComponentInstance, textureIndex);
    return Load(instance, EntityKind::kInstance, true, "SketchUpTextureWriterEx::LoadComponentInstance", textureIndex);
  }
  HRESULT GetFaceTextureIndex(SketchUpFace* face, std::int32_t front, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriter, GetFaceTextureIndex, textureIndex);
    return Lookup(face, EntityKind::kFace, front != 0, "SketchUpTextureWriter::GetFaceTextureIndex", textureIndex);
  }
  HRESULT GetGroupTextureIndex(SketchUpGroup* group, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriter, GetGroupTextureIndex, textureIndex);
    return Lookup(group, EntityKind::kGroup, true, "SketchUpTextureWriter::GetGroupTextureIndex", textureIndex);
  }
  HRESULT GetComponentInstanceTextureIndex(SketchUpComponentInstance* instance, std::int32_t* textureIndex) override {
    TAVRIN_OPERATION(SketchUpTextureWriterEx, GetComponentInstanceTextureIndex, textureIndex);
    return Lookup(instance, EntityKind::kInstance, true, "SketchUpTextureWriterEx::GetComponentInstanceTextureIndex",
                  textureIndex);
  }

  HRESULT GetTextureFileName(std::int32_t textureIndex, BSTR* fileName) override {
    TAVRIN_OPERATION(SketchUpTextureWriter, GetTextureFileName, fileName);
    if (textureIndex < 1 || static_cast<std::size_t>(textureIndex) > textures_.size()) {
      return Fail(E_INVALIDARG, "SketchUpTextureWriter::GetTextureFileName: no texture " + std::to_string(textureIndex) +
                                    " (" + std::to_string(textures_.size()) + " loaded)");
    }
    return MakeBstr(Texture(textureIndex).textureName, fileName);
  }

  HRESULT WriteAllTextures(BSTR folder, std::int32_t) override {
    if (const HRESULT hooked = CheckHook(Operation::SketchUpTextureWriter_WriteAllTextures); Failed(hooked)) return hooked;
    std::string prefix;
    if (!Utf16ToUtf8(std::u16string_view(folder != nullptr ? folder : u"", SysStringLen(folder)), &prefix) ||
        prefix.find('\0') != std::string::npos) {
      return Fail(E_INVALIDARG, "SketchUpTextureWriter::WriteAllTextures: the folder name is not valid text");
    }
    if (textures_.empty()) return S_OK;
    TargetFolder target;
    std::string problem;
    bool outOfMemory = false;
    try {
      // Every image goes into the folder opened once here, whatever its path names meanwhile: the
      // prefix up to its last '/' ("." without one). Each name is the prefix's text after that '/'
      // followed by the image's file name.
      const std::size_t slash = prefix.rfind('/');
      const std::size_t split = slash == std::string::npos ? 0 : slash + 1;
      const std::string leading = prefix.substr(split);
      if (const int error = OpenFolder(split == 0 ? std::string(".") : prefix.substr(0, split), &target)) {
        problem = (split == 0 ? std::string("cannot open the current folder")
                              : "cannot open the folder " + prefix.substr(0, split)) +
                  ": " + std::strerror(error);
      }
      for (std::size_t i = 1; problem.empty() && i <= textures_.size(); ++i) {
        const Material& material = Texture(static_cast<std::int32_t>(i));
        std::string name;
        Utf16ToUtf8(material.writtenName, &name);
        problem = CopyFile(material.imagePath, target, (leading + name).c_str(), prefix + name);
      }
    } catch (const std::bad_alloc&) {
      outOfMemory = true;
    }
    if (target.descriptor >= 0) ::close(target.descriptor);
    if (outOfMemory) return Fail(E_OUTOFMEMORY, "SketchUpTextureWriter::WriteAllTextures: out of memory");
    if (!problem.empty()) return Fail(E_FAIL, "SketchUpTextureWriter::WriteAllTextures: " + problem);
    return S_OK;
  }

 private:
  struct Loaded {
    StateRef state;
    std::int32_t material;
  };
  // The last loads of one document's entities: two sides per face.
  struct DocumentLoads {
    StateRef state;
    std::vector<std::int32_t> faceSides, groups, instances;
  };

  const Material& Texture(std::int32_t number) const {
    const Loaded& loaded = textures_[static_cast<std::size_t>(number) - 1];
    return loaded.state->model().materials[static_cast<std::size_t>(loaded.material)];
  }

  // The identity of `entity`, when it is one of this component's entities of `kind`.
  static EntityIdentity* Identify(IUnknown* entity, EntityKind kind, const char* operation, HRESULT* status) {
    if (entity == nullptr) {
      *status = Fail(E_POINTER, std::string(operation) + ": no entity");
      return nullptr;
    }
    EntityIdentity* identity = FindIdentity(entity);
    if (identity == nullptr || identity->Kind() != kind) {
      *status = Fail(E_INVALIDARG, std::string(operation) + ": not an entity of this component");
      return nullptr;
    }
    return identity;
  }

  std::int32_t* Slot(EntityIdentity* identity, bool front) {
    DocumentState* state = identity->Document();
    DocumentLoads* loads = nullptr;
    for (DocumentLoads& entry : loads_) {
      if (entry.state.get() == state) loads = &entry;
    }
    if (loads == nullptr) {
      const Model& model = state->model();
      loads = &loads_.emplace_back(DocumentLoads{StateRef(state), {}, {}, {}});
      loads->faceSides.assign(2 * model.faces.size(), 0);
      loads->groups.assign(model.groups.size(), 0);
      loads->instances.assign(model.instances.size(), 0);
    }
    const std::size_t index = identity->Index();
    switch (identity->Kind()) {
      case EntityKind::kFace: return &loads->faceSides[2 * index + (front ? 1 : 0)];
      case EntityKind::kGroup: return &loads->groups[index];
      case EntityKind::kInstance: return &loads->instances[index];
      case EntityKind::kUvHelper: break;
    }
    return nullptr;
  }

  HRESULT Load(IUnknown* entity, EntityKind kind, bool front, const char* operation, std::int32_t* textureIndex) {
    HRESULT status = S_OK;
    EntityIdentity* identity = Identify(entity, kind, operation, &status);
    if (identity == nullptr) return status;
    try {
      DocumentState* state = identity->Document();
      const Model& model = state->model();
      const std::size_t index = identity->Index();
      std::int32_t material = kNoMaterial;
      switch (kind) {
        case EntityKind::kFace: material = front ? model.faces[index].front : model.faces[index].back; break;
        case EntityKind::kGroup: material = model.groups[index].material; break;
        case EntityKind::kInstance: material = model.instances[index].material; break;
        case EntityKind::kUvHelper: break;
      }
      std::int32_t number = 0;
      if (material != kNoMaterial && model.materials[static_cast<std::size_t>(material)].hasTexture) {
        const auto [entry, added] = numbers_.emplace(std::make_pair(state, material), 0);
        if (added) {
          textures_.push_back(Loaded{StateRef(state), material});
          entry->second = static_cast<std::int32_t>(textures_.size());
        }
        number = entry->second;
      }
      *Slot(identity, front) = number;
      *textureIndex = number;
    } catch (const std::bad_alloc&) {
      return Fail(E_OUTOFMEMORY, std::string(operation) + ": out of memory");
    }
    return S_OK;
  }

  HRESULT Lookup(IUnknown* entity, EntityKind kind, bool front, const char* operation, std::int32_t* textureIndex) {
    HRESULT status = S_OK;
    EntityIdentity* identity = Identify(entity, kind, operation, &status);
    if (identity == nullptr) return status;
    try {
      *textureIndex = *Slot(identity, front);
    } catch (const std::bad_alloc&) {
      return Fail(E_OUTOFMEMORY, std::string(operation) + ": out of memory");
    }
    return S_OK;
  }

  std::vector<Loaded> textures_;  // texture number i is textures_[i - 1]
  std::map<std::pair<DocumentState*, std::int32_t>, std::int32_t> numbers_;
  std::vector<DocumentLoads> loads_;
};

}  // namespace

IUnknown* MakeTextureWriter() {
  auto* writer = MakeObject<TextureWriterObject>();
  return writer != nullptr ? writer->Canonical() : nullptr;
}

}  // namespace Tavrin::SketchUpReader
