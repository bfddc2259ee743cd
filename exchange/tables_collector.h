#pragma once
// CTavrinTablesCollector: the node visitor that gathers a scene's visible 3D objects and light
// sources into a CTavrinObjectTables record; and CollectObjectTables, the document's table collection.

#include "model/core/forward.h"
#include "exchange/object_tables.h"
#include "model/scene/node_visitor.h"

namespace Tavrin {

class CTavrinTablesCollector : public CTavrinNodeVisitor {
 public:
  // The record is borrowed and must outlive the walk.
  explicit CTavrinTablesCollector(CTavrinObjectTables* tables) : tables_(tables) {}

  // Nodes that are null, not entered in a document, hidden or suppressed answer false (nothing below
  // them is collected). A 3D object or a light source is added to the record under `world`. Every
  // other node answers true.
  bool Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int reserved) override;

 private:
  CTavrinObjectTables* tables_;
};

// Runs a tables collector over `document` from `world`, then makes the no-material entry (position 0
// of the material list) the document's prototype material. A document operation that lives on the
// exchange side, so that the model does not depend on the writers. Null changes nothing.
void CollectObjectTables(CTavrinDocument* document, CTavrinObjectTables& result, const CTavrinMatrix& world);

}  // namespace Tavrin
