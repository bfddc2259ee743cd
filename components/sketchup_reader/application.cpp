// The application object and the component's entry point.

#include <new>

#include "components/sketchup_reader/description.h"
#include "components/sketchup_reader/objects.h"
#include "components/sketchup_reader/text.h"
#include "components/sketchup_reader/texture_writer.h"

namespace Tavrin::SketchUpReader {
namespace {

// Answers SketchUpDocumentCore, which is its canonical IUnknown, and SketchUpApplication;
// reference counting and QueryInterface come from ComObject.
class ApplicationObject final : public ComObject<SketchUpDocumentCore, SketchUpApplication> {
 public:
  HRESULT GetTextureWriter(IUnknown** writer) override {
    // The macro runs the test hook for this call first, then refuses a null `writer`, and clears
    // `*writer` before any work is done.
    TAVRIN_OPERATION(SketchUpDocumentCore, GetTextureWriter, writer);
    *writer = MakeTextureWriter();
    // MakeTextureWriter gives null only when it cannot allocate, so a null writer is reported as
    // out of memory.
    return *writer != nullptr ? S_OK : Fail(E_OUTOFMEMORY, "SketchUpDocumentCore::GetTextureWriter: out of memory");
  }

  // Reads and validates the whole description; a refused one answers E_FAIL, and the component's
  // error information says why.
  HRESULT OpenDocument(BSTR path, SketchUpDocument** document) override {
    // Checked first so that every later failure can leave `*document` cleared to null.
    if (document == nullptr) return Fail(E_POINTER, "SketchUpApplication::OpenDocument: null out argument");
    *document = nullptr;
    std::string file;
    // An empty name, a name that does not convert from UTF-16, or one with an embedded NUL is
    // refused; the path is later opened through c_str(), where a NUL would cut it short.
    if (SysStringLen(path) == 0 || !Utf16ToUtf8(std::u16string_view(path, SysStringLen(path)), &file) ||
        file.find('\0') != std::string::npos) {
      return Fail(E_INVALIDARG, "SketchUpApplication::OpenDocument: no usable file name");
    }
    try {
      // Throws nothing for a bad description: refusals arrive as a Description with no model and a
      // message, and only std::bad_alloc escapes to the handler below.
      Description description = ReadDescriptionFile(file);
      if (!description.model) return Fail(E_FAIL, description.error);
      // The description's hooks are installed before the check below, so a description can make
      // this very call fail.
      InstallHooks(std::move(description.hooks));
      if (const HRESULT hooked = CheckHook(Operation::SketchUpApplication_OpenDocument); Failed(hooked)) return hooked;
      // A DocumentState starts with no references; the holder on the next line adds the first one.
      auto* state = new DocumentState(std::move(description.model));
      StateRef holder(state);  // frees the state when the document cannot be made
      *document = MakeDocument(state);
    } catch (const std::bad_alloc&) {
      return Fail(E_OUTOFMEMORY, "SketchUpApplication::OpenDocument: out of memory");
    }
    return *document != nullptr ? S_OK : Fail(E_OUTOFMEMORY, "SketchUpApplication::OpenDocument: out of memory");
  }
};

}  // namespace
}  // namespace Tavrin::SketchUpReader

// The exported C entry point. The object it gives out carries the one reference that MakeObject
// set, and a null out argument returns E_POINTER without writing anything.
extern "C" __attribute__((visibility("default"))) Tavrin::Platform::Com::HRESULT GetSketchUpSkpApplication(
    Tavrin::Platform::Com::SketchUpDocumentCore** application) {
  using namespace Tavrin::SketchUpReader;
  if (application == nullptr) return E_POINTER;
  *application = MakeObject<ApplicationObject>();
  // MakeObject returns null when the ObjectPool has no room.
  return *application != nullptr ? S_OK : E_OUTOFMEMORY;
}
