/*
 * Implements the scene node that places a mesh. Six handles name its geometry, material,
 * texture-coordinates table, decal, decal transform and decal texture coordinates, and each setter
 * keeps the named entity's user set or holder-hidden flag in step with its handle. Cloning takes
 * two stages: Clone and CopyFrom make an object whose handles still name the source's entities,
 * and RemapAfterClone then swaps the masked ones for copies in the target document.
 * HasInvertedNormals reads the geometry's tables in world space and judges the winding with
 * Newell's face normal, and ExpandBoundingBox adds the geometry's cached box.
 */
#include "model/scene/object_3d.h"

#include <map>

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/texture_coordinates_table.h"
#include "model/geometry/vectors_table.h"
#include "model/materials/decal.h"
#include "model/materials/material.h"
#include "model/scene/clone_map.h"
#include "model/scene/transform.h"

namespace Tavrin {

namespace {

bool IsDefaultDocument(const CTavrinDocument* document) {
  return document && document == CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
}

// Unsets `handle` as a hidden holder (so the entity it named is hidden once no visible holder is
// left), then points it at `entity` as a visible holder. Null leaves it unset.
void Repoint(CTavrinID& handle, CTavrinEntity* entity) {
  handle.SetHolderHidden(true);
  handle = CTavrinID();
  if (!entity) return;
  handle = entity->GetID();
  handle.SetHolderHidden(false);
}

// Points `handle` at `entity` as a visible holder, leaving the old entity's holder accounting to
// the handle's destruction of its cache. Null leaves it unset.
void Refer(CTavrinID& handle, CTavrinEntity* entity) {
  handle = CTavrinID();
  handle.SetHolderHidden(true);  // not resolved: only stores the flag, so that the next line counts
  if (!entity) return;
  handle = entity->GetID();
  handle.SetHolderHidden(false);
}

// The face normal of a polygon by Newell's sum over all its corners: for a triangle the cross
// product (P1 - P0) x (P2 - P0), and it keeps the winding's sign for concave polygons too.
CTavrin3DVertex NewellNormal(const std::vector<CTavrin3DVertex>& corners) {
  // Example: the corners (0,0,0), (1,0,0), (0,1,0) run counter-clockwise seen from +z. Only the
  // edge (1,0,0)→(0,1,0) adds to z, by (1−0)·(0+1) = 1, and x and y stay 0 because every Z is 0,
  // so the result is (0,0,1). The clockwise order gives (0,0,−1). The length is twice the area, so
  // callers normalise it.
  double x = 0.0, y = 0.0, z = 0.0;
  for (std::size_t i = 0; i < corners.size(); ++i) {
    const CTavrin3DVertex& a = corners[i];
    const CTavrin3DVertex& b = corners[(i + 1) % corners.size()];
    x += (a.Y() - b.Y()) * (a.Z() + b.Z());
    y += (a.Z() - b.Z()) * (a.X() + b.X());
    z += (a.X() - b.X()) * (a.Y() + b.Y());
  }
  return CTavrin3DVertex(x, y, z);
}

}  // namespace

CTavrin3DObject::CTavrin3DObject() : CTavrinSceneNode(false) {}

CTavrin3DObject::~CTavrin3DObject() {
  if (CTavrinMaterial* material = GetMaterial()) material->RemoveUser(this);
}

CTavrin3DObject* CTavrin3DObject::Create(CTavrinDocument* document) {
  return CreateIn<CTavrin3DObject>(document);
}

CTavrinGeometry* CTavrin3DObject::GetGeometry() const { return ResolveAs<CTavrinGeometry>(geometry_); }
CTavrinMaterial* CTavrin3DObject::GetMaterial() const { return ResolveAs<CTavrinMaterial>(material_); }
CTavrinTextureCoordinatesTable* CTavrin3DObject::GetTextureCoordinatesTable() const {
  return ResolveAs<CTavrinTextureCoordinatesTable>(textureCoordinates_);
}
CTavrinDecal* CTavrin3DObject::GetDecal() const { return ResolveAs<CTavrinDecal>(decal_); }
CTavrinTransform* CTavrin3DObject::GetDecalTransform() const { return ResolveAs<CTavrinTransform>(decalTransform_); }
CTavrinTextureCoordinatesTable* CTavrin3DObject::GetDecalTextureCoordinates() const {
  return ResolveAs<CTavrinTextureCoordinatesTable>(decalTextureCoordinates_);
}

// The old geometry loses this object before the new one gains it, so passing the current geometry
// again removes and re-adds the same user.
void CTavrin3DObject::SetGeometry(CTavrinGeometry* geometry) {
  if (CTavrinGeometry* old = GetGeometry()) old->RemoveUser(this);
  if (geometry) geometry->AddUser(this);
  Refer(geometry_, geometry);
}

void CTavrin3DObject::SetMaterial(CTavrinMaterial* material) {
  if (CTavrinMaterial* old = GetMaterial()) old->RemoveUser(this);
  // A copy is made only when this object lives outside the default document and the material lives
  // inside it. The copy, not the given material, then gains the user and is named by the handle,
  // and each such call makes a new copy.
  if (material && !IsDefaultDocument(GetID().GetDocument()) && IsDefaultDocument(material->GetID().GetDocument())) {
    material = material->Clone(GetID().GetDocument());
  }
  if (material) material->AddUser(this);
  Refer(material_, material);
}

void CTavrin3DObject::SetTextureCoordinatesTable(CTavrinTextureCoordinatesTable* table) {
  // The old table is read before Repoint, because once the handle is repointed
  // GetTextureCoordinatesTable already answers the new table.
  CTavrinTextureCoordinatesTable* old = GetTextureCoordinatesTable();
  Repoint(textureCoordinates_, table);
  if (old) old->RemoveUser(this);
  if (table) table->AddUser(this);
}

void CTavrin3DObject::SetDecalTransform(CTavrinTransform* transform) { Repoint(decalTransform_, transform); }

void CTavrin3DObject::SetDecalTextureCoordinates(CTavrinTextureCoordinatesTable* table) {
  Repoint(decalTextureCoordinates_, table);
}

void CTavrin3DObject::SetDecal(CTavrinDecal* decal) {
  // Only this object leaves its old decal; the other objects keep theirs.
  CTavrinDecal* old = GetDecal();
  if (old && old != decal) old->RemoveObject(this);
  if (decal) {
    decal->AddObject(this);
    // An unset decal transform handle (index 0) gets a new transform and a new texture-coordinates
    // table in this object's document. When the handle is already set, the existing transform and
    // table are kept.
    if (decalTransform_.GetIndex() == 0) {
      CTavrinDocument* document = GetID().GetDocument();
      SetDecalTransform(CTavrinTransform::Create(document));
      SetDecalTextureCoordinates(CTavrinTextureCoordinatesTable::Create(document));
    }
  }
  decal_ = decal ? decal->GetID() : CTavrinID();
}

void CTavrin3DObject::SetHidden(bool hidden) {
  // An unchanged state returns early, so the six handles are flagged only on a real change.
  if (hidden == IsHidden()) return;
  CTavrinSceneNode::SetHidden(hidden);
  for (const CTavrinID* handle : {&geometry_, &material_, &textureCoordinates_, &decal_, &decalTransform_,
                                   &decalTextureCoordinates_}) {
    handle->SetHolderHidden(hidden);
  }
}

void CTavrin3DObject::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  if (IsHidden() || IsSuppressed()) return;
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  if ((flags & EntityType::k3DObject) != 0) return;
  CTavrinGeometry* geometry = GetGeometry();
  if (!geometry) return;
  // This is a reference into the geometry, so the box computed below is cached on the geometry
  // itself and every object sharing that geometry reuses it while it stays valid.
  CTavrinBoundingBox& box = geometry->GetBoundingBox();
  if (!box.IsValid()) {
    box.ComputeForGeometry(geometry);
    box.SetValid(true);
  }
  const Platform::Vector3d& low = box.GetMinimum().Point();
  const Platform::Vector3d& high = box.GetMaximum().Point();
  // Compares minimum and maximum lexicographically, so the first coordinate that differs decides.
  // Example: low (0,5,0) and high (0,2,1) have equal x, and 5 < 2 is false, so the box is not
  // added. Equal corners give false in every branch.
  const bool below = low.x != high.x ? low.x < high.x : low.y != high.y ? low.y < high.y : low.z < high.z;
  if (below) boxes.push_back(box);
}

