/*
 * Ties a geometry entity to its vertices, normals and polygons tables through ID handles, which
 * are resolved to tables on each Get. The setters keep the geometry in the user sets of its
 * vertices and normals tables, and SetHidden passes the hidden state on to the three handles. Save
 * and Load walk the same field order. ComputeVertexNormals copies the tables into a
 * Platform::Mesh, lets the mesh merge vertices and compute normals, and maps the results back to
 * table positions through the polygons.
 */
#include "model/geometry/geometry.h"

#include <vector>

#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/object_3d.h"
#include "model/geometry/polygons_table.h"
#include "model/core/user_handles.h"
#include "model/geometry/vectors_table.h"
#include "platform/mesh.h"

namespace Tavrin {

namespace {

// Points `handle` at `table` (null: unsets it), as a visible holder.
void Refer(CTavrinID& handle, CTavrinEntity* table) {
  // Cleared first, so a null table leaves the handle unset rather than still naming the previous
  // table.
  handle = CTavrinID();
  if (!table) return;
  handle = table->GetID();
  handle.SetHolderHidden(false);
}

}  // namespace

CTavrinGeometry* CTavrinGeometry::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinGeometry>(document);
}

CTavrinGeometry* CTavrinGeometry::CreateInDocument(CTavrinDocument* document) {
  // A null document is replaced by the default one here, so Create never receives null from this
  // path.
  if (!document) document = CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
  return Create(document);
}

CTavrinVerticiesTable* CTavrinGeometry::GetVerticesTable() const { return ResolveAs<CTavrinVerticiesTable>(vertices_); }

CTavrinVerticiesNormalsTable* CTavrinGeometry::GetNormalsTable() const {
  return ResolveAs<CTavrinVerticiesNormalsTable>(normals_);
}

CTavrinPolygonsTable* CTavrinGeometry::GetPolygonsTable() const { return ResolveAs<CTavrinPolygonsTable>(polygons_); }

void CTavrinGeometry::SetVerticesTable(CTavrinVerticiesTable* table) {
  // The old table is found through the handle, so the geometry must leave its users before Refer
  // repoints the handle. Passing the current table removes the geometry and then adds it back, so
  // it stays a user.
  if (CTavrinVerticiesTable* old = GetVerticesTable()) old->RemoveUser(this);
  Refer(vertices_, table);
  if (table) table->AddUser(this);
}

void CTavrinGeometry::SetNormalsTable(CTavrinVerticiesNormalsTable* table) {
  if (CTavrinVerticiesNormalsTable* old = GetNormalsTable()) old->RemoveUser(this);
  Refer(normals_, table);
  if (table) table->AddUser(this);
}

// Only the handle changes, because the polygons table is never told about the geometry.
void CTavrinGeometry::SetPolygonsTable(CTavrinPolygonsTable* table) { Refer(polygons_, table); }

void CTavrinGeometry::AddUser(CTavrinEntity* user) {
  // Users are held as IDs in a set, so adding the same user twice keeps one entry.
  if (user) users_.insert(user->GetID());
}

void CTavrinGeometry::RemoveUser(CTavrinEntity* user) {
  if (user) users_.erase(user->GetID());
}

std::vector<CTavrin3DObject*> CTavrinGeometry::GetUserObjects() const {
  std::vector<CTavrin3DObject*> objects;
  objects.reserve(users_.size());
  // dynamic_cast gives null both for an entity that is not a 3D object and for a null entity.
  for (const CTavrinID& user : users_) objects.push_back(dynamic_cast<CTavrin3DObject*>(user.GetEntity()));
  return objects;
}

void CTavrinGeometry::SetHidden(bool hidden) {
  if (hidden == IsHidden()) return;
  CTavrinEntity::SetHidden(hidden);
  vertices_.SetHolderHidden(hidden);
  normals_.SetHolderHidden(hidden);
  polygons_.SetHolderHidden(hidden);
}

bool CTavrinGeometry::Save(CTavrinArchiveBase& archive) {
  // Load reads these fields in this same order, and && stops at the first failed write.
  return CTavrinEntity::Save(archive) && vertices_.Save(archive) && normals_.Save(archive) &&
         polygons_.Save(archive) && SaveUserHandles(archive, users_) && boundingBox_.Save(archive);
}

