#pragma once
// CTavrinGeometry: the mesh of one or more 3D objects, tying a vertices, a normals and a polygons
// table together.

#include <set>
#include <vector>

#include "model/core/forward.h"
#include "model/geometry/bounding_box.h"
#include "model/core/entity.h"

namespace Tavrin {

// Behavior and limitations:
// - Refers to its tables by handle and records itself among the users of its vertices and normals
//   tables; hiding the geometry marks those handles' holder as hidden.
// - The bounding box is a cache that the 3D objects fill on first use; nothing resets it.
// - The record: the entity record, the three table handles, Int(number of users) and the user
//   handles, then the bounding box.
class CTavrinGeometry : public CTavrinEntity {
 public:
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinGeometry* Create(CTavrinDocument* document);
  // The same, but a null document means the registry's default document.
  static CTavrinGeometry* CreateInDocument(CTavrinDocument* document);

  int GetType() const override { return EntityType::kGeometry; }
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  // Passes a changed state on to the three table handles.
  void SetHidden(bool hidden) override;

  // Leave the old table's users (the polygons table keeps none), then refer to the new table and
  // join its users. Null leaves the geometry without that table.
  void SetVerticesTable(CTavrinVerticiesTable* table);
  void SetNormalsTable(CTavrinVerticiesNormalsTable* table);
  void SetPolygonsTable(CTavrinPolygonsTable* table);
  // Null when unset or when the handle names something else.
  CTavrinVerticiesTable* GetVerticesTable() const;
  CTavrinVerticiesNormalsTable* GetNormalsTable() const;
  CTavrinPolygonsTable* GetPolygonsTable() const;
  const CTavrinID& GetVerticesTableID() const { return vertices_; }
  const CTavrinID& GetNormalsTableID() const { return normals_; }
  const CTavrinID& GetPolygonsTableID() const { return polygons_; }

  void AddUser(CTavrinEntity* user);
  void RemoveUser(CTavrinEntity* user);
  // One entry per user in set order; null for a user that is not a 3D object.
  std::vector<CTavrin3DObject*> GetUserObjects() const;
  const CTavrinIDSet& GetUsers() const { return users_; }

  CTavrinBoundingBox& GetBoundingBox() { return boundingBox_; }
  const CTavrinBoundingBox& GetBoundingBox() const { return boundingBox_; }

  // Smooth vertex normals: makes a normals table when there is none, brings it to one normal per
  // vertex and, unless it already had that many (and force is false), recomputes the normals of the
  // vertices that the polygons use. Coincident vertices merge where their current normals are
  // equal, so fresh normals come out smooth and differing ones keep hard edges. Polygons of fewer
  // than three or more than four entries, or with an entry outside the vertices table, are left
  // out: their vertices keep their normals unless a valid polygon also uses them.
  void ComputeVertexNormals(bool force);

 private:
  CTavrinID vertices_;
  CTavrinID normals_;
  CTavrinID polygons_;
  CTavrinIDSet users_;
  CTavrinBoundingBox boundingBox_;
};

}  // namespace Tavrin
