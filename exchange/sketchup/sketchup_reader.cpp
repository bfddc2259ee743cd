#include "exchange/sketchup/sketchup_reader.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>

#include "exchange/sketchup/sketchup_cameras.h"
#include "exchange/sketchup/sketchup_entity_walk.h"
#include "exchange/sketchup/sketchup_materials.h"
#include "exchange/sketchup/sketchup_reader_data.h"
#include "model/core/document.h"
#include "platform/com/component_call.h"
#include "platform/com/component_loader.h"
#include "platform/errno_text.h"
#include "platform/file_probe.h"
#include "platform/utf.h"
#include "platform/write_path.h"

namespace Tavrin {
namespace {

using namespace Platform::Com;

constexpr const char* kInputNotFound = "input File (.skp) couldn't be found";
constexpr const char* kComponentNotFound = "Could not load SketchUp Reader, can't find dll";
constexpr const char* kEntryNotFound = "Could not find the SKP Application!";
// The heap a conversion takes at its peak, per byte of the model description it starts from, with
// room to spare: about 5 on one large textured face, 23 to 28 on a scene of terrain, instanced trees
// and buildings, 47 to 49 on many small objects (one group or instance per 20 triangles).
constexpr std::size_t kHeapBytesPerDescriptionByte = 64;
constexpr const char* kOutOfMemory = "Not enough memory to import the model\n";

// The application object, kept from its first successful creation until the process ends.
ComPtr<SketchUpDocumentCore>& CachedApplication() {
  static ComPtr<SketchUpDocumentCore> application;
  return application;
}

// The component's application object (another reference). The library is loaded on first use and
// never unloaded; while the entry point hands out no object, every call tries everything again.
ComPtr<SketchUpDocumentCore> LoadSkpApplication() {
  ComPtr<SketchUpDocumentCore>& cached = CachedApplication();
  if (!cached) {
    void* library = LoadSketchUpReaderLibrary();
    if (library == nullptr) throw CTavrinSketchUpReaderError(kComponentNotFound);
    const GetSketchUpSkpApplicationFunction entry = FindSketchUpSkpApplication(library);
    if (entry == nullptr) throw CTavrinSketchUpReaderError(kEntryNotFound);
    entry(cached.Receive());
  }
  return cached;
}

BstrHolder ToBstr(const CTavrinString& text) {
  return BstrHolder(SysAllocStringLen(text.Wide().data(), static_cast<std::uint32_t>(text.Wide().size())));
}

// Opens the model and takes its document, texture writer and writer argument into `data`; answers
// the top-level entities (null when the document refuses them).
ComPtr<SketchUpEntities> OpenSkpDocument(CTavrinSketchUpReaderData& data, const CTavrinString& path) {
  if (!Platform::CanOpenRegularFileForReading(path.ToUtf8())) throw CTavrinSketchUpReaderError(kInputNotFound);
  const ComPtr<SketchUpDocumentCore> application = LoadSkpApplication();

  ComPtr<SketchUpApplication> opener;
  if (application) {
    void* answer = nullptr;
    const HRESULT status = application->QueryInterface(SketchUpApplication::kIid, &answer);
    *opener.Receive() = static_cast<SketchUpApplication*>(answer);
    if (Failed(status) && status != E_NOINTERFACE) {
      RaiseComponentCallError(status, SketchUpApplication::kName, "QueryInterface", application.Get());
    }
  } else {
    RaiseComponentCallError(E_POINTER, SketchUpDocumentCore::kName, "QueryInterface", nullptr);
  }

  const BstrHolder pathText = ToBstr(path);
  ComPtr<SketchUpDocument> document;
  TAVRIN_COM_RAISING(opener.Get(), SketchUpApplication, OpenDocument, pathText.Get(), document.Receive());
  data.document = document;
  ComPtr<SketchUpEntities> entities = QueryRaw<SketchUpEntities>(data.document.Get());

  ComPtr<IUnknown> writer;
  TAVRIN_COM_RAISING(application.Get(), SketchUpDocumentCore, GetTextureWriter, writer.Receive());
  data.textureWriter = QueryRaw<SketchUpTextureWriterEx>(writer.Get());
  if (!data.textureWriter) {
    RaiseComponentCallError(E_POINTER, SketchUpTextureWriterEx::kName, "QueryInterface", nullptr);
  }
  data.textureWriterArg = QueryRaw<SketchUpTextureWriterArg>(data.textureWriter.Get());
  return entities;
}

// The component's description may span lines; the log keeps one line per failure.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

// Makes this import's own folder for its images in the shared temporary folder and takes it as the
// temporary folder: a new name that no one else holds, mode 0700, reached through its descriptor from
// then on, so that nothing another user or another run does in the shared folder meets the images.
void MakePrivateFolder(CTavrinSketchUpReaderData& data) {
  auto folder = std::make_unique<Platform::PrivateFolder>();
  if (const int error = folder->Make(data.privateFolderParent, "skpconvert-")) {
    throw CTavrinSketchUpReaderError(OneLine("The folder for texture images cannot be made in " +
                                             data.privateFolderParent + ": " + Platform::ErrnoText(error)) +
                                     '\n');
  }
  // Handed over before anything more is allocated: an import that fails from here on, for want of
  // memory too, removes the folder with its images.
  data.privateFolder = std::move(folder);
  data.temporaryFolder = CTavrinString((data.privateFolder->Path() + '/').c_str());
}

// The folder as the component is told it: the path of the descriptor this reader holds, which names
// the folder it found or made whatever the folder's own path names by now (another user may rename
// things in a shared folder). The folder's own path where no descriptor is held or /proc is missing.
std::string ComponentFolder(const CTavrinSketchUpReaderData& data) {
  const int descriptor = data.privateFolder ? data.privateFolder->Descriptor() : data.temporaryFolderDescriptor;
  if (descriptor >= 0) {
    const std::string held = "/proc/self/fd/" + std::to_string(descriptor) + '/';
    if (::access(held.c_str(), F_OK) == 0) return held;
  }
  return data.temporaryFolder.ToUtf8();
}

CTavrinDocument* ReadSkpModel(CTavrinSketchUpReaderData& data, const CTavrinString& path) {
  // Without its folder the images would land in the current folder, under names no material has.
  if (!data.temporaryFolderProblem.empty()) throw CTavrinSketchUpReaderError(data.temporaryFolderProblem);
  const ComPtr<SketchUpEntities> entities = OpenSkpDocument(data, path);
  data.scene = CTavrinDocument::CreateDocument(true);
  ReadSkpCameras(data);

  data.ClearMaterialMaps();
  Tavrin::Detail::LoadSkpEntityTextures(data, entities.Get());
  Tavrin::Detail::BuildSkpEntities(data, entities.Get());
  if (!data.privateFolderParent.empty()) MakePrivateFolder(data);
  data.componentFolder = ComponentFolder(data);
  const BstrHolder folder = ToBstr(CTavrinString(data.componentFolder.c_str()));
  TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, WriteAllTextures, folder.Get(), 0);
  AssignSkpTextureFiles(data);
  data.ClearMaterialMaps();

