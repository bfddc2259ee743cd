/*
 * Stores polygons as lists of positions in a vertices table. CTavrinPolygonIndices grows from
 * inline storage to a heap block. CTavrinPolygon adds a flag, two attributes and a separate count
 * that Save and Load use. The table keeps polygons in a container whose elements do not move,
 * appends triangles for quadrilaterals once, and writes its record. The two free functions only
 * read a table.
 */
#include "model/geometry/polygons_table.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <stdexcept>

#include "model/geometry/3d_vertex.h"
#include "model/core/archive_base.h"
#include "model/geometry/vectors_table.h"
#include "platform/huge_pages.h"

namespace Tavrin {

void CTavrinPolygonIndices::Reserve(std::uint32_t capacity) {
  const std::uint32_t current = Capacity();
  // Asking for no more than the current capacity does nothing.
  if (capacity <= current) return;
  // The size field has 31 bits.
  if (capacity > 0x7fffffffu) throw std::length_error("a polygon of more than 2^31 - 1 corners");
  // Growth at least doubles, capped at the size field's limit. The current capacity is at most
  // 2^31 - 1, so doubling it fits in 32 bits. Example: current 4 with a request for 5 gives 8.
  const std::uint32_t grown = std::max(capacity, std::min<std::uint32_t>(current * 2, 0x7fffffffu));
  int* block = new int[grown];
  // Data() still names the old storage here, and only the size_ live entries are copied.
  std::memcpy(block, Data(), size_ * sizeof(int));
  // Inline storage belongs to the object and is not freed.
  if (onHeap_) delete[] HeapBlock();
  SetHeapBlock(block, grown);
  onHeap_ = 1;
}

void CTavrinPolygonIndices::Assign(const int* values, int n) {
  // The size is reset first, so a count of zero or less leaves the list empty.
  size_ = 0;
  if (n <= 0) return;
  Reserve(static_cast<std::uint32_t>(n));
  std::memcpy(Data(), values, static_cast<std::size_t>(n) * sizeof(int));
  size_ = static_cast<std::uint32_t>(n);
}

void CTavrinPolygonIndices::Resize(int n) {
  const std::uint32_t target = n > 0 ? static_cast<std::uint32_t>(n) : 0;
  Reserve(target);
  // Entries added by growing are zeroed. Shrinking only lowers the size and keeps the capacity.
  for (std::uint32_t k = size_; k < target; ++k) Data()[k] = 0;
  size_ = target;
}

void CTavrinPolygonIndices::Append(int value) {
  Reserve(size_ + 1);
  Data()[size_++] = value;
}

// Tables hold millions of polygons: keep them at 32 bytes.
static_assert(sizeof(CTavrinPolygon) == 32);

CTavrinPolygon::CTavrinPolygon() { indices.Resize(3); }

CTavrinPolygon::CTavrinPolygon(const int* positions, int n, bool aFlag, int anAttribute1, int anAttribute2)
    : attribute1(anAttribute1), attribute2(anAttribute2), count(n > 0 ? static_cast<std::uint32_t>(n) : 0), flag(aFlag) {
  indices.Assign(positions, n);
}

bool CTavrinPolygon::Save(CTavrinArchiveBase& archive) const {
  if (!archive.WriteBool(flag) || !archive.WriteInt(attribute1) || !archive.WriteInt(attribute2) ||
      !archive.WriteInt(static_cast<int>(count))) {
    return false;
  }
  const std::uint32_t entries = static_cast<std::uint32_t>(indices.Size());
  // Writes count entries, padding with 0 past the stored ones. Example: count 4 over three entries
  // writes those three and then a 0.
  for (std::uint32_t k = 0; k < count; ++k) {
    if (!archive.WriteInt(k < entries ? indices[static_cast<int>(k)] : 0)) return false;
  }
  return true;
}

bool CTavrinPolygon::Load(CTavrinArchiveBase& archive) {
  int readCount = 0;
  bool readFlag = false;
  const bool read = archive.ReadBool(readFlag);
  // The flag changes only after a successful read. The attributes are read straight into the
  // fields, so a failure partway leaves the earlier ones updated.
  if (read) flag = readFlag;
  if (!read || !archive.ReadInt(attribute1) || !archive.ReadInt(attribute2) || !archive.ReadInt(readCount)) {
    return false;
  }
  if (readCount < 0) return false;  // corrupt: the count stays as it was
  count = static_cast<std::uint32_t>(readCount);
  // Entries are appended as they are read, so that a corrupt count costs no memory the data does
  // not back.
  if (indices.Size() < 3) indices.Resize(3);
  // Read entries overwrite existing positions first and are appended only past the current size.
  for (std::uint32_t k = 0; k < count; ++k) {
    int position = 0;
    if (!archive.ReadInt(position)) return false;
    if (k < static_cast<std::uint32_t>(indices.Size())) {
      indices[static_cast<int>(k)] = position;
    } else {
      indices.Append(position);
    }
  }
  return true;
}

CTavrinPolygonsTable* CTavrinPolygonsTable::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinPolygonsTable>(document);
}

