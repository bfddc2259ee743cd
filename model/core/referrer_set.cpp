/*
 * Implements the referrer set. Up to six members sit in inline_ and are scanned linearly; past
 * that they move to a power-of-two open-addressed table with linear probing. capacity_ tells which
 * member of the union is live, with 0 meaning inline_. Insert doubles the table to keep it at most
 * half full. Erase shifts cluster members back instead of leaving tombstones, and it halves sparse
 * tables.
 */
#include "model/core/referrer_set.h"

#include <cstring>
#include <new>

namespace Tavrin {

CTavrinReferrerSet::~CTavrinReferrerSet() { Release(); }

void CTavrinReferrerSet::Release() noexcept {
  if (capacity_ != 0) delete[] slots_;
  capacity_ = 0;
  size_ = 0;
  for (auto& slot : inline_) slot = nullptr;
}

std::uint32_t CTavrinReferrerSet::Home(const CTavrinID* handle) const {
  // Handles are at least 8-byte aligned; the multiply spreads the remaining bits over the top ones.
  const auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(handle)) >> 3;
  return static_cast<std::uint32_t>((bits * 0x9E3779B97F4A7C15ULL) >> 32) & (capacity_ - 1);
}

std::uint32_t CTavrinReferrerSet::Find(const CTavrinID* handle) const {
  // The probe always stops, because the table is never more than half full and so an empty slot
  // ends every probe.
  for (std::uint32_t i = Home(handle);; i = (i + 1) & (capacity_ - 1)) {
    if (slots_[i] == handle) return i;
    if (!slots_[i]) return capacity_;
  }
}

void CTavrinReferrerSet::Place(CTavrinID* handle) {
  std::uint32_t i = Home(handle);
  while (slots_[i]) i = (i + 1) & (capacity_ - 1);
  slots_[i] = handle;
}

void CTavrinReferrerSet::RemoveAt(std::uint32_t hole) {
  const std::uint32_t mask = capacity_ - 1;
  slots_[hole] = nullptr;
  for (std::uint32_t i = (hole + 1) & mask; slots_[i]; i = (i + 1) & mask) {
    // A member may fill the hole when the hole lies on its probe path, between its home and i.
    const std::uint32_t home = Home(slots_[i]);
    // Distances run forward modulo the table size. With 16 slots and hole 3, a member at 5 whose
    // home is 2 moves to 3, since it is 3 from home and 2 from the hole. A member at 5 whose home
    // is 4 stays.
    if (((i - home) & mask) >= ((i - hole) & mask)) {
      slots_[hole] = slots_[i];
      slots_[i] = nullptr;
      hole = i;
    }
  }
}

void CTavrinReferrerSet::Rehash(std::uint32_t capacity) {
  auto* slots = new CTavrinID*[capacity]();
  CTavrinID* members[kInline];
  const bool wasInline = capacity_ == 0;
  CTavrinID** old = wasInline ? members : slots_;
  const std::uint32_t oldCapacity = wasInline ? size_ : capacity_;
  // The inline members are copied before slots_ is written, because slots_ shares storage with
  // inline_[0]. Inline members fill indices 0 to size_-1.
  if (wasInline) std::memcpy(members, inline_, sizeof(members));
  slots_ = slots;
  capacity_ = capacity;
  for (std::uint32_t i = 0; i < oldCapacity; ++i) {
    if (old[i]) Place(old[i]);
  }
  if (!wasInline) delete[] old;
}

bool CTavrinReferrerSet::Contains(const CTavrinID* handle) const {
  if (!handle) return false;
  if (capacity_ == 0) {
    for (std::uint32_t i = 0; i < size_; ++i) {
      if (inline_[i] == handle) return true;
    }
    return false;
  }
  return Find(handle) != capacity_;
}

bool CTavrinReferrerSet::Insert(CTavrinID* handle) {
  if (!handle || Contains(handle)) return false;
  if (capacity_ == 0 && size_ < kInline) {
    inline_[size_++] = handle;
    return true;
  }
  // The seventh member moves everything into 16 slots. With 8 members, the ninth gives (8+1)*2 =
  // 18 > 16, which doubles the table to 32.
  if (capacity_ == 0 || (size_ + 1) * 2 > capacity_) Rehash(capacity_ == 0 ? kMinTable : capacity_ * 2);
  Place(handle);
  ++size_;
  return true;
}

bool CTavrinReferrerSet::Erase(CTavrinID* handle) {
  if (!handle) return false;
  if (capacity_ == 0) {
    for (std::uint32_t i = 0; i < size_; ++i) {
      if (inline_[i] == handle) {
        // Moving the last member into the gap keeps inline_ dense, since Contains and ForEach scan
        // only the first size_ entries.
        inline_[i] = inline_[--size_];
        inline_[size_] = nullptr;
        return true;
      }
    }
    return false;
  }
  const std::uint32_t at = Find(handle);
  if (at == capacity_) return false;
  RemoveAt(at);
  --size_;
  // The table shrinks once one slot in eight or fewer is used, never below 16 slots or back to
  // inline_; 32 slots drop to 16 when 4 members remain. Rehash allocates before changing anything,
  // so a failure leaves the set intact.
  if (capacity_ > kMinTable && size_ * 8 <= capacity_) {
    try {
      Rehash(capacity_ / 2);
    } catch (const std::bad_alloc&) {
      // The larger table still holds every member; only the walk stays longer.
    }
  }
  return true;
}

bool CTavrinReferrerSet::Replace(CTavrinID* from, CTavrinID* to) noexcept {
  if (!from || !to || from == to || Contains(to)) return false;
  if (capacity_ == 0) {
    for (std::uint32_t i = 0; i < size_; ++i) {
      if (inline_[i] == from) {
        inline_[i] = to;
        return true;
      }
    }
    return false;
  }
  const std::uint32_t at = Find(from);
  if (at == capacity_) return false;
  // Removing first leaves the free slot that Place needs; the size, and so the table, is unchanged.
  RemoveAt(at);
  Place(to);
  return true;
}

void CTavrinReferrerSet::MoveTo(CTavrinReferrerSet& target) noexcept {
  target.Release();
  target.size_ = size_;
  target.capacity_ = capacity_;
  if (capacity_ == 0) {
    std::memcpy(target.inline_, inline_, sizeof(inline_));
  } else {
    // The table pointer passes to the target, and this set forgets it below without freeing it.
    target.slots_ = slots_;
  }
  capacity_ = 0;
  size_ = 0;
  for (auto& slot : inline_) slot = nullptr;
}

}  // namespace Tavrin
