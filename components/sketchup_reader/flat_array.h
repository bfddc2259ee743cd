#pragma once
// FlatArray: a growing array of plain values. A large one lives in pages of its own (huge pages
// where the system offers them) and grows by remapping them rather than copying, so the millions of
// numbers of a big mesh are written once and cost few page faults.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace Tavrin::SketchUpReader {

namespace Detail {
// Grows the block at `data` (null, malloc'd, or mapped when `mapped`) to at least `neededBytes`,
// keeping its first `usedBytes`; updates `capacityBytes` and `mapped`. Throws std::bad_alloc.
void* GrowBlock(void* data, std::size_t usedBytes, std::size_t& capacityBytes, bool& mapped, std::size_t neededBytes);
void ReleaseBlock(void* data, std::size_t capacityBytes, bool mapped);
}  // namespace Detail

template <class T>
class FlatArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  FlatArray() = default;
  FlatArray(FlatArray&& other) noexcept
      : data_(std::exchange(other.data_, nullptr)),
        size_(std::exchange(other.size_, 0)),
        capacityBytes_(other.capacityBytes_),
        mapped_(other.mapped_) {
    other.capacityBytes_ = 0;
    other.mapped_ = false;
  }
  FlatArray& operator=(FlatArray&& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    const std::size_t capacityBytes = capacityBytes_;
    const bool mapped = mapped_;
    capacityBytes_ = other.capacityBytes_;
    mapped_ = other.mapped_;
    other.capacityBytes_ = capacityBytes;
    other.mapped_ = mapped;
    return *this;
  }
  FlatArray(const FlatArray&) = delete;
  FlatArray& operator=(const FlatArray&) = delete;
  ~FlatArray() { Detail::ReleaseBlock(data_, capacityBytes_, mapped_); }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  const T* data() const { return data_; }
  T* data() { return data_; }
  const T* begin() const { return data_; }
  const T* end() const { return data_ + size_; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T& operator[](std::size_t i) { return data_[i]; }

  void push_back(T value) {
    if ((size_ + 1) * sizeof(T) > capacityBytes_) Grow(size_ + 1);
    data_[size_++] = value;
  }
  void append(const T* first, const T* last) {
    const auto count = static_cast<std::size_t>(last - first);
    if ((size_ + count) * sizeof(T) > capacityBytes_) Grow(size_ + count);
    if (count > 0) std::memcpy(data_ + size_, first, count * sizeof(T));
    size_ += count;
  }
  void assign(const T* first, const T* last) {
    size_ = 0;
    append(first, last);
  }
  // Grows with `fill` or shrinks.
  void resize(std::size_t size, T fill = T{}) {
    if (size * sizeof(T) > capacityBytes_) Grow(size);
    for (std::size_t i = size_; i < size; ++i) data_[i] = fill;
    size_ = size;
  }

 private:
  void Grow(std::size_t needed) {
    if (needed > SIZE_MAX / 2 / sizeof(T)) throw std::bad_alloc();
    std::size_t capacityBytes = capacityBytes_;
    bool mapped = mapped_;
    data_ = static_cast<T*>(Detail::GrowBlock(data_, size_ * sizeof(T), capacityBytes, mapped, needed * sizeof(T)));
    capacityBytes_ = capacityBytes;
    mapped_ = mapped;
  }

  T* data_ = nullptr;
  std::size_t size_ = 0;
  // One word for both: the tree of a description holds many small arrays.
  std::size_t capacityBytes_ : 63 = 0;
  bool mapped_ : 1 = false;
};

using NumberArray = FlatArray<double>;

}  // namespace Tavrin::SketchUpReader
