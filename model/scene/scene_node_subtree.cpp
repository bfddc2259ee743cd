// The subtree operations of CTavrinSceneNode: collecting the descendants, and the two-pass copy of a
// subtree into another document (CloneTree, then RemapTree).

#include "model/core/document.h"
#include "model/scene/clone_map.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"

namespace Tavrin {

namespace {

// RemapTree acts only on these kinds; a mask with none of these bits makes it answer false before
// anything changes.
constexpr unsigned kRemappedKinds = EntityType::kMaterial | EntityType::kTransform | EntityType::kDecal;

// Breadth per level, depth across siblings: for children A and B, where A has child C, this
// appends A, B, then C.
void AppendSubtree(const CTavrinSceneNode* node, std::vector<CTavrinSceneNode*>& subtree) {
  const std::vector<CTavrinSceneNode*> children = node->GetChildren();
  subtree.insert(subtree.end(), children.begin(), children.end());
  for (const CTavrinSceneNode* child : children) AppendSubtree(child, subtree);
}

}  // namespace

std::vector<CTavrinSceneNode*> CTavrinSceneNode::CollectSubtree() {
  std::vector<CTavrinSceneNode*> subtree;
  AppendSubtree(this, subtree);
  return subtree;
}

CTavrinSceneNode* CTavrinSceneNode::CloneTree(CTavrinDocument* target, CTavrinSceneNode* newParent) {
  // A hidden node's children are not copied either, since the recursion starts below this return.
  if (IsHidden()) return nullptr;
  CTavrinDocument* own = GetID().GetDocument();
  if (!target) target = own;
  // Taken before anything is copied: a copy placed below one of this subtree's nodes is not copied
  // again.
  const std::vector<CTavrinSceneNode*> children = GetChildren();
  // The source gets a transform before Clone, so that source and copy share one and RemapTree can
  // later swap it through the transform clone map.
  if (!GetTransform()) SetTransform(CTavrinTransform::Create(own));
  CTavrinSceneNode* copy = Clone(target, true);
  if (!copy) return nullptr;
  copy->SetKind(kind_);
  // A null newParent leaves the copy as a root.
  copy->SetParent(newParent);
  copy->SetTransform(GetTransform());
  copy->suppressed_ = suppressed_;
  copy->auxiliaryFlag_ = auxiliaryFlag_;
  // The copy is visible whatever the source's hidden flag.
  copy->SetHidden(false);
  copy->matrix_ = matrix_;
  copy->geometryHideable_ = geometryHideable_;
  // AddHelper duplicates each shape, so the copy's helpers are not shared with the source's.
  for (CTavrinHelper* holder : CopyHelpersFrom(this)) {
    copy->AddHelper(CTavrinRef<CTavrinBasicHelper>(holder->GetBasicHelper()));
  }
  // A child that answers null (hidden, or a class that cannot copy itself) is skipped; its
  // siblings are still copied.
  for (CTavrinSceneNode* child : children) child->CloneTree(target, copy);
  return copy;
}

bool CTavrinSceneNode::RemapTree(CTavrinDocument* document, unsigned mask) {
  if (!document) document = GetID().GetDocument();
  if ((mask & kRemappedKinds) == 0) return false;
  if ((mask & EntityType::kTransform) != 0) {
    // Called on the copy, this swaps the transform it shares with the source for one clone per
    // source transform and document, so that copies in one document share it.
    if (CTavrinTransform* transform = GetTransform()) {
      SetTransform(CopyFor<CTavrinTransform>(GetTransformCloneMap(), transform, document,
                                             [&] { return transform->CloneInto(document); }));
    }
  }
  // The class-specific kinds are remapped after the transform and before the children.
  RemapAfterClone(document, mask);
  for (CTavrinSceneNode* child : GetChildren()) child->RemapTree(document, mask);
  return true;
}

}  // namespace Tavrin
