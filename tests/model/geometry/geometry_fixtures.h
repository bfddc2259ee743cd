#pragma once
// Small builders shared by the geometry and table tests.

#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/geometry/geometry.h"
#include "model/geometry/polygons_table.h"
#include "model/geometry/vectors_table.h"

namespace Tavrin::Testing {

// Loads records as the current format revision for the lifetime of the object (entity records
// start with the name only from revision 10022 on).
class CurrentReadRevision {
 public:
  CurrentReadRevision() { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(CTavrinDocumentRegistry::kWriteRevision); }
  ~CurrentReadRevision() { CTavrinDocumentRegistry::GetRegistry()->SetReadRevision(0); }
};

struct GeometryParts {
  CTavrinDocument* document = nullptr;
  CTavrinGeometry* geometry = nullptr;
  CTavrinVerticiesTable* vertices = nullptr;
  CTavrinPolygonsTable* polygons = nullptr;
};

// A geometry in a new document with a vertices table holding `points` and a polygons table holding
// `polygons` (each polygon given by its entries); no normals table.
inline GeometryParts MakeGeometry(const std::vector<Platform::Vector3d>& points,
                                  const std::vector<std::vector<int>>& polygons) {
  GeometryParts parts;
  parts.document = CTavrinDocument::CreateDocument(true);
  parts.geometry = CTavrinGeometry::Create(parts.document);
  parts.vertices = CTavrinVerticiesTable::Create(parts.document);
  parts.polygons = CTavrinPolygonsTable::Create(parts.document);
  for (const Platform::Vector3d& p : points) parts.vertices->AddVertex(p.x, p.y, p.z);
  for (const std::vector<int>& polygon : polygons) {
    parts.polygons->AddPolygon(polygon.data(), static_cast<int>(polygon.size()), false, 0, 0);
  }
  parts.geometry->SetVerticesTable(parts.vertices);
  parts.geometry->SetPolygonsTable(parts.polygons);
  return parts;
}

}  // namespace Tavrin::Testing