  data.scene->FixNormalsOrientation();
  return data.scene;
}

// Rewrites "error_log.txt" in the current folder with `text`; a log that cannot be written is let go,
// as is a link there that the rule for shared folders does not follow. Allocates nothing, so that it
// serves when memory has run out.
void WriteErrorLog(std::string_view text) { Platform::RewriteFile("error_log.txt", text); }

std::string CleanAbsolute(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return {};
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// The system temporary folder (TMPDIR, else /tmp), absolute and cleaned, with one trailing '/'.
std::string SystemTemporaryFolder() {
  const char* system = std::getenv("TMPDIR");
  std::string folder = CleanAbsolute(system != nullptr && *system != '\0' ? system : "/tmp");
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return folder;
}

bool IsValidUtf8(std::string_view text) { return Platform::Utf16ToUtf8(Platform::Utf8ToUtf16(text)) == text; }

// Why the folder that `variable` names cannot serve (one line): printable ASCII is shown as it
// stands, every other byte as \xNN, so that the log stays text.
std::string NotUtf8Problem(const char* variable, std::string_view value) {
  std::string shown;
  for (const char c : value) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte < 0x7f && byte != '\\') {
      shown += c;
    } else {
      constexpr char kDigits[] = "0123456789abcdef";
      shown += "\\x";
      shown += kDigits[byte >> 4];
      shown += kDigits[byte & 15];
    }
  }
  return "The folder for texture images " + shown + " (" + variable +
         ") is not valid UTF-8: the materials could not name it\n";
}

// MakeFolderPath, with the reason in `problem` (one line) when it answers empty. The folder is
// walked one name at a time, as outputs are: a link in a sticky folder that others may write is
// followed only when it belongs to the user or to the folder's owner. `descriptor` receives the
// folder found (O_PATH), which the caller closes; -1 when the answer is empty.
CTavrinString MakeFolder(const CTavrinString& folder, std::string* problem, int* descriptor) {
  problem->clear();
  *descriptor = -1;
  std::string absolute = CleanAbsolute(folder.IsEmpty() ? std::filesystem::path(".") : std::filesystem::path(folder.ToUtf8()));
  if (absolute.empty()) {
    *problem = OneLine("The folder for texture images " + folder.ToUtf8() + " has no absolute path") + '\n';
    return CTavrinString();
  }
  Platform::WritePath found;
  if (const int error = found.ResolveFolder(absolute.c_str(), true)) {
    *problem = OneLine("The folder for texture images " + absolute + " cannot be made: " + Platform::ErrnoText(error)) + '\n';
    return CTavrinString();
  }
  *descriptor = found.ReleaseFolder();
  if (absolute.back() != '/') absolute += '/';
  return CTavrinString(absolute.c_str());
}

