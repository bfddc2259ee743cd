/*
 * Implements the shared base of the vertices and normals tables: an entity whose elements live in
 * a backing table chosen by Active() and whose users are held as IDs. Element calls and the Save
 * and Load records all go to the borrowed table when one is installed, otherwise to the own one.
 * Negate rewrites the elements through the same Get and Set path. The two kinds add only their
 * Create functions.
 */
#include "model/geometry/vectors_table.h"

#include <cassert>

#include "model/geometry/geometry.h"
#include "model/core/user_handles.h"

namespace Tavrin {

CTavrin3DVectorsTable::CTavrin3DVectorsTable() : own_(CreateBasicVerticesTable()) {}

CTavrin3DVectorsTable::~CTavrin3DVectorsTable() = default;

bool CTavrin3DVectorsTable::Save(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Save(archive) && Active().Save(archive) && SaveUserHandles(archive, users_);
}

bool CTavrin3DVectorsTable::Load(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Load(archive) && Active().Load(archive) && LoadUserHandles(archive, users_);
}

int CTavrin3DVectorsTable::AddVertex(CTavrin3DVertex* vertex) {
  // A null pointer is replaced by a new default vertex, so even a null call appends an element and
  // yields its index.
  return Active().Add(vertex ? vertex : new CTavrin3DVertex());
}

int CTavrin3DVectorsTable::AddVertex(double x, double y, double z) {
  return Active().AddValue(CTavrin3DVertex(x, y, z));
}

const CTavrin3DVertex& CTavrin3DVectorsTable::GetVertex(unsigned index) const { return Active().Get(index); }

unsigned CTavrin3DVectorsTable::GetSize() const { return Active().Size(); }

void CTavrin3DVectorsTable::RemoveLast() { Active().RemoveLast(); }

void CTavrin3DVectorsTable::SetVertex(unsigned index, CTavrin3DVertex vertex) { Active().Set(index, vertex); }

void CTavrin3DVectorsTable::RemoveUser(CTavrinEntity* user) {
  if (user) users_.erase(user->GetID());
}

void CTavrin3DVectorsTable::AddUser(CTavrinEntity* user) {
  if (user) users_.insert(user->GetID());
}

void CTavrin3DVectorsTable::Negate() {
  const unsigned size = GetSize();
  // The product is a new value built before SetVertex runs, so the shared reference GetVertex
  // answers is never read after being overwritten; (1, -2, 3) becomes (-1, 2, -3).
  for (unsigned i = 0; i < size; ++i) SetVertex(i, GetVertex(i) * -1.0);
}

std::vector<CTavrinGeometry*> CTavrin3DVectorsTable::GetUserGeometries() const {
  std::vector<CTavrinGeometry*> geometries;
  // One slot per user is reserved because every user gives an entry, whether or not it resolves to
  // a geometry.
  geometries.reserve(users_.size());
  // A user that is not a geometry, or does not resolve, stays in the result as null, keeping the
  // entries in step with users_.
  for (const CTavrinID& user : users_) geometries.push_back(dynamic_cast<CTavrinGeometry*>(user.GetEntity()));
  return geometries;
}

void CTavrin3DVectorsTable::SetBorrowedBackingTable(std::unique_ptr<CTavrinBasicVerticesTable> table) {
  // A table that this entity holds already would end up owned twice.
  assert(!table || (table.get() != own_.get() && table.get() != borrowed_.get()));
  borrowed_ = std::move(table);
}

CTavrinVerticiesTable* CTavrinVerticiesTable::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinVerticiesTable>(document);
}

CTavrinVerticiesNormalsTable* CTavrinVerticiesNormalsTable::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinVerticiesNormalsTable>(document);
}

}  // namespace Tavrin
