#pragma once
// The plumbing of the component's COM objects: reference counting and QueryInterface, the document
// state every object of one opened model shares, and the private identity through which the texture
// writer recognises the component's own faces, groups and instances.

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

#include "components/sketchup_reader/hooks.h"
#include "components/sketchup_reader/model.h"
#include "components/sketchup_reader/object_pool.h"

namespace Tavrin::SketchUpReader {

class MaterialObject;

// One opened model: the validated model and its material objects, one per material, so that a
// material is the same object wherever it is reached. Counted by every object of the document;
// the material objects count on it rather than on themselves.
class DocumentState {
 public:
  explicit DocumentState(std::unique_ptr<Model> model);
  DocumentState(const DocumentState&) = delete;
  DocumentState& operator=(const DocumentState&) = delete;

  std::uint32_t AddRef() { return ++references_; }
  std::uint32_t Release();

  const Model& model() const { return *model_; }
  // The material object of `index` (kNoMaterial: null), without a new reference.
  MaterialObject* Material(std::int32_t index) const;

 private:
  ~DocumentState();

  std::unique_ptr<Model> model_;
  std::vector<MaterialObject*> materials_;
  std::uint32_t references_ = 0;
};

// Holds one reference to a document state.
class StateRef {
 public:
  StateRef() = default;
  explicit StateRef(DocumentState* state) : state_(state) {
    if (state_ != nullptr) state_->AddRef();
  }
  StateRef(const StateRef& other) : StateRef(other.state_) {}
  StateRef& operator=(const StateRef&) = delete;
  ~StateRef() {
    if (state_ != nullptr) state_->Release();
  }
  DocumentState* get() const { return state_; }
  DocumentState* operator->() const { return state_; }

 private:
  DocumentState* state_ = nullptr;
};

enum class EntityKind : std::uint8_t { kFace, kGroup, kInstance, kUvHelper };

// Private to the component: answered by its faces, groups, instances and UV helpers only.
struct EntityIdentity : IUnknown {
  static constexpr GUID kIid = MakeGuid("9c4e1a7b-2d3f-4b8e-a615-70f2c9d8e341");
  static constexpr const char* kName = "EntityIdentity";
  virtual DocumentState* Document() = 0;
  virtual EntityKind Kind() = 0;
  virtual std::size_t Index() = 0;
};

// The component's object behind `object` when it is one of its own faces, groups, instances or UV
// helpers (the reference it carries is released at once; the caller holds `object`); else null.
EntityIdentity* FindIdentity(IUnknown* object);

// The ComponentErrorInfo every object answers: it reports the component's last failure.
ComponentErrorInfo* TheErrorInfo();

namespace Detail {
template <class Interface>
bool Matches(const GUID& iid) {
  if (iid == Interface::kIid) return true;
  if constexpr (requires { typename Interface::BaseInterface; }) return Matches<typename Interface::BaseInterface>(iid);
  return false;
}
}  // namespace Detail

// IUnknown for an object implementing `Interfaces`; the first one is its canonical IUnknown.
template <class First, class... Others>
class ComObject : public First, public Others... {
 public:
  HRESULT QueryInterface(const GUID& iid, void** object) override {
    if (object == nullptr) return Fail(E_POINTER, "QueryInterface: null out argument");
    *object = nullptr;
    if (const HRESULT refused = CheckRefusal(iid); Failed(refused)) return refused;
    if (iid == ComponentErrorInfo::kIid) {
      *object = TheErrorInfo();
      return S_OK;
    }
    void* found = nullptr;
    if (iid == IUnknown::kIid || Detail::Matches<First>(iid)) {
      found = static_cast<First*>(this);
    } else {
      // The first interface that matches wins.
      static_cast<void>(((Detail::Matches<Others>(iid) && (found = static_cast<Others*>(this)) != nullptr) || ...));
    }
    if (found == nullptr) return E_NOINTERFACE;
    AddRef();
    *object = found;
    return S_OK;
  }
  std::uint32_t AddRef() override { return ++references_; }
  std::uint32_t Release() override {
    const std::uint32_t left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // The object as its canonical IUnknown.
  IUnknown* Canonical() { return static_cast<First*>(this); }

  // Every object lives in the ObjectPool: MakeObject makes them, Release gives their slot back.
  static constexpr bool kInObjectPool = true;
  static void* operator new(std::size_t) = delete;
  static void* operator new(std::size_t, const std::nothrow_t&) = delete;
  static void operator delete(void* memory, std::size_t size) noexcept { ObjectPool::Release(memory, size); }

 protected:
  ComObject() = default;
  virtual ~ComObject() = default;

 private:
  std::uint32_t references_ = 1;
};

// A new object with one reference, or null when out of memory.
template <class T, class... Args>
T* MakeObject(Args&&... args) {
  static_assert(T::kInObjectPool, "the component's objects live in its ObjectPool");
  static_assert(alignof(T) <= __STDCPP_DEFAULT_NEW_ALIGNMENT__, "the ObjectPool's slots are aligned to 16 bytes only");
  void* memory = ObjectPool::Allocate(sizeof(T));
  if (memory == nullptr) return nullptr;
  try {
    return ::new (memory) T(std::forward<Args>(args)...);
  } catch (...) {
    ObjectPool::Release(memory, sizeof(T));
    throw;
  }
}

// Hands `object` (one reference) to an out argument as `Interface`; E_OUTOFMEMORY for null.
template <class Interface, class T, class Out>
HRESULT Hand(T* object, Out** out) {
  if (object == nullptr) return Fail(E_OUTOFMEMORY, "out of memory");
  *out = static_cast<Interface*>(object);
  return S_OK;
}

// The first lines of every operation: the test hooks, then a null out argument.
#define TAVRIN_OPERATION(Interface, Name, out)                                          \
  if (const HRESULT hooked = CheckHook(Operation::Interface##_##Name); Failed(hooked)) { \
    if (out != nullptr) *out = {};                                                      \
    return hooked;                                                                      \
  }                                                                                     \
  if (out == nullptr) return Fail(E_POINTER, #Interface "::" #Name ": null out argument"); \
  *out = {}

// The same for an operation that fills a caller's buffer: nothing is written before the buffer's
// room is checked.
#define TAVRIN_BULK_OPERATION(Interface, Name, buffer)                                 \
  if (const HRESULT hooked = CheckHook(Operation::Interface##_##Name); Failed(hooked)) { \
    return hooked;                                                                      \
  }                                                                                     \
  if (buffer == nullptr) return Fail(E_POINTER, #Interface "::" #Name ": null buffer")

}  // namespace Tavrin::SketchUpReader