CTavrinSceneNode* CTavrin3DObject::Clone(CTavrinDocument* target, bool) {
  CTavrin3DObject* copy = Create(target);
  copy->CopyFrom(this);
  return copy;
}

void CTavrin3DObject::CopyFrom(CTavrin3DObject* other) {
  if (!other) return;
  SetGeometry(other->GetGeometry());
  SetMaterial(other->GetMaterial());
  SetName(*other->GetName());
  SetTextureCoordinatesTable(other->GetTextureCoordinatesTable());
  // The decal transform and texture coordinates are set before SetDecal, so SetDecal finds the
  // transform handle set and makes no fresh pair. A source without a decal transform still ends
  // with a new pair made by SetDecal.
  SetDecalTransform(other->GetDecalTransform());
  SetDecalTextureCoordinates(other->GetDecalTextureCoordinates());
  SetDecal(other->GetDecal());
}

void CTavrin3DObject::RemapAfterClone(CTavrinDocument* document, unsigned mask) {
  static CTavrinCloneMap materials;
  static CTavrinCloneMap geometries;
  static CTavrinCloneMap decals;
  if (!document) document = GetID().GetDocument();
  if ((mask & EntityType::kMaterial) != 0) {
    if (CTavrinMaterial* material = GetMaterial()) {
      SetMaterial(CopyFor<CTavrinMaterial>(materials, material, document, [&] { return material->Clone(document); }));
    }
  }
  if ((mask & EntityType::kGeometry) != 0) {
    if (CTavrinGeometry* geometry = GetGeometry()) {
      SetGeometry(CopyFor<CTavrinGeometry>(geometries, geometry, document,
                                           [&] { return CTavrinGeometry::CreateInDocument(document); }));
    }
  }
  if ((mask & EntityType::kDecal) != 0) {
    if (CTavrinDecal* decal = GetDecal()) {
      CTavrinDecal* replacement =
          CopyFor<CTavrinDecal>(decals, decal, document, [&] { return CTavrinDecal::CloneInto(document, decal); });
      // The object leaves the source decal and the handle is cleared before SetDecal runs, so
      // SetDecal finds no old decal and does not call RemoveObject a second time.
      decal->RemoveObject(this);
      decal_ = CTavrinID();
      SetDecal(replacement);
      // Each copied only when it still exists: a missing table or transform stays missing.
      CTavrinTransform* oldTransform = GetDecalTransform();
      SetDecalTransform(oldTransform ? oldTransform->CloneInto(document) : nullptr);
      CTavrinTextureCoordinatesTable* oldTable = GetDecalTextureCoordinates();
      SetDecalTextureCoordinates(oldTable ? CTavrinTextureCoordinatesTable::CreateCopy(oldTable, document) : nullptr);
    }
  }
}

