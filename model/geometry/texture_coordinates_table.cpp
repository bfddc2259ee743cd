/*
 * Implements a document entity that keeps (u, v) texture coordinates in a backing table and
 * records, as IDs, which entities use it. Every element call, and Save and Load as well, goes
 * through Active(), so an installed borrowed table takes all reads and writes while the own table
 * is left as it was until the borrowed one is cleared. Rotate and Scale rewrite each element by
 * reading a copy and writing it back through SetTextureCoordinate. User IDs are resolved to
 * entities only when GetUserObjects is asked.
 */
#include "model/geometry/texture_coordinates_table.h"

#include <cassert>
#include <cmath>

#include "model/core/document_registry.h"
#include "model/scene/object_3d.h"
#include "model/core/user_handles.h"

namespace Tavrin {

CTavrinTextureCoordinatesTable* CTavrinTextureCoordinatesTable::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinTextureCoordinatesTable>(document);
}

CTavrinTextureCoordinatesTable* CTavrinTextureCoordinatesTable::CreateCopy(
    const CTavrinTextureCoordinatesTable* source, CTavrinDocument* document) {
  if (!source) return nullptr;
  // A null document is replaced by the registry's default document before the copy is registered.
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  // The private copy constructor clones the backing tables and leaves users_ empty, so the copy
  // starts with no users.
  auto* copy = new CTavrinTextureCoordinatesTable(*source);
  RegisterInDocument(copy, document);
  return copy;
}

CTavrinTextureCoordinatesTable::CTavrinTextureCoordinatesTable() : own_(CreateBasicTextureCoordinatesTable()) {}

CTavrinTextureCoordinatesTable::CTavrinTextureCoordinatesTable(const CTavrinTextureCoordinatesTable& source)
    : CTavrinEntity(source), own_(source.own_->Clone()) {
  // borrowed_ is cloned only when the source has one; otherwise the copy works on its own table.
  if (source.borrowed_) borrowed_ = source.borrowed_->Clone();
}

CTavrinTextureCoordinatesTable::~CTavrinTextureCoordinatesTable() = default;

bool CTavrinTextureCoordinatesTable::Save(CTavrinArchiveBase& archive) {
  // The && chain stops at the first failing part, so nothing after a failure is written; the order
  // (entity, active table, users) must match Load.
  return CTavrinEntity::Save(archive) && Active().Save(archive) && SaveUserHandles(archive, users_);
}

bool CTavrinTextureCoordinatesTable::Load(CTavrinArchiveBase& archive) {
  return CTavrinEntity::Load(archive) && Active().Load(archive) && LoadUserHandles(archive, users_);
}

int CTavrinTextureCoordinatesTable::AddTextureCoordinate(double u, double v) {
  return Active().AddValue(CTavrinTextureCoordinate(u, v));
}

const CTavrinTextureCoordinate& CTavrinTextureCoordinatesTable::GetTextureCoordinate(unsigned index) const {
  return Active().Get(index);
}

unsigned CTavrinTextureCoordinatesTable::GetSize() const { return Active().Size(); }

void CTavrinTextureCoordinatesTable::RemoveLast() { Active().RemoveLast(); }

void CTavrinTextureCoordinatesTable::SetTextureCoordinate(unsigned index, double u, double v) {
  Active().Set(index, CTavrinTextureCoordinate(u, v));
}

void CTavrinTextureCoordinatesTable::Rotate(double angle) {
  const unsigned size = GetSize();
  if (size == 0) return;
  const double c = std::cos(angle);
  const double s = std::sin(angle);
  for (unsigned i = 0; i < size; ++i) {
    // A copy is taken because the reference GetTextureCoordinate answers may be overwritten by the
    // next call. With an angle of pi/2, c is about 0 and s is 1, so (1, 0) becomes about (0, 1).
    const CTavrinTextureCoordinate t = GetTextureCoordinate(i);
    SetTextureCoordinate(i, t.u * c - t.v * s, t.u * s + t.v * c);
  }
}

void CTavrinTextureCoordinatesTable::Scale(double su, double sv) {
  // The comparison is exact: only both factors equal to 1.0 skip the pass, so (1.0, 2.0) still
  // rewrites every element, with u unchanged.
  if (su == 1.0 && sv == 1.0) return;
  const unsigned size = GetSize();
  for (unsigned i = 0; i < size; ++i) {
    const CTavrinTextureCoordinate t = GetTextureCoordinate(i);
    SetTextureCoordinate(i, t.u * su, t.v * sv);
  }
}

void CTavrinTextureCoordinatesTable::RemoveUser(CTavrinEntity* user) {
  // Erasing an ID that is not in the set changes nothing, and a null user is ignored.
  if (user) users_.erase(user->GetID());
}

void CTavrinTextureCoordinatesTable::AddUser(CTavrinEntity* user) {
  // A set ignores a duplicate insert, so adding the same user twice keeps one entry.
  if (user) users_.insert(user->GetID());
}

std::vector<CTavrin3DObject*> CTavrinTextureCoordinatesTable::GetUserObjects() const {
  std::vector<CTavrin3DObject*> objects;
  for (const CTavrinID& user : users_) {
    // Users whose IDs resolve to null or to an entity that is not a 3D object are skipped, so the
    // result can be shorter than users_.
    if (auto* object = dynamic_cast<CTavrin3DObject*>(user.GetEntity())) objects.push_back(object);
  }
  return objects;
}

void CTavrinTextureCoordinatesTable::SetBorrowedBackingTable(std::unique_ptr<CTavrinBasicTextureCoordinatesTable> table) {
  // A table that this entity holds already would end up owned twice.
  assert(!table || (table.get() != own_.get() && table.get() != borrowed_.get()));
  borrowed_ = std::move(table);
}

}  // namespace Tavrin
