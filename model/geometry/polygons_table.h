#pragma once
// CTavrinPolygonsTable and its CTavrinPolygon: a geometry's faces as positions in its vertices table.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "model/core/forward.h"
#include "model/core/entity.h"
#include "model/geometry/block_pool.h"

namespace Tavrin {

// The vertex positions of one polygon: up to four entries inline, more on the heap, so that the
// millions of triangles and quadrilaterals of a model cost no allocation of their own. The heap
// block's address and capacity share the room of the inline entries, which is only 4-byte aligned:
// 20 bytes in all, so that a polygon's other fields follow without padding.
class CTavrinPolygonIndices {
 public:
  CTavrinPolygonIndices() = default;
  CTavrinPolygonIndices(const CTavrinPolygonIndices& other) { Assign(other.Data(), other.Size()); }
  CTavrinPolygonIndices& operator=(const CTavrinPolygonIndices& other) {
    if (this != &other) Assign(other.Data(), other.Size());
    return *this;
  }
  ~CTavrinPolygonIndices() {
    if (onHeap_) delete[] HeapBlock();
  }

  int Size() const { return static_cast<int>(size_); }
  const int* Data() const { return onHeap_ ? HeapBlock() : inline_; }
  int* Data() { return onHeap_ ? HeapBlock() : inline_; }
  int operator[](int k) const { return Data()[k]; }
  int& operator[](int k) { return Data()[k]; }
  const int* begin() const { return Data(); }
  const int* end() const { return Data() + size_; }
  int* begin() { return Data(); }
  int* end() { return Data() + size_; }

  // Replaces the entries by the first n of `values` (none for n <= 0).
  void Assign(const int* values, int n);
  // New entries are 0.
  void Resize(int n);
  void Append(int value);

 private:
  static constexpr std::uint32_t kInline = 4;

  std::uint32_t Capacity() const {
    if (!onHeap_) return kInline;
    std::uint32_t capacity;
    std::memcpy(&capacity, inline_ + kCapacityAt, sizeof(capacity));
    return capacity;
  }
  int* HeapBlock() const {
    int* block;
    std::memcpy(&block, inline_, sizeof(block));
    return block;
  }
  void SetHeapBlock(int* block, std::uint32_t capacity) {
    std::memcpy(inline_, &block, sizeof(block));
    std::memcpy(inline_ + kCapacityAt, &capacity, sizeof(capacity));
  }
  void Reserve(std::uint32_t capacity);

  // The entries while onHeap_ is 0; once they have moved to a block of their own, the block's address
  // (in the room of the first two) and its capacity.
  static constexpr std::size_t kPointerBytes = sizeof(int*);
  static constexpr std::uint32_t kCapacityAt = kPointerBytes / sizeof(int);
  static_assert(kCapacityAt < kInline);
  int inline_[kInline] = {0, 0, 0, 0};
  std::uint32_t size_ : 31 = 0;
  std::uint32_t onHeap_ : 1 = 0;
};

// A polygon's vertex positions (0-based) with a flag and two attributes that the system only
// carries.
//
// Behavior and limitations:
// - A polygon created empty holds the three entries 0, 0, 0 with count 0; producers that fill it
//   corner by corner write the first three entries in place, append further corners and keep count
//   as the number of corners. A polygon created from positions holds exactly those, count included.
// - The face operations (splitting, used vertices, facing test, SetTriangle) read all entries; the
//   record uses count.
struct CTavrinPolygon {
  CTavrinPolygonIndices indices;
  int attribute1 = 0;
  int attribute2 = 0;
  // The count shares its word with the flag: a polygon takes 32 bytes, and a table of millions of
  // them a fifth less memory than with a word each. A count never exceeds 2^31 - 1.
  std::uint32_t count : 31 = 0;
  bool flag : 1 = false;

  // Empty: three entries 0, count 0.
  CTavrinPolygon();
  // The first n positions (none for n <= 0), count n (0 for n <= 0).
  CTavrinPolygon(const int* positions, int n, bool flag, int attribute1, int attribute2);

