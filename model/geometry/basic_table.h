#pragma once
// The backing element tables behind the model's vertex, normal and texture-coordinate tables:
// CTavrinBasicTable<T> owns its elements in a block pool; other storages derive from the two concrete
// tables and override the element operations.

#include <memory>
#include <type_traits>
#include <vector>

#include "model/core/entity_pool.h"
#include "model/core/forward.h"
#include "model/geometry/3d_vertex.h"
#include "model/geometry/block_pool.h"
#include "platform/vector3.h"

namespace Tavrin {

struct CTavrinTextureCoordinate {
  double u = 0.0;
  double v = 0.0;

  CTavrinTextureCoordinate() = default;
  CTavrinTextureCoordinate(double au, double av) : u(au), v(av) {}
};

// What a basic table keeps per element: the coordinates of a vertex, a texture coordinate as it is.
template <class T>
struct CTavrinBasicTableStorage {
  using Stored = T;
};
template <>
struct CTavrinBasicTableStorage<CTavrin3DVertex> {
  using Stored = Platform::Vector3d;
};

// Behavior and limitations:
// - Get answers a read-only reference that is valid only until the next Get on any table of the
//   same element type (other storages answer one shared element that each Get overwrites), so
//   callers copy what they need at once and change elements only through Set.
// - Get out of range answers the process-wide default element, (0, 0, 0) or (0, 0); Set out of
//   range does nothing.
// - The values live in blocks (CTavrinBlockPool) and keep their addresses while they are in the
//   table; Add keeps the values of the heap element handed over and frees it. A vertices table keeps
//   only the three coordinates of each element (24 bytes, where a CTavrin3DVertex takes 56): its Get
//   copies them into the table's one result element, which the table's next Get overwrites.
// - A derived storage that overrides Add overrides AddValue as well (and Reserve where it can make
//   room): the entity tables append through AddValue, which allocates nothing per element here.
// - The record is Int(count) and then the coordinates of every element as doubles, written through
//   Size and Get so that a derived storage saves what it really holds.
template <class T>
class CTavrinBasicTable {
 public:
  CTavrinBasicTable() = default;
  // A deep copy of the source's own element list.
  CTavrinBasicTable(const CTavrinBasicTable& source) { CopyElements(source); }
  CTavrinBasicTable& operator=(const CTavrinBasicTable&) = delete;
  virtual ~CTavrinBasicTable() { Clear(); }

  // Every table object lives in CTavrinEntityPool, like the entity that holds it, rather than in a
  // heap block of its own: a model has three of them per object.
  static void* operator new(std::size_t size) { return CTavrinEntityPool::Allocate(size); }
  static void operator delete(void* memory, std::size_t size) noexcept { CTavrinEntityPool::Release(memory, size); }
  // A table class that needs more than the pool's 16-byte alignment does not compile: for `class
  // alignas(64) Wide : public CTavrinBasicTable<T>`, `new Wide` and Wide's deleting destructor pick
  // these deleted aligned forms.
  static void* operator new(std::size_t size, std::align_val_t alignment) = delete;
  static void operator delete(void* memory, std::size_t size, std::align_val_t alignment) noexcept = delete;

  virtual unsigned Size() const { return static_cast<unsigned>(elements_.Size()); }
  // Takes ownership of the heap element (a null one is replaced by a default element). The caller
  // must not use the pointer afterwards: a derived storage may keep only its values. Answers the
  // new element's index.
  virtual int Add(T* element);
  // Appends a copy of the value's coordinates; answers the new element's index.
  virtual int AddValue(const T& value);
  // Makes room for `count` elements in all, so that a table filled to a known size grows once.
  virtual void Reserve(unsigned count);
  virtual void RemoveLast();
  virtual const T& Get(unsigned index) const;
  // Copies the coordinates of `value` into element `index`.
  virtual void Set(unsigned index, T value);
  virtual bool Save(CTavrinArchiveBase& archive) const;
  // Replaces the content by the elements read. A negative count answers false and leaves the
  // table empty; after a failed read the elements read before the failure stay.
  virtual bool Load(CTavrinArchiveBase& archive);

  void Clear() { elements_.Clear(); }
  void CopyElements(const CTavrinBasicTable& source);

  // The one default element of T that every out-of-range Get answers.
  static const T& DefaultElement();

 protected:
  // A count read from an archive reserves at most this many entries up front, so that a corrupt
  // count cannot demand memory that the data does not back.
  static constexpr unsigned kMostReservedOnLoad = 1u << 20;

 private:
  using Stored = typename CTavrinBasicTableStorage<T>::Stored;
  static constexpr bool kAnswersResult = !std::is_same_v<Stored, T>;
  // Get's answer when the elements are not kept as T; unused otherwise.
  struct NoResult {};
  using Result = std::conditional_t<kAnswersResult, T, NoResult>;

  CTavrinBlockPool<Stored> elements_;
  [[no_unique_address]] mutable Result result_;
};

class CTavrinBasicVerticesTable : public CTavrinBasicTable<CTavrin3DVertex> {
 public:
  CTavrinBasicVerticesTable() = default;
  CTavrinBasicVerticesTable(const CTavrinBasicVerticesTable& source) = default;
  // A table of the same class with a deep copy of the elements.
  virtual std::unique_ptr<CTavrinBasicVerticesTable> Clone() const;
};

class CTavrinBasicTextureCoordinatesTable : public CTavrinBasicTable<CTavrinTextureCoordinate> {
 public:
  CTavrinBasicTextureCoordinatesTable() = default;
  CTavrinBasicTextureCoordinatesTable(const CTavrinBasicTextureCoordinatesTable& source) = default;
  virtual std::unique_ptr<CTavrinBasicTextureCoordinatesTable> Clone() const;
};

std::unique_ptr<CTavrinBasicVerticesTable> CreateBasicVerticesTable();
std::unique_ptr<CTavrinBasicTextureCoordinatesTable> CreateBasicTextureCoordinatesTable();

extern template class CTavrinBasicTable<CTavrin3DVertex>;
extern template class CTavrinBasicTable<CTavrinTextureCoordinate>;

}  // namespace Tavrin
