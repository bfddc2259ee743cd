#include "exchange/sketchup/sketchup_reader.h"

#include <fcntl.h>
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
#include "platform/file_probe.h"
#include "platform/write_path.h"

namespace Tavrin {
namespace {

using namespace Platform::Com;

constexpr const char* kInputNotFound = "input File (.skp) couldn't be found";
constexpr const char* kComponentNotFound = "Could not load SketchUp Reader, can't find dll";
constexpr const char* kEntryNotFound = "Could not find the SKP Application!";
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

CTavrinDocument* ReadSkpModel(CTavrinSketchUpReaderData& data, const CTavrinString& path) {
  // Without its folder the images would land in the current folder, under names no material has.
  if (!data.temporaryFolderProblem.empty()) throw CTavrinSketchUpReaderError(data.temporaryFolderProblem);
  const ComPtr<SketchUpEntities> entities = OpenSkpDocument(data, path);
  data.scene = CTavrinDocument::CreateDocument(true);
  ReadSkpCameras(data);

  data.ClearMaterialMaps();
  Tavrin::Detail::LoadSkpEntityTextures(data, entities.Get());
  Tavrin::Detail::BuildSkpEntities(data, entities.Get());
  const BstrHolder folder = ToBstr(data.temporaryFolder);
  TAVRIN_COM_RAISING(data.textureWriter.Get(), SketchUpTextureWriter, WriteAllTextures, folder.Get(), 0);
  AssignSkpTextureFiles(data);
  data.ClearMaterialMaps();

  data.scene->FixNormalsOrientation();
  return data.scene;
}

// Rewrites "error_log.txt" in the current folder with `text`; a log that cannot be written is let go,
// as is a link there that the rule for shared folders does not follow. Allocates nothing, so that it
// serves when memory has run out.
void WriteErrorLog(std::string_view text) {
  const int log = Platform::OpenForWriting("error_log.txt", O_WRONLY | O_CREAT | O_TRUNC);
  if (log < 0) return;
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t put = ::write(log, text.data() + done, text.size() - done);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) break;
    done += static_cast<std::size_t>(put);
  }
  ::close(log);
}

// The component's description may span lines; the log keeps one line per failure.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

std::string CleanAbsolute(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path absolute = std::filesystem::absolute(folder, error);
  if (error) return {};
  std::string text = absolute.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

// MakeFolderPath, with the reason in `problem` (one line) when it answers empty.
CTavrinString MakeFolder(const CTavrinString& folder, std::string* problem) {
  problem->clear();
  std::string absolute = CleanAbsolute(folder.IsEmpty() ? std::filesystem::path(".") : std::filesystem::path(folder.ToUtf8()));
  if (absolute.empty()) {
    *problem = OneLine("The folder for texture images " + folder.ToUtf8() + " has no absolute path") + '\n';
    return CTavrinString();
  }
  std::error_code error;
  std::filesystem::create_directories(absolute, error);
  std::error_code kindError;
  if (!std::filesystem::is_directory(absolute, kindError)) {
    const std::string reason = error ? error.message() : "it is not a folder";
    *problem = OneLine("The folder for texture images " + absolute + " cannot be made: " + reason) + '\n';
    return CTavrinString();
  }
  if (absolute.back() != '/') absolute += '/';
  return CTavrinString(absolute.c_str());
}

}  // namespace

CTavrinSketchUpReader::CTavrinSketchUpReader() : data_(std::make_unique<CTavrinSketchUpReaderData>()) {}

CTavrinSketchUpReader::~CTavrinSketchUpReader() = default;

void CTavrinSketchUpReader::SetTemporaryFolder(CTavrinString folder) {
  data_->temporaryFolder = MakeFolder(folder, &data_->temporaryFolderProblem);
}

CTavrinDocument* CTavrinSketchUpReader::Read(CTavrinString path) {
  try {
    return ReadSkpModel(*data_, path);
  } catch (const CTavrinSketchUpReaderError& error) {
    WriteErrorLog(error.what());
  } catch (const ComponentCallError& error) {
    WriteErrorLog(OneLine(error.what()) + '\n');
  } catch (const std::bad_alloc&) {
    WriteErrorLog(kOutOfMemory);
  }
  return nullptr;
}

CTavrinString CTavrinSketchUpReader::TempFolderPath() {
  if (const char* folder = std::getenv("TAVRIN_TEMP_DIR")) return CTavrinString(folder);
  const char* system = std::getenv("TMPDIR");
  std::string folder = CleanAbsolute(system != nullptr && *system != '\0' ? system : "/tmp");
  if (folder.empty()) folder = "/tmp";
  if (folder.back() != '/') folder += '/';
  return CTavrinString(folder.c_str());
}

CTavrinString CTavrinSketchUpReader::MakeFolderPath(CTavrinString folder) {
  std::string problem;
  return MakeFolder(folder, &problem);
}

}  // namespace Tavrin
