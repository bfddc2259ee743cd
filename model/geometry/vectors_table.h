#pragma once
// CTavrin3DVectorsTable and its two kinds: the vertices and the normals tables of geometries.

#include <memory>
#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/geometry/basic_table.h"
#include "model/core/entity.h"

namespace Tavrin {

// A document entity holding an ordered list of vectors in a backing table, and the set of entities
// that use it; abstract: its kinds give the type code.
//
// Behavior and limitations:
// - Every element operation goes to the active backing table: the installed ("borrowed") one when
//   there is one, otherwise the table's own. The entity owns both: installing another table frees
//   the one installed before, and the entity frees whatever it holds when it dies. Storage that
//   several tables share (an array) is shared by the backing tables themselves.
// - GetVertex answers a read-only reference that the next GetVertex on any table may overwrite:
//   copy it before the next call, change elements only through SetVertex.
// - The record: the entity record, the active backing table's record, Int(number of users) and
//   every user's handle.
class CTavrin3DVectorsTable : public CTavrinEntity {
 public:
  CTavrin3DVectorsTable();
  ~CTavrin3DVectorsTable() override;

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // Takes ownership of the heap vertex (null appends (0, 0, 0)); answers its index.
  virtual int AddVertex(CTavrin3DVertex* vertex);
  // Appends (x, y, z) by value: no heap vertex per element.
  virtual int AddVertex(double x, double y, double z);
  // Out of range: the backing table's default element.
  virtual const CTavrin3DVertex& GetVertex(unsigned index) const;
  virtual unsigned GetSize() const;
  virtual void RemoveLast();
  // Out of range: nothing.
  virtual void SetVertex(unsigned index, CTavrin3DVertex vertex);
  // Null, or a user already present / absent, changes nothing.
  virtual void RemoveUser(CTavrinEntity* user);
  virtual void AddUser(CTavrinEntity* user);

  // Makes room for `count` vectors in all; for producers that know how many they will append.
  void Reserve(unsigned count) { Active().Reserve(count); }

  // Replaces every vector by its negation.
  void Negate();
  // One entry per user in set order; null for a user that does not resolve to a geometry.
  std::vector<CTavrinGeometry*> GetUserGeometries() const;
  const CTavrinIDSet& GetUsers() const { return users_; }

  // Installs `table` over the own backing table and takes ownership of it; the table installed
  // before is freed. Null returns to the own table, which keeps whatever it held.
  void SetBorrowedBackingTable(std::unique_ptr<CTavrinBasicVerticesTable> table);
  // The installed table, owned by this entity; null when the own table is active.
  CTavrinBasicVerticesTable* GetBorrowedBackingTable() const { return borrowed_.get(); }
  CTavrinBasicVerticesTable& GetOwnBackingTable() const { return *own_; }

 private:
  CTavrinBasicVerticesTable& Active() const { return borrowed_ ? *borrowed_ : *own_; }

  CTavrinIDSet users_;
  std::unique_ptr<CTavrinBasicVerticesTable> borrowed_;
  std::unique_ptr<CTavrinBasicVerticesTable> own_;
};

class CTavrinVerticiesTable : public CTavrin3DVectorsTable {
 public:
  // A new empty table entered into `document` (null: the registry's current document).
  static CTavrinVerticiesTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kVerticiesTable; }
};

class CTavrinVerticiesNormalsTable : public CTavrin3DVectorsTable {
 public:
  // A new empty table entered into `document` (null: the registry's current document).
  static CTavrinVerticiesNormalsTable* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kVerticiesNormalsTable; }
};

}  // namespace Tavrin
