#pragma once
// CTavrinReferenced and CTavrinObject: the root of every model class.

#include <cassert>
#include <type_traits>

#include "model/core/forward.h"

namespace Tavrin {

// A class whose objects are shared by count. Entities are not: they delete AddReference, because
// their document's lists own them, and so no count operation compiles for them.
template <class T>
concept CountedByReference = std::is_base_of_v<CTavrinReferenced, T> && requires(T& object) { object.AddReference(); };

// An intrusive reference count. Objects start at 0; a holder that keeps an object adds one with
// AddReference and gives it back with ReleaseReference (CTavrinRef does both). Entities are owned by
// their document and are not counted; only objects shared by pointer (helpers, behaviours) rely on the
// count.
class CTavrinReferenced {
 public:
  CTavrinReferenced() = default;
  // A copy is a new object: it starts with no holders.
  CTavrinReferenced(const CTavrinReferenced&) : referenceCount_(0) {}
  // Assignment copies values, never holders: the count stays this object's own.
  CTavrinReferenced& operator=(const CTavrinReferenced&) { return *this; }
  virtual ~CTavrinReferenced() = default;

  void AddReference() { ++referenceCount_; }
  int GetReferenceCount() const { return referenceCount_; }

  // Gives back the reference held through `holder`. When it was the last one the object is deleted
  // and `holder` becomes null; otherwise `holder` keeps its pointer. A null holder changes nothing.
  // The caller must hold a reference: releasing an object whose count is 0 is a fault of the caller
  // (asserted); the object is then left alone rather than deleted under its owner.
  template <class T>
    requires CountedByReference<T>
  static void ReleaseReference(T*& holder) {
    if (holder == nullptr) return;
    CTavrinReferenced* object = holder;
    assert(object->referenceCount_ > 0 && "ReleaseReference without a reference");
    if (object->referenceCount_ <= 0) return;
    if (--object->referenceCount_ == 0) {
      delete object;
      holder = nullptr;
    }
  }

 private:
  int referenceCount_ = 0;
};

// An empty level of the class chain, kept so that the model's classes share one ancestry.
class CTavrinObject : public CTavrinReferenced {};

}  // namespace Tavrin