CTavrinPolygonsTable::~CTavrinPolygonsTable() = default;

int CTavrinPolygonsTable::GetType() const { return EntityType::kPolygonsTable; }

CTavrinPolygon* CTavrinPolygonsTable::AddEmptyPolygon(bool flag, int attribute1, int attribute2) {
  // The pointer stays valid as later polygons are added, because elements do not move.
  CTavrinPolygon& polygon = polygons_.Emplace();
  polygon.flag = flag;
  polygon.attribute1 = attribute1;
  polygon.attribute2 = attribute2;
  return &polygon;
}

int CTavrinPolygonsTable::AddTriangle(int i0, int i1, int i2, bool flag, int attribute1, int attribute2) {
  const int positions[3] = {i0, i1, i2};
  return AddPolygon(positions, 3, flag, attribute1, attribute2);
}

int CTavrinPolygonsTable::AddPolygon(const int* positions, int n, bool flag, int attribute1, int attribute2) {
  polygons_.Emplace(positions, n, flag, attribute1, attribute2);
  return static_cast<int>(polygons_.Size()) - 1;
}

const CTavrinPolygon* CTavrinPolygonsTable::GetPolygon(unsigned position) const {
  return position < polygons_.Size() ? &polygons_[position] : nullptr;
}

CTavrinPolygon* CTavrinPolygonsTable::GetPolygon(unsigned position) {
  // Casting the result back is allowed because this object is not const.
  return const_cast<CTavrinPolygon*>(static_cast<const CTavrinPolygonsTable*>(this)->GetPolygon(position));
}

unsigned CTavrinPolygonsTable::GetSize() const { return static_cast<unsigned>(polygons_.Size()); }

void CTavrinPolygonsTable::SetTriangle(unsigned position, const CTavrinPolygon& triangle) {
  CTavrinPolygon* target = GetPolygon(position);
  const int entries = triangle.indices.Size();
  // A source with more than three entries is rejected. Fewer are padded with 0, so {5, 6} writes
  // {5, 6, 0}.
  if (!target || entries > 3) return;
  if (target->indices.Size() < 3) target->indices.Resize(3);
  for (int k = 0; k < 3; ++k) target->indices[k] = k < entries ? triangle.indices[k] : 0;
}

void CTavrinPolygonsTable::SplitQuads() {
  if (quadsSplit_) return;
  // The flag is set before the loop, so later calls return at once, even for quads added since.
  quadsSplit_ = true;
  // The size is read at every step: the triangles appended here are visited too (and left alone).
  for (unsigned i = 0; i < GetSize(); ++i) {
    // Elements never move, so the reference stays valid across the append below.
    const CTavrinPolygon& quad = polygons_[i];
    if (quad.indices.Size() != 4) continue;
    // The quad itself is unchanged, and a triangle from its entries 0, 3 and 2 is appended.
    // Example: {10, 11, 12, 13} adds {10, 13, 12}.
    AddTriangle(quad.indices[0], quad.indices[3], quad.indices[2], quad.flag, quad.attribute1, quad.attribute2);
  }
}

bool CTavrinPolygonsTable::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Save(archive) || !archive.WriteInt(static_cast<int>(GetSize()))) return false;
  for (std::size_t i = 0; i < polygons_.Size(); ++i) {
    if (!polygons_[i].Save(archive)) return false;
  }
  return archive.WriteBool(quadsSplit_);
}

bool CTavrinPolygonsTable::Load(CTavrinArchiveBase& archive) {
  int n = 0;
  // A negative count is rejected. Loaded polygons are appended after any already in the table.
  if (!CTavrinEntity::Load(archive) || !archive.ReadInt(n) || n < 0) return false;
  for (int i = 0; i < n; ++i) {
    // A polygon that fails to load stays in the table as far as it was read.
    if (!polygons_.Emplace().Load(archive)) return false;
  }
  return archive.ReadBool(quadsSplit_);
}

namespace {
// Mark buffers up to this size (1 MiB) are kept for the next call on the same thread.
constexpr std::size_t kKeptMarkBytes = std::size_t{1} << 20;
}  // namespace

