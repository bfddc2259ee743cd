/*
 * Builds the error raised when a component operation fails, and the helpers that fill it in.
 * Describe formats the message text. DescribeFailure asks the failing object for its own
 * description through ComponentErrorInfo. RaiseComponentCallError combines the two and throws.
 * IsSameObject compares two pointers by the IUnknown each answers, which also raises through
 * RaiseComponentCallError when a query is refused.
 */
#include "platform/com/component_call.h"

#include <cstdio>

#include "platform/utf.h"

namespace Tavrin::Platform::Com {
namespace {

std::string Describe(HRESULT status, const std::string& interfaceName, const std::string& operation,
                     const std::string& text) {
  char code[16];
  // The cast to unsigned prints a negative HRESULT as its bit pattern: -1 becomes "0xFFFFFFFF".
  // Ten characters plus the terminator fit in the 16 bytes.
  std::snprintf(code, sizeof code, "0x%08X", static_cast<unsigned>(status));
  std::string message = interfaceName + "::" + operation + " failed with HRESULT " + code;
  // The colon and text are appended only for a non-empty description, so an object that offers
  // none leaves the message ending at the code.
  if (!text.empty()) message += ": " + text;
  return message;
}

}  // namespace

ComponentCallError::ComponentCallError(HRESULT status, std::string interfaceName, std::string operation,
                                       std::string text)
    : std::runtime_error(Describe(status, interfaceName, operation, text)),
      status_(status),
      interfaceName_(std::move(interfaceName)),
      operation_(std::move(operation)),
      text_(std::move(text)) {}

std::string DescribeFailure(IUnknown* object) {
  if (object == nullptr) return {};
  void* answer = nullptr;
  // A refused query or a null answer means the object offers no description, and the result is
  // empty rather than an error.
  if (Failed(object->QueryInterface(ComponentErrorInfo::kIid, &answer)) || answer == nullptr) return {};
  ComPtr<ComponentErrorInfo> info(static_cast<ComponentErrorInfo*>(answer));
  BstrHolder text;
  if (Failed(info->GetDescription(text.Receive()))) return {};
  // A null string from the holder is read as empty text. The length comes from the holder, not
  // from a terminator.
  return Platform::Utf16ToUtf8(std::u16string_view(text.Get() ? text.Get() : u"", text.Length()));
}

void RaiseComponentCallError(HRESULT status, const char* interfaceName, const char* operation, IUnknown* object) {
  // With a null object and E_POINTER there is no object to ask, so a fixed text takes the place of
  // DescribeFailure.
  std::string text = object == nullptr && status == E_POINTER ? "called through a null interface pointer"
                                                              : DescribeFailure(object);
  throw ComponentCallError(status, interfaceName, operation, std::move(text));
}

bool IsSameObject(IUnknown* a, IUnknown* b) {
  // Equal pointers, including two nulls, are one object without any query.
  if (a == b) return true;
  if (a == nullptr || b == nullptr) return false;
  const auto identity = [](IUnknown* object) {
    void* answer = nullptr;
    const HRESULT status = object->QueryInterface(IUnknown::kIid, &answer);
    ComPtr<IUnknown> held(static_cast<IUnknown*>(answer));
    // A success status with a null answer is reported as E_POINTER, so the raised error still
    // carries a failing status.
    if (Failed(status) || !held) {
      RaiseComponentCallError(Failed(status) ? status : E_POINTER, IUnknown::kName, "QueryInterface", object);
    }
    return held;
  };
  const ComPtr<IUnknown> first = identity(a);
  const ComPtr<IUnknown> second = identity(b);
  // Under the COM identity rule, querying one object for IUnknown always gives the same pointer,
  // so equal identities mean one object.
  return first.Get() == second.Get();
}

}  // namespace Tavrin::Platform::Com
