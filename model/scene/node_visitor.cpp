#include "model/scene/node_visitor.h"

#include <algorithm>

#include "model/core/document.h"
#include "model/core/document_registry.h"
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
  for (CTavrinSceneNode* child : node->GetChildren()) {
    if (child) VisitNode(child, world);
  }
  const auto* instance = dynamic_cast<const CTavrinDocumentInstance*>(node);
  if (!instance || !instance->GetDocumentUuid().IsSet()) return;
  if (CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->GetDocumentUuid())) {
    VisitDocument(instanced, world);
  }
}

}  // namespace Tavrin