void CollectUsedVertexIndices(const CTavrinPolygonsTable* table, std::vector<int>& result) {
  // Cleared first, so a null table or one without entries answers an empty list.
  result.clear();
  if (!table) return;
  std::size_t total = 0;
  int lowest = INT_MAX;
  int highest = INT_MIN;
  table->ForEachPolygon([&](const CTavrinPolygon& polygon) {
    const int* positions = polygon.indices.Data();
    const int n = polygon.indices.Size();
    total += static_cast<std::size_t>(n);
    int k = 0;
    // Triangles and quadrilaterals, almost every polygon of a model, written out: a general loop
    // costs more to set up than to run for three or four entries.
    if (n == 3 || n == 4) {
      lowest = std::min({lowest, positions[0], positions[1], positions[2]});
      highest = std::max({highest, positions[0], positions[1], positions[2]});
      if (n == 4) {
        lowest = std::min(lowest, positions[3]);
        highest = std::max(highest, positions[3]);
      }
      k = n;
    }
    for (; k < n; ++k) {
      lowest = std::min(lowest, positions[k]);
      highest = std::max(highest, positions[k]);
    }
  });
  // With no entries, lowest and highest keep their start values, so the range must not be computed
  // from them.
  if (total == 0) return;

  // Computed in 64 bits, because lowest -5 with highest INT_MAX would overflow int.
  const std::int64_t range = static_cast<std::int64_t>(highest) - lowest + 1;
  // Example: 1000 corners spanning positions 0 to 2999 give a range of 3000. That is within 2000 +
  // 1024, so marks are used. Spanning 0 to 9999 falls through to the sort below.
  if (range <= static_cast<std::int64_t>(2 * total) + 1024) {
    // Dense positions (the usual case): mark them, then read the marks in order.
    // One byte per mark: cheaper to set and test than bits, and the range is at most a few times
    // the number of corners.
    // The mark buffer is kept between calls (taken out while in use); a very large one is let go.
    thread_local Platform::HugePageVector<unsigned char> spare;
    Platform::HugePageVector<unsigned char> used = std::move(spare);
    // A moved-from vector is valid but unspecified, so it is cleared before use.
    used.clear();
    Platform::ReserveOnHugePages(used, static_cast<std::size_t>(range));  // mapped at once, then filled
    used.assign(static_cast<std::size_t>(range), 0);
    std::size_t marked = 0;
    unsigned char* marks = used.data();
    table->ForEachPolygon([&](const CTavrinPolygon& polygon) {
      for (int position : polygon.indices) {
        unsigned char& mark = marks[static_cast<std::size_t>(position - static_cast<std::int64_t>(lowest))];
        // mark ^ 1 is 1 only while the mark is still 0, so each distinct position is counted once.
        marked += mark ^ 1u;
        mark = 1;
      }
    });
    Platform::ReserveOnHugePages(result, marked);
    result.resize(marked);
    int* next = result.data();
    for (std::int64_t k = 0; k < range; ++k) {
      // Reading the marks in order yields the positions sorted and without duplicates, as the sort
      // path does.
      if (marks[k]) *next++ = static_cast<int>(lowest + k);
    }
    // A larger buffer is freed when `used` goes out of scope.
    if (used.capacity() <= kKeptMarkBytes) spare = std::move(used);
    return;
  }
  // For sparse positions, all entries are gathered, then sorted and made unique.
  Platform::ReserveOnHugePages(result, total);
  table->ForEachPolygon([&](const CTavrinPolygon& polygon) {
    result.insert(result.end(), polygon.indices.begin(), polygon.indices.end());
  });
  std::sort(result.begin(), result.end());
  result.erase(std::unique(result.begin(), result.end()), result.end());
}

bool IsPolygonFacingNormal(const CTavrin3DVectorsTable* vertices, const CTavrinPolygon* polygon,
                           const CTavrin3DVectorsTable* normals) {
  // Missing tables, a missing polygon or fewer than three entries all count as facing.
  if (!vertices || !normals || !polygon || polygon->indices.Size() < 3) return true;
  const int i0 = polygon->indices[0], i1 = polygon->indices[1], i2 = polygon->indices[2];
  // Each point is copied before the next Get, which may overwrite it.
  const Platform::Vector3d p0 = vertices->GetVertex(static_cast<unsigned>(i0)).Point();
  const Platform::Vector3d p1 = vertices->GetVertex(static_cast<unsigned>(i1)).Point();
  const Platform::Vector3d p2 = vertices->GetVertex(static_cast<unsigned>(i2)).Point();
  const Platform::Vector3d n = normals->GetVertex(static_cast<unsigned>(i0)).Point();
  // The edge cross product is compared with the first corner's normal, and a dot of zero or NaN
  // counts as facing. Example: (0,0,0), (1,0,0), (1,1,0) give cross (0,0,1). Normal (0,0,1) faces,
  // and (0,0,-1) does not.
  return !(Platform::Dot(Platform::Cross(p1 - p0, p2 - p1), n) < 0.0);
}

}  // namespace Tavrin
