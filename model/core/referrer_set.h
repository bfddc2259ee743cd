#pragma once
// CTavrinReferrerSet: the set of handles that cache one entity.

#include <cstddef>
#include <cstdint>

#include "model/core/forward.h"

namespace Tavrin {

// A set of handle addresses without a heap node per member: almost every entity is cached by its own
// handle and a few holders at a time (a 3D object: its parent's child entry and the user lists of its
// geometry, texture coordinates and material), so the first six members live in the object itself.
// Past that the members move to an open-addressed table that keeps at most half its slots in use
// and deletes by shifting back (no tombstones), so adding and removing stay O(1) on average however
// many handles come and go; the table halves when it becomes sparse, so a walk costs in proportion
// to the members.
//
// Behavior and limitations:
// - Insert of a member already present changes nothing; Erase of an absent one changes nothing.
// - The order of ForEach is unspecified and changes as members come and go.
// - Replace never allocates; Insert allocates only when the members outgrow the inline slots or the
//   table, Erase only when the table shrinks (and keeps the larger table if that fails).
class CTavrinReferrerSet {
 public:
  CTavrinReferrerSet() = default;
  CTavrinReferrerSet(const CTavrinReferrerSet&) = delete;
  CTavrinReferrerSet& operator=(const CTavrinReferrerSet&) = delete;
  ~CTavrinReferrerSet();

  // True when the handle was not present and is now.
  bool Insert(CTavrinID* handle);
  // True when the handle was present and is now gone.
  bool Erase(CTavrinID* handle);
  // `to` takes the place of `from` when `from` is present (and `to` is not); answers whether it did.
  bool Replace(CTavrinID* from, CTavrinID* to) noexcept;
  bool Contains(const CTavrinID* handle) const;
  std::size_t Size() const { return size_; }
  bool IsEmpty() const { return size_ == 0; }

  // Calls `visit(CTavrinID*)` for every member. The set must not change meanwhile.
  template <typename Visit>
  void ForEach(Visit&& visit) const {
    if (capacity_ == 0) {
      for (std::uint32_t i = 0; i < size_; ++i) visit(inline_[i]);
      return;
    }
    for (std::uint32_t i = 0; i < capacity_; ++i) {
      if (slots_[i]) visit(slots_[i]);
    }
  }

  // Empties the set into a new one, leaving this one empty without allocation.
  void MoveTo(CTavrinReferrerSet& target) noexcept;

 private:
  static constexpr std::uint32_t kInline = 6;
  static constexpr std::uint32_t kMinTable = 16;

  std::uint32_t Home(const CTavrinID* handle) const;
  // Index of the handle's slot in the table, or capacity_ when absent.
  std::uint32_t Find(const CTavrinID* handle) const;
  // Puts a handle known to be absent into the table, which has a free slot.
  void Place(CTavrinID* handle);
  // Empties slot `hole` and shifts the following members of its cluster back.
  void RemoveAt(std::uint32_t hole);
  // Moves every member into a table of `capacity` slots (a power of two, more than twice the size).
  void Rehash(std::uint32_t capacity);
  void Release() noexcept;

  std::uint32_t size_ = 0;
  std::uint32_t capacity_ = 0;  // 0: the members are in inline_; else the slot count of slots_
  union {
    CTavrinID* inline_[kInline] = {};
    CTavrinID** slots_;
  };
};

}  // namespace Tavrin