bool CTavrinGeometry::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinEntity::Load(archive) || !vertices_.Load(archive) || !normals_.Load(archive) ||
      !polygons_.Load(archive)) {
    return false;
  }
  // As in Refer, the loaded handles are marked with a visible holder.
  vertices_.SetHolderHidden(false);
  normals_.SetHolderHidden(false);
  polygons_.SetHolderHidden(false);
  return LoadUserHandles(archive, users_) && boundingBox_.Load(archive);
}

void CTavrinGeometry::ComputeVertexNormals(bool force) {
  CTavrinVerticiesTable* vertices = GetVerticesTable();
  // Without vertices nothing happens, and no normals table is made.
  if (!vertices) return;
  CTavrinVerticiesNormalsTable* normals = GetNormalsTable();
  if (!normals) {
    normals = CTavrinVerticiesNormalsTable::Create(vertices->GetID().GetDocument());
    SetNormalsTable(normals);
  }
  const unsigned vertexCount = vertices->GetSize();
  // Example: with 5 vertices and 3 normals, two (0, 1, 0) normals are appended below. With 5
  // normals and force false, the method returns here.
  if (!force && normals->GetSize() == vertexCount) return;
  while (normals->GetSize() < vertexCount) normals->AddVertex(0.0, 1.0, 0.0);
  while (normals->GetSize() > vertexCount) normals->RemoveLast();

  const CTavrinPolygonsTable* polygons = GetPolygonsTable();
  // Without polygons the table is only resized, so padded normals stay (0, 1, 0).
  if (!polygons) return;

  // Each Get result is converted at once: the next Get may overwrite it.
  Platform::Mesh mesh;
  mesh.vertices.reserve(vertexCount);
  mesh.normals.reserve(vertexCount);
  for (unsigned i = 0; i < vertexCount; ++i) mesh.vertices.emplace_back(vertices->GetVertex(i).Point());
  // mesh.normals[i] has to pair with mesh.vertices[i], since both are filled in table order.
  for (unsigned i = 0; i < vertexCount; ++i) mesh.normals.emplace_back(normals->GetVertex(i).Point());

  // Only triangles and quadrilaterals whose entries all name a vertex become faces; the map keeps
  // every polygon tied to its own face (or to none).
  const unsigned polygonCount = polygons->GetSize();
  // -1 marks a polygon that got no face.
  std::vector<int> faceOfPolygon(polygonCount, -1);
  mesh.faces.reserve(polygonCount);
  for (unsigned p = 0; p < polygonCount; ++p) {
    const CTavrinPolygon* polygon = polygons->GetPolygon(p);
    const int entries = polygon->indices.Size();
    if (entries < 3 || entries > 4) continue;
    bool inRange = true;
    for (int position : polygon->indices) inRange = inRange && position >= 0 && static_cast<unsigned>(position) < vertexCount;
    if (!inRange) continue;
    const int* e = polygon->indices.Data();
    // The new face's index is the face count before the push.
    faceOfPolygon[p] = static_cast<int>(mesh.faces.size());
    // A triangle fills the fourth slot with its third entry, so {7, 8, 9} becomes {7, 8, 9, 9}.
    mesh.faces.push_back(Platform::MeshFace{{e[0], e[1], e[2], entries == 4 ? e[3] : e[2]}});
  }

  // Merging never drops a face, so the faces stay tied to their polygons.
  mesh.CombineIdenticalVertices();
  mesh.ComputeVertexNormals();

  // A later polygon's corner replaces an earlier mapping of the same vertex.
  std::vector<int> meshVertexOf(vertexCount, -1);
  for (unsigned p = 0; p < polygonCount; ++p) {
    if (faceOfPolygon[p] < 0) continue;
    const CTavrinPolygon* polygon = polygons->GetPolygon(p);
    const Platform::MeshFace& face = mesh.faces[static_cast<std::size_t>(faceOfPolygon[p])];
    const int entries = polygon->indices.Size();
    // k runs over the polygon's own entries, so a triangle's repeated fourth slot is never read.
    // Each entry passed the range check when its face was made.
    for (int k = 0; k < entries; ++k) meshVertexOf[static_cast<unsigned>(polygon->indices[k])] = face.vi[k];
  }
  for (unsigned i = 0; i < vertexCount; ++i) {
    // Vertices still at -1 belong to no valid polygon and keep the normal they had after resizing.
    if (meshVertexOf[i] >= 0) normals->SetVertex(i, CTavrin3DVertex(mesh.normals[static_cast<std::size_t>(meshVertexOf[i])].ToDouble()));
  }
}

}  // namespace Tavrin
