#pragma once
// CTavrinTextureCoordinatesTable: the texture coordinates of a 3D object, one (u, v) per vertex of
// its geometry.

#include <memory>
#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/geometry/basic_table.h"
#include "model/core/entity.h"

namespace Tavrin {

// Behavior and limitations:
// - Every element operation goes to the active backing table: the installed ("borrowed") one when
//   there is one, otherwise the table's own. The entity owns both: installing another table frees
//   the one installed before, and the entity frees whatever it holds when it dies.
// - GetTextureCoordinate answers a read-only reference that the next call on any table may
//   overwrite: copy it before the next call, change elements only through SetTextureCoordinate.
// - The record: the entity record, the active backing table's record, Int(number of users) and
//   every user's handle.
class CTavrinTextureCoordinatesTable : public CTavrinEntity {
 public:
  // A new empty table entered into `document` (null: the registry's current document).
  static CTavrinTextureCoordinatesTable* Create(CTavrinDocument* document);
  // A copy of `source` without its users, entered into `document` (null: the registry's default
  // document). It gets its own clones of the source's backing tables.
  static CTavrinTextureCoordinatesTable* CreateCopy(const CTavrinTextureCoordinatesTable* source,
                                                    CTavrinDocument* document);

  CTavrinTextureCoordinatesTable();
  ~CTavrinTextureCoordinatesTable() override;

  int GetType() const override { return EntityType::kTextureCoordinatesTable; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // Appends (u, v) by value: no heap element per coordinate.
  virtual int AddTextureCoordinate(double u, double v);
  // Out of range: the backing table's default element.
  virtual const CTavrinTextureCoordinate& GetTextureCoordinate(unsigned index) const;
  virtual unsigned GetSize() const;
  virtual void RemoveLast();
  // Out of range: nothing.
  virtual void SetTextureCoordinate(unsigned index, double u, double v);
  // Rotates every coordinate about (0, 0), counter-clockwise for a positive angle in radians.
  virtual void Rotate(double angle);
  // Multiplies every u by su and every v by sv; nothing at all when both are exactly 1.
  virtual void Scale(double su, double sv);
  virtual void RemoveUser(CTavrinEntity* user);
  virtual void AddUser(CTavrinEntity* user);

  // Makes room for `count` coordinates in all; for producers that know how many they will append.
  void Reserve(unsigned count) { Active().Reserve(count); }

  // The users that resolve to 3D objects, in set order.
  std::vector<CTavrin3DObject*> GetUserObjects() const;
  const CTavrinIDSet& GetUsers() const { return users_; }

  // Installs `table` over the own backing table and takes ownership of it; the table installed
  // before is freed. Null returns to the own table, which keeps whatever it held.
  void SetBorrowedBackingTable(std::unique_ptr<CTavrinBasicTextureCoordinatesTable> table);
  // The installed table, owned by this entity; null when the own table is active.
  CTavrinBasicTextureCoordinatesTable* GetBorrowedBackingTable() const { return borrowed_.get(); }
  CTavrinBasicTextureCoordinatesTable& GetOwnBackingTable() const { return *own_; }

 private:
  // The entity part as an entity copy; users none; the backing tables cloned.
  CTavrinTextureCoordinatesTable(const CTavrinTextureCoordinatesTable& source);

  CTavrinBasicTextureCoordinatesTable& Active() const { return borrowed_ ? *borrowed_ : *own_; }

  std::unique_ptr<CTavrinBasicTextureCoordinatesTable> borrowed_;
  std::unique_ptr<CTavrinBasicTextureCoordinatesTable> own_;
  CTavrinIDSet users_;
};

}  // namespace Tavrin