  // Bool flag, Int attribute 1, Int attribute 2, Int count, then count Ints (entries past the end
  // of the array are written as 0).
  bool Save(CTavrinArchiveBase& archive) const;
  // Into a polygon created empty: at least three entries afterwards, the first count of them read.
  // A negative count is corrupt: false, and the count is left as it was.
  bool Load(CTavrinArchiveBase& archive);
};

// Behavior and limitations:
// - Owns its polygons, in blocks (CTavrinBlockPool): a polygon keeps its address until the table is
//   destroyed (AddEmptyPolygon hands it out for filling). Triangles and quadrilaterals keep their
//   corners inside the polygon, so appending them allocates nothing per polygon.
// - Keeps no users.
// - The record: the entity record, Int(size), every polygon's record, Bool(quads split).
class CTavrinPolygonsTable : public CTavrinEntity {
 public:
  static CTavrinPolygonsTable* Create(CTavrinDocument* document);

  CTavrinPolygonsTable() = default;
  ~CTavrinPolygonsTable() override;

  int GetType() const override;
  bool Save(CTavrinArchiveBase& archive) override;
  // Appends the polygons read; a negative polygon count, in the table or in a polygon, answers false.
  bool Load(CTavrinArchiveBase& archive) override;

  // Answers the new polygon for the caller to fill.
  virtual CTavrinPolygon* AddEmptyPolygon(bool flag, int attribute1, int attribute2);
  // Answer the new polygon's position.
  virtual int AddTriangle(int i0, int i1, int i2, bool flag, int attribute1, int attribute2);
  virtual int AddPolygon(const int* positions, int n, bool flag, int attribute1, int attribute2);
  // Null when position is not below GetSize().
  virtual const CTavrinPolygon* GetPolygon(unsigned position) const;
  virtual CTavrinPolygon* GetPolygon(unsigned position);
  virtual unsigned GetSize() const;
  // Calls f(polygon) for every polygon in position order: for whole-table passes, much cheaper than
  // GetPolygon per position. f must not add polygons.
  template <class F>
  void ForEachPolygon(F&& f) const {
    polygons_.ForEach(f);
  }
  template <class F>
  void ForEachPolygon(F&& f) {
    polygons_.ForEach(f);
  }
  // Copies the first three entries of `triangle` (0 for the ones it lacks) into the polygon at
  // `position`, which is first grown to three entries when shorter; count stays. Nothing when there
  // is no polygon there or `triangle` has more than three entries.
  virtual void SetTriangle(unsigned position, const CTavrinPolygon& triangle);

  // Appends the triangle (q0, q3, q2) for every polygon of exactly four entries (q0, q1, q2, q3),
  // with its flag and attributes; the quadrilateral keeps its four entries, so readers of the first
  // three entries see (q0, q1, q2) and (q0, q3, q2). Runs once per table.
  void SplitQuads();
  bool AreQuadsSplit() const { return quadsSplit_; }

  // Makes room for `count` polygons in all; for producers that know how many they will append. The
  // room is rounded up to a power of two: SplitQuads later appends a triangle per quadrilateral, and
  // the spare room takes them without a block of their own.
  void Reserve(unsigned count) {
    polygons_.Reserve(std::bit_ceil(std::size_t{count}));
    polygons_.ReserveForAppending(count);
  }

 private:
  CTavrinBlockPool<CTavrinPolygon> polygons_;
  bool quadsSplit_ = false;
};

// Every position that the table's polygons use, once each, ascending. `result` is emptied first.
void CollectUsedVertexIndices(const CTavrinPolygonsTable* table, std::vector<int>& result);

// Whether the polygon's first triangle winds counter-clockwise about the normal stored for its
// first vertex: false only when (p1 - p0) x (p2 - p1) . n is negative. True when a table is absent,
// the polygon is null or it has fewer than three entries.
bool IsPolygonFacingNormal(const CTavrin3DVectorsTable* vertices, const CTavrinPolygon* polygon,
                           const CTavrin3DVectorsTable* normals);

}  // namespace Tavrin
