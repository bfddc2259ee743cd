/*
 * Walks a document's scene with a node visitor that adds each visible 3D object and light source,
 * under its world matrix, to an object-tables record, then sets the record's first material entry
 * from the document.
 */
#include "exchange/tables_collector.h"

#include "model/cameras_lights/light_source.h"
#include "model/core/document.h"
#include "model/scene/object_3d.h"

namespace Tavrin {

bool CTavrinTablesCollector::Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int) {
  if (!node || node->GetID().GetIndex() == 0) return false;
  if (node->IsHidden() || node->IsSuppressed()) return false;
  if (auto* object = dynamic_cast<CTavrin3DObject*>(node)) {
    tables_->AddObject(object, world);
  } else if (auto* lightSource = dynamic_cast<CTavrinLightSource*>(node)) {
    tables_->AddLightSource(lightSource, world);
  }
  return true;
}

void CollectObjectTables(CTavrinDocument* document, CTavrinObjectTables& result, const CTavrinMatrix& world) {
  if (!document) return;
  CTavrinTablesCollector collector(&result);
  collector.VisitDocument(document, world);
  // Done after the walk, so it overrides whatever the walk put at position 0; an empty list is
  // left empty.
  if (!result.materials.empty()) result.materials[0] = document->GetMaterial(0);
}

}  // namespace Tavrin
