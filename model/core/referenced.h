#pragma once
// CTavrinReferenced and CTavrinObject: the root of every model class.

#include <type_traits>

namespace Tavrin {

// An intrusive reference count. Objects start at 0; a holder that keeps an object adds one with
// AddReference and gives it back with ReleaseReference. Entities are owned by their document and are
// not counted; only objects shared by pointer (helpers, behaviours) rely on the count.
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
  template <class T>
  static void ReleaseReference(T*& holder) {
    static_assert(std::is_base_of_v<CTavrinReferenced, T>, "only counted objects have references");
    if (holder == nullptr) return;
    CTavrinReferenced* object = holder;
    if (--object->referenceCount_ <= 0) {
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