bool CTavrin3DObject::HasInvertedNormals() {
  const CTavrinGeometry* geometry = GetGeometry();
  if (!geometry) return false;
  const CTavrinVerticiesTable* vertices = geometry->GetVerticesTable();
  const CTavrinVerticiesNormalsTable* normals = geometry->GetNormalsTable();
  const CTavrinPolygonsTable* polygons = geometry->GetPolygonsTable();
  if (!vertices || !normals || !polygons) return false;
  const unsigned vertexCount = vertices->GetSize();
  const unsigned normalCount = normals->GetSize();
  const unsigned polygonCount = polygons->GetSize();
  if (vertexCount == 0 || normalCount == 0 || polygonCount == 0) return false;

  const CTavrinMatrix world = GetWorldMatrix(true);
  // Normals are transformed as points by the full world matrix, so the transformed origin is
  // subtracted from each one. This drops the translation and keeps rotation, scale and mirroring.
  CTavrin3DVertex origin(0.0, 0.0, 0.0);
  origin.Transform(world);
  CTavrin3DVertex normalSum(0.0, 0.0, 0.0);
  // Kept between calls so that the corners of one object after another reuse one buffer; nothing
  // below calls back into this function.
  thread_local std::vector<CTavrin3DVertex> corners;
  for (unsigned j = 0; j < polygonCount; ++j) {
    const CTavrinPolygon* polygon = polygons->GetPolygon(j);
    if (!polygon) continue;
    const CTavrinPolygonIndices& entries = polygon->indices;
    // A polygon needs three corners, each naming a vertex and a normal, to say anything.
    if (entries.Size() < 3) continue;
    bool inside = true;
    // The same corner index reads both the vertex table and the normal table, so it must lie
    // inside both. A negative index, or one past either size, skips the whole polygon.
    for (int entry : entries) inside = inside && entry >= 0 && static_cast<unsigned>(entry) < vertexCount &&
                                       static_cast<unsigned>(entry) < normalCount;
    if (!inside) continue;
    corners.clear();
    CTavrin3DVertex polygonNormals(0.0, 0.0, 0.0);
    for (int entry : entries) {
      CTavrin3DVertex point = vertices->GetVertex(static_cast<unsigned>(entry));
      point.Transform(world);
      corners.push_back(point);
      CTavrin3DVertex normal = normals->GetVertex(static_cast<unsigned>(entry));
      normal.Transform(world);
      normal = normal - origin;
      normal.Normalize();
      polygonNormals = polygonNormals + normal;
    }
    // Example: a first triangle whose three normals are (0,0,1) gives polygonNormals (0,0,3) and
    // normalSum (0,0,1). With counter-clockwise corners its face normal is (0,0,1), the dot
    // product is 1, and the answer is false. A polygon that fails the face test below still adds
    // to this sum.
    normalSum = (normalSum + polygonNormals) * (1.0 / static_cast<double>(entries.Size()));
    normalSum.Normalize();
    CTavrin3DVertex face = NewellNormal(corners);
    face.Normalize();
    // A degenerate polygon (collinear or repeated corners, so a zero Newell sum) cannot reach
    // length 0.9 and does not decide. The first polygon that passes ends the search, and later
    // polygons are never read.
    if (face.Point().Length() >= 0.9) return Platform::Dot(normalSum.Point(), face.Point()) < 0.0;
  }
  return false;
}

bool CTavrin3DObject::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Save(archive)) return false;
  for (const CTavrinID* handle : {&geometry_, &material_, &textureCoordinates_, &decal_, &decalTransform_,
                                   &decalTextureCoordinates_}) {
    if (!handle->Save(archive)) return false;
  }
  return true;
}

bool CTavrin3DObject::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Load(archive)) return false;
  for (CTavrinID* handle : {&geometry_, &material_, &textureCoordinates_, &decal_, &decalTransform_,
                             &decalTextureCoordinates_}) {
    if (!handle->Load(archive)) return false;
    // Each loaded handle is registered as a visible holder, as the setters do when they point a
    // handle.
    handle->SetHolderHidden(false);
  }
  return true;
}

}  // namespace Tavrin