// The component names the folder as it was told it; the log names the folder itself.
std::string WithFolderNamed(std::string text, const CTavrinSketchUpReaderData& data) {
  const std::string& told = data.componentFolder;
  const std::string named = data.temporaryFolder.ToUtf8();
  if (told.empty() || told == named) return text;
  for (std::size_t at = text.find(told); at != std::string::npos; at = text.find(told, at + named.size())) {
    text.replace(at, told.size(), named);
  }
  return text;
}

}  // namespace

CTavrinSketchUpReader::CTavrinSketchUpReader() : data_(std::make_unique<CTavrinSketchUpReaderData>()) {}

CTavrinSketchUpReader::~CTavrinSketchUpReader() = default;

void CTavrinSketchUpReader::SetTemporaryFolder(CTavrinString folder) {
  data_->privateFolderParent.clear();
  data_->CloseTemporaryFolder();
  data_->temporaryFolder = MakeFolder(folder, &data_->temporaryFolderProblem, &data_->temporaryFolderDescriptor);
}

void CTavrinSketchUpReader::SetTemporaryFolderFromEnvironment() {
  if (const char* folder = std::getenv("TAVRIN_TEMP_DIR")) {
    if (IsValidUtf8(folder)) return SetTemporaryFolder(CTavrinString(folder));
    data_->privateFolderParent.clear();
    data_->CloseTemporaryFolder();
    data_->temporaryFolder = CTavrinString();
    data_->temporaryFolderProblem = NotUtf8Problem("TAVRIN_TEMP_DIR", folder);
    return;
  }
  data_->CloseTemporaryFolder();
  data_->temporaryFolder = CTavrinString();
  data_->temporaryFolderProblem.clear();
  data_->privateFolderParent.clear();
  const char* system = std::getenv("TMPDIR");
  if (system != nullptr && !IsValidUtf8(system)) {
    data_->temporaryFolderProblem = NotUtf8Problem("TMPDIR", system);
    return;
  }
  data_->privateFolderParent = SystemTemporaryFolder();
}

CTavrinDocument* CTavrinSketchUpReader::Read(CTavrinString path) {
  // The folder of an earlier Read stays with its images, which that document's materials name.
  data_->privateFolder.reset();
  data_->componentFolder.clear();
  CTavrinDocument* document = nullptr;
  try {
    document = ReadSkpModel(*data_, path);
  } catch (const CTavrinSketchUpReaderError& error) {
    WriteErrorLog(error.what());
  } catch (const ComponentCallError& error) {
    WriteErrorLog(OneLine(WithFolderNamed(error.what(), *data_)) + '\n');
  } catch (const std::bad_alloc&) {
    WriteErrorLog(kOutOfMemory);
  }
  if (data_->privateFolder) {
    // Nothing names the images of a failed import; a model without images leaves no empty folder.
    if (document == nullptr) {
      data_->privateFolder->Remove();
      data_->privateFolder.reset();
    } else if (data_->privateFolder->RemoveIfEmpty()) {
      data_->privateFolder.reset();
    }
  }
  return document;
}

std::unique_ptr<Platform::PrivateFolder> CTavrinSketchUpReader::TakePrivateFolder() {
  return std::move(data_->privateFolder);
}

CTavrinString CTavrinSketchUpReader::TempFolderPath() {
  if (const char* folder = std::getenv("TAVRIN_TEMP_DIR")) return CTavrinString(folder);
  return CTavrinString(SystemTemporaryFolder().c_str());
}

CTavrinString CTavrinSketchUpReader::MakeFolderPath(CTavrinString folder) {
  std::string problem;
  int descriptor = -1;
  const CTavrinString made = MakeFolder(folder, &problem, &descriptor);
  if (descriptor >= 0) ::close(descriptor);
  return made;
}

std::size_t CTavrinSketchUpReader::ExpectedHeapBytes(const CTavrinString& path) {
  struct stat status {};
  if (::stat(path.ToUtf8().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return 0;
  return static_cast<std::size_t>(status.st_size) * kHeapBytesPerDescriptionByte;
}

}  // namespace Tavrin
