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

// The folder that receives the images, as far as the rules for shared folders need it.
struct TargetFolder {
  bool shared = false;  // sticky and writable by others, as /tmp: its entries may have been planted
  uid_t owner = 0;
};

TargetFolder LookAtFolder(const std::string& prefix) {
  TargetFolder folder;
  struct stat status {};
  if (::stat(prefix.empty() ? "." : prefix.c_str(), &status) == 0) {
    folder.shared = (status.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    folder.owner = status.st_uid;
  }
  return folder;
}

// Opens `to` for writing an image as a plain create does, but refuses what another user may have
// planted in a shared folder: a symbolic link owned by neither this user nor the folder's owner (the
// kernel's protected_symlinks rule) and an existing file owned by neither (its protected_regular rule),
// whatever the kernel's settings. Anything but a regular file is refused, and a FIFO is never waited
// on. The file is emptied only once it is known to be written. -1 with `problem` set on refusal.
int OpenImageForWriting(const std::string& to, const TargetFolder& folder, std::string* problem) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_NONBLOCK | O_CLOEXEC;
  const uid_t user = ::geteuid();
  const auto refusedLink = [&] {
    struct stat link {};
    if (!folder.shared || ::lstat(to.c_str(), &link) != 0 || !S_ISLNK(link.st_mode) || link.st_uid == user ||
        link.st_uid == folder.owner) {
      return false;
    }
    *problem = "cannot write " + to + ": it is a link in a folder others can write, owned by neither this user "
               "nor the folder's owner";
    return true;
  };
  // Looked at before the open too, since some kernels refuse such a link with EACCES even where it
  // would not be followed.
  if (refusedLink()) return -1;
  bool followed = false;
  int out = ::open(to.c_str(), kFlags | O_NOFOLLOW, 0644);
  if (out < 0 && errno == ELOOP) {
    if (refusedLink()) return -1;
    followed = true;
    out = ::open(to.c_str(), kFlags, 0644);
  }
  if (out < 0) {
    *problem = "cannot write " + to + ": " + std::strerror(errno);
    return -1;
  }
  struct stat status {};
  if (::fstat(out, &status) != 0) {
    *problem = "cannot write " + to + ": " + std::strerror(errno);
  } else if (!S_ISREG(status.st_mode)) {
    *problem = "cannot write " + to + ": not a regular file";
  } else if (folder.shared && !followed && status.st_uid != user && status.st_uid != folder.owner) {
    *problem = "cannot write " + to + ": it belongs to another user in a folder others can write";
  } else if (::ftruncate(out, 0) != 0) {
    *problem = "cannot write " + to + ": " + std::strerror(errno);
  }
  if (!problem->empty()) {
    ::close(out);
    return -1;
  }
  return out;
}

// Copies the file `from` to `to` in `folder`; "" on success, else why not. A destination that is
// the source itself is left alone.
std::string CopyFile(const std::string& from, const std::string& to, const TargetFolder& folder) {
  const int in = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  struct stat source {};
  if (in < 0 || ::fstat(in, &source) != 0 || !S_ISREG(source.st_mode)) {
    const std::string reason = in < 0 ? std::strerror(errno) : "not a regular file";
    if (in >= 0) ::close(in);
    return "cannot read the image " + from + ": " + reason;
  }
  struct stat existing {};
  if (::stat(to.c_str(), &existing) == 0 && existing.st_dev == source.st_dev && existing.st_ino == source.st_ino) {
    ::close(in);
    return {};
  }
  std::string problem;
  const int out = OpenImageForWriting(to, folder, &problem);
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
        problem = "cannot write " + to + ": " + std::strerror(errno);
        break;
      }
      done += put;
    }
    if (!problem.empty()) break;
  }
  ::close(in);
  if (::close(out) != 0 && problem.empty()) problem = "cannot write " + to + ": " + std::strerror(errno);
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
    try {
      const TargetFolder target = LookAtFolder(prefix);
      for (std::size_t i = 1; i <= textures_.size(); ++i) {
        const Material& material = Texture(static_cast<std::int32_t>(i));
        std::string name;
        Utf16ToUtf8(material.writtenName, &name);
        const std::string problem = CopyFile(material.imagePath, prefix + name, target);
        if (!problem.empty()) return Fail(E_FAIL, "SketchUpTextureWriter::WriteAllTextures: " + problem);
      }
    } catch (const std::bad_alloc&) {
      return Fail(E_OUTOFMEMORY, "SketchUpTextureWriter::WriteAllTextures: out of memory");
    }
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
