#pragma once
// Calling into the SketchUp reader component from the converter: the component-call error and the
// two ways of calling. A raising call turns a failing status into a ComponentCallError; a raw call
// hands the status back without looking at it. Both raise E_POINTER for a null object.

#include <stdexcept>
#include <string>
#include <utility>

#include "platform/com/com.h"

namespace Tavrin::Platform::Com {

// A component operation that failed, or a call through a null interface pointer (E_POINTER).
// what() reads "<interface>::<operation> failed with HRESULT 0x........" followed by ": <text>" when
// there is a text.
class ComponentCallError : public std::runtime_error {
 public:
  ComponentCallError(HRESULT status, std::string interfaceName, std::string operation, std::string text);

  HRESULT Status() const { return status_; }
  const std::string& InterfaceName() const { return interfaceName_; }
  const std::string& Operation() const { return operation_; }
  // The object's own description of the failure (empty when it offers none).
  const std::string& Text() const { return text_; }

 private:
  HRESULT status_;
  std::string interfaceName_;
  std::string operation_;
  std::string text_;
};

// The failing object's description of its last failure (ComponentErrorInfo), or "" when it offers
// none. Never raises.
std::string DescribeFailure(IUnknown* object);

// Raises the component-call error for `status` from `operation` of `Interface` on `object`.
[[noreturn]] void RaiseComponentCallError(HRESULT status, const char* interfaceName, const char* operation,
                                          IUnknown* object);

// Calls `operation` on `object`; raises ComponentCallError on a null object (E_POINTER) or a
// negative status.
template <class Object, class Interface, class... Params, class... Args>
void RaisingCall(Object* object, HRESULT (Interface::*operation)(Params...), const char* operationName,
                 Args&&... args) {
  if (object == nullptr) RaiseComponentCallError(E_POINTER, Interface::kName, operationName, nullptr);
  Interface* target = object;
  const HRESULT status = (target->*operation)(std::forward<Args>(args)...);
  if (Failed(status)) RaiseComponentCallError(status, Interface::kName, operationName, target);
}

// Calls `operation` on `object` and answers its status without looking at it; only a null object
// raises (E_POINTER).
template <class Object, class Interface, class... Params, class... Args>
HRESULT RawCall(Object* object, HRESULT (Interface::*operation)(Params...), const char* operationName,
                Args&&... args) {
  if (object == nullptr) RaiseComponentCallError(E_POINTER, Interface::kName, operationName, nullptr);
  Interface* target = object;
  return (target->*operation)(std::forward<Args>(args)...);
}

// QueryInterface without looking at the status: `Wanted` or null when refused. A null object
// raises E_POINTER.
template <class Wanted>
ComPtr<Wanted> QueryRaw(IUnknown* object) {
  ComPtr<Wanted> result;
  if (object == nullptr) RaiseComponentCallError(E_POINTER, IUnknown::kName, "QueryInterface", nullptr);
  void* answer = nullptr;
  object->QueryInterface(Wanted::kIid, &answer);
  *result.Receive() = static_cast<Wanted*>(answer);
  return result;
}

// True when `a` and `b` are one object: the same pointer, or the same IUnknown once both are queried
// for it. A null pointer equals only null; a refused query raises the component-call error.
bool IsSameObject(IUnknown* a, IUnknown* b);

}  // namespace Tavrin::Platform::Com

// The same calls with the operation named once: TAVRIN_COM_RAISING(mesh, SketchUpMesh, GetPoint, 1, &point).
#define TAVRIN_COM_RAISING(object, Interface, Operation, ...) \
  ::Tavrin::Platform::Com::RaisingCall((object), &::Tavrin::Platform::Com::Interface::Operation, #Operation, __VA_ARGS__)
#define TAVRIN_COM_RAW(object, Interface, Operation, ...) \
  ::Tavrin::Platform::Com::RawCall((object), &::Tavrin::Platform::Com::Interface::Operation, #Operation, __VA_ARGS__)
