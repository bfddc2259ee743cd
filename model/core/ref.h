#pragma once
// CTavrinRef: an intrusive counted pointer to a shared model object.

#include <compare>
#include <cstddef>
#include <functional>
#include <utility>

#include "model/core/referenced.h"

namespace Tavrin {

// Holds one reference on a counted object (CTavrinReferenced, never an entity) and gives it back when
// it lets go: the last holder deletes the object. Replacing the target takes the new object's reference
// before the old one is given back, so re-pointing a holder at the object it holds is safe. Holders
// compare by the object's address (sets of references are ordered that way).
//
// Behavior and limitations:
// - Constructing from a raw pointer takes a reference on it; a fresh object (count 0) is then owned by
//   this holder alone.
// - A moved-from holder is empty. One thread.
template <class T>
class CTavrinRef {
 public:
  CTavrinRef() noexcept = default;
  CTavrinRef(std::nullptr_t) noexcept {}
  explicit CTavrinRef(T* object) noexcept : object_(object) { Take(object_); }
  CTavrinRef(const CTavrinRef& source) noexcept : object_(source.object_) { Take(object_); }
  CTavrinRef(CTavrinRef&& source) noexcept : object_(std::exchange(source.object_, nullptr)) {}
  template <class U>
    requires std::is_convertible_v<U*, T*>
  CTavrinRef(const CTavrinRef<U>& source) noexcept : object_(source.Get()) {
    Take(object_);
  }
  ~CTavrinRef() { Give(object_); }

  CTavrinRef& operator=(const CTavrinRef& source) {
    Reset(source.object_);
    return *this;
  }
  CTavrinRef& operator=(CTavrinRef&& source) noexcept {
    T* taken = std::exchange(source.object_, nullptr);
    Give(std::exchange(object_, taken));
    return *this;
  }

  // Points at `object` (null: empty), taking its reference before giving back the old one.
  void Reset(T* object = nullptr) {
    Take(object);
    Give(std::exchange(object_, object));
  }

  T* Get() const noexcept { return object_; }
  T* operator->() const noexcept { return object_; }
  T& operator*() const noexcept { return *object_; }
  explicit operator bool() const noexcept { return object_ != nullptr; }

  friend bool operator==(const CTavrinRef& a, const CTavrinRef& b) noexcept { return a.object_ == b.object_; }
  friend std::strong_ordering operator<=>(const CTavrinRef& a, const CTavrinRef& b) noexcept {
    if (a.object_ == b.object_) return std::strong_ordering::equal;
    return std::less<T*>()(a.object_, b.object_) ? std::strong_ordering::less : std::strong_ordering::greater;
  }

 private:
  static void Take(T* object) noexcept {
    static_assert(CountedByReference<T>, "CTavrinRef holds counted objects only; entities belong to their document");
    if (object) object->AddReference();
  }
  static void Give(T* object) { CTavrinReferenced::ReleaseReference(object); }

  T* object_ = nullptr;
};

}  // namespace Tavrin
