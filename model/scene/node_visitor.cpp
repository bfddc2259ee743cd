#include "model/scene/node_visitor.h"

#include <algorithm>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/scene/document_instance.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"

namespace Tavrin {

void CTavrinNodeVisitor::VisitDocument(CTavrinDocument* document, const CTavrinMatrix& world) {
  if (!document) return;
  if (std::find(activeDocuments_.begin(), activeDocuments_.end(), document) != activeDocuments_.end()) return;
  activeDocuments_.push_back(document);
  std::vector<CTavrinSceneNode*> roots;
  document->CollectRootNodes(roots);
  for (CTavrinSceneNode* root : roots) {
    if (root) VisitNode(root, world);
  }
  activeDocuments_.pop_back();
}

void CTavrinNodeVisitor::VisitNode(CTavrinSceneNode* node, CTavrinMatrix world) {
  if (!node || node->IsHidden() || node->IsSuppressed()) return;
  // The product skips an identity transform and leaves the parent's matrix bit for bit unchanged.
  if (const CTavrinTransform* transform = node->GetTransform()) world *= transform->GetMatrix();
  if (!Apply(node, world, 0)) return;
  // The children as they stand before the first of them is visited (an action may relink nodes);
  // the list buffers are reused across nodes, one taken out per level under way.
  std::vector<CTavrinSceneNode*> children;
  if (!spareChildLists_.empty()) {
    children = std::move(spareChildLists_.back());
    spareChildLists_.pop_back();
  }
  children.clear();
  for (const CTavrinID& handle : node->GetChildrenIDs()) {
    if (CTavrinSceneNode* child = ResolveAs<CTavrinSceneNode>(handle)) children.push_back(child);
  }
  for (CTavrinSceneNode* child : children) VisitNode(child, world);
  spareChildLists_.push_back(std::move(children));
  if (node->GetType() != EntityType::kDocumentInstance) return;
  const auto* instance = static_cast<const CTavrinDocumentInstance*>(node);
  if (!instance->GetDocumentUuid().IsSet()) return;
  if (CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->GetDocumentUuid())) {
    VisitDocument(instanced, world);
  }
}

}  // namespace Tavrin
