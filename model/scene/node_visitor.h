#pragma once
// CTavrinNodeVisitor: the depth-first walk over a document's scene graph with the accumulated world
// matrix.

#include <vector>

#include "model/core/forward.h"
#include "model/geometry/matrix.h"

namespace Tavrin {

// The walk is fixed; a subclass supplies the per-node action (Apply) and keeps its results itself.
//
// Behavior and limitations:
// - Pre-order: a node's action runs before its descendants', children in list order, then the
//   document that a document instance names, with the instance's world matrix as its roots' parent
//   matrix. A document placed by several visible instances is walked once per instance.
// - Hidden and suppressed nodes are skipped with their whole subtree (and instanced document).
// - A node's world matrix is its parent's times its transform's matrix (skipped when that is the
//   identity or the handle does not resolve); the node's own matrix field is not used.
// - A document is not entered again inside its own walk (a document that instances itself, directly
//   or through others): each instance path is walked up to the first repetition only.
// - One walk at a time per visitor; one thread.
class CTavrinNodeVisitor {
 public:
  CTavrinNodeVisitor() = default;
  CTavrinNodeVisitor(const CTavrinNodeVisitor&) = delete;
  CTavrinNodeVisitor& operator=(const CTavrinNodeVisitor&) = delete;
  virtual ~CTavrinNodeVisitor() = default;

  // The per-node action, called with the node's world matrix; the children and the instanced
  // document start from the matrix as the action leaves it. True descends into them. The walk
  // passes 0 as `reserved`.
  virtual bool Apply(CTavrinSceneNode* node, CTavrinMatrix& world, int reserved) = 0;
  // Visits `node` and its subtree; `world` is the parent's world matrix. Null does nothing.
  virtual void VisitNode(CTavrinSceneNode* node, CTavrinMatrix world);
  // Visits every root of `document` (CollectRootNodes order), each from a copy of `world`, the
  // placement of the whole document. Null does nothing.
  virtual void VisitDocument(CTavrinDocument* document, const CTavrinMatrix& world);

 private:
  // The documents whose walk is under way, outermost first: the cycle guard.
  std::vector<const CTavrinDocument*> activeDocuments_;
  // Children list buffers not in use by a level of the walk.
  std::vector<std::vector<CTavrinSceneNode*>> spareChildLists_;
};

}  // namespace Tavrin
