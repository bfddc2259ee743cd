// The document's scene-graph normalisation: part-and-assembly shape, dissolved single-child
// assemblies, empty transform nodes taken out. Declared in model/core/document.h.

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/scene_node.h"
#include "model/scene/transform.h"
#include "model/scene/transform_node.h"

namespace Tavrin {

namespace {

void DetachAndHide(CTavrinSceneNode* node) {
  node->SetParent(nullptr);
  node->SetHidden(true);
}

// The name before its last '~' is empty or the beginning of a name that entity registration gives.
bool HasDefaultNameStem(CTavrinString name) {
  const int tilde = name.ReverseFind(u"~");
  if (tilde >= 0) name.Truncate(tilde);
  const std::u16string& stem = name.Wide();
  return stem.empty() || stem == u"3DGeom" || stem == u"Assembly" || stem == u"Transform";
}

// The transform of `node` that it may change alone: its own, or a copy of it (made in its document)
// when other nodes use it too.
CTavrinTransform* UnsharedTransform(CTavrinSceneNode* node, CTavrinTransform* transform) {
  const CTavrinID& own = node->GetID();
  const CTavrinIDSet& users = transform->GetUsers();
  const bool shared = transform->GetUserCount() > 1 ||
                      std::any_of(users.begin(), users.end(), [&own](const CTavrinID& user) { return !(user == own); });
  if (!shared) return transform;
  CTavrinTransform* copy = transform->CloneInto(own.GetDocument());
  copy->SetSecondMatrix(transform->GetSecondMatrix());
  node->SetTransform(copy);
  return copy;
}

// Parent links made through SetParent never form a cycle; one read from a damaged record could, so
// every upward walk stops at a node it has met before.
class UpwardWalk {
 public:
  // False when `node` is null or was met before.
  bool Enter(const CTavrinSceneNode* node) { return node != nullptr && met_.insert(node).second; }

 private:
  std::unordered_set<const CTavrinSceneNode*> met_;
};

}  // namespace

void CTavrinDocument::NormalizeSceneGraph() {
  if (normalised_) return;
  // Set first: a document that instances itself is met again below and left alone there.
  normalised_ = true;

  // Every 3D object needs a Part above it; the ancestors of a part are assemblies.
  auto assembleUpwards = [this](CTavrinSceneNode* ancestor) {
    UpwardWalk walk;
    while (walk.Enter(ancestor)) {
      CTavrinSceneNode* next = ancestor->GetParent(false);
      ancestor->SetKind(CTavrinSceneNode::kAssembly);
      CollapseAssemblyNode(ancestor);
      ancestor = next;
    }
  };

  CTavrinTransformNode* partHolder = nullptr;  // holds the objects without a parent; made on first need
  const unsigned objects = GetEntityCount(EntityType::k3DObject);
  for (unsigned i = 1; i < objects; ++i) {
    CTavrin3DObject* object = Get3DObject(i);
    if (!object) continue;
    CTavrinSceneNode* parent = object->GetParent(false);
    if (!parent) {
      if (object->GetKind() != CTavrinSceneNode::kAssembly) {
        if (!partHolder) {
          partHolder = CTavrinTransformNode::Create(this);
          partHolder->SetKind(CTavrinSceneNode::kPart);
        }
        object->SetParent(partHolder);
      }
      continue;
    }
    if (parent->GetKind() != CTavrinSceneNode::kAssembly) parent->SetKind(CTavrinSceneNode::kPart);
    assembleUpwards(parent->GetParent(false));
    parent = object->GetParent(false);
    if (parent && parent->GetChildren().size() == 1) parent->SetKind(CTavrinSceneNode::kPart);
  }

  const unsigned instances = GetEntityCount(EntityType::kDocumentInstance);
  for (unsigned i = 1; i < instances; ++i) {
    CTavrinDocumentInstance* instance = GetDocumentInstance(i);
    if (!instance) continue;
    instance->SetKind(CTavrinSceneNode::kAssembly);
    CTavrinDocument* instanced = CTavrinDocumentRegistry::GetRegistry()->FindDocument(instance->GetDocumentUuid());
    if (instanced && !instanced->IsNormalised()) instanced->NormalizeSceneGraph();
    assembleUpwards(instance->GetParent(false));
  }

  RemoveEmptyTransformNodes();
}

void CTavrinDocument::CollapseAssemblyNode(CTavrinSceneNode* node) {
  if (!node || node->GetKind() != CTavrinSceneNode::kAssembly) return;
  const std::vector<CTavrinSceneNode*> children = node->GetChildren();
  if (children.empty()) {
    DetachAndHide(node);
    return;
  }
  if (children.size() != 1 || !HasDefaultNameStem(*node->GetName())) return;
  CTavrinSceneNode* child = children.front();
  if (CTavrinTransform* placement = node->GetTransform()) {
    if (CTavrinTransform* childTransform = child->GetTransform()) {
      // Read before the child's transform may be replaced: the node and the child can share one.
      const CTavrinMatrix outer = placement->GetMatrix();
      childTransform = UnsharedTransform(child, childTransform);
      childTransform->SetMatrix(outer * childTransform->GetMatrix());
    } else {
      child->SetTransform(placement);
    }
  }
  child->SetParent(node->GetParent(false));
  DetachAndHide(node);
}

void CTavrinDocument::RemoveEmptyTransformNodes() {
  for (unsigned i = 0; i < GetEntityCount(EntityType::kTransformNode); ++i) {
    CTavrinTransformNode* node = GetTransformNode(i);
    if (!node || node->IsHidden()) continue;
    const int kind = node->GetKind();
    if (kind == CTavrinSceneNode::kAssembly) continue;
    if (kind == CTavrinSceneNode::kPart) {
      if (!node->GetChildren().empty()) continue;
      CTavrinSceneNode* ancestor = node->GetParent(false);
      DetachAndHide(node);
      UpwardWalk walk;
      while (walk.Enter(ancestor)) {
        CTavrinSceneNode* next = ancestor->GetParent(false);
        CollapseAssemblyNode(ancestor);
        ancestor = next;
      }
      continue;
    }
    // Neither part nor assembly: normalising gives one of those kinds to every node that leads to
    // a 3D object or a document instance, so this one leads to neither.
    CTavrinSceneNode* ancestor = node->GetParent(false);
    DetachAndHide(node);
    UpwardWalk walk;
    while (walk.Enter(ancestor)) {
      CollapseAssemblyNode(ancestor);
      // A dissolved or removed assembly is detached: the walk ends there.
      ancestor = ancestor->GetParent(false);
    }
  }
}

}  // namespace Tavrin
