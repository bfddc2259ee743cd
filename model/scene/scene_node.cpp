/*
 * Implements the base scene node, which is linked into a tree by a parent handle, a list of child
 * handles and a transform handle. The setters keep user counts and holder-hidden flags in step
 * with those handles. Tree walks (bounding boxes, subtree tests, ancestor paths, world matrices
 * and type-mask collection) resolve the handles as they go and guard against cycles. When asked,
 * an instancing document's instance stands in for a missing parent. Save and Load keep one field
 * order, gate later fields on the record's revision, and end with behaviours and helpers.
 */
#include "model/scene/scene_node.h"

#include <algorithm>
#include <set>
#include <unordered_set>

#include "model/core/archive_base.h"
#include "model/core/document.h"
#include "model/core/document_registry.h"
#include "model/core/resolve.h"
#include "model/geometry/geometry.h"
#include "model/scene/document_instance.h"
#include "model/scene/object_3d.h"
#include "model/scene/transform.h"

namespace Tavrin {

namespace {

// These are the read revisions from which each later field is present in a record. For an older
// record, Load skips the field and the member keeps the value it already holds.
constexpr int kRevisionMatrix = 10001;
constexpr int kRevisionHideGeometry = 10012;
constexpr int kRevisionBehaviours = 10016;
constexpr int kRevisionHelpers = 10026;
constexpr int kRevisionGeometryHideable = 10031;

bool IsDefaultDocument(const CTavrinDocument* document) {
  return document && document == CTavrinDocumentRegistry::GetRegistry()->GetDefaultDocument();
}

}  // namespace

// A node with geometry starts hideable with its geometry shown. A node without geometry starts not
// hideable with the hide flag set, so GetDataMember offers it only the base members.
CTavrinSceneNode::CTavrinSceneNode(bool hasGeometry) : geometryHideable_(hasGeometry), hideGeometry_(!hasGeometry) {}

CTavrinSceneNode::~CTavrinSceneNode() { ReleaseBehaviours(behaviours_); }

TypeName::Code CTavrinSceneNode::GetTypeNameCode() const {
  switch (kind_) {
    case kPart: return TypeName::kPart;
    case kAssembly: return TypeName::kAssembly;
    case kTransformKind: return TypeName::kTransform;
    default: return TypeName::kNode;
  }
}

void CTavrinSceneNode::SetHidden(bool hidden) {
  // The parent handle is left alone: hiding a node flags only its transform and child handles.
  if (hidden == IsHidden()) return;
  CTavrinEntity::SetHidden(hidden);
  transform_.SetHolderHidden(hidden);
  for (const CTavrinID& child : children_) child.SetHolderHidden(hidden);
}

void* CTavrinSceneNode::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  // A count query stores its answer through SetDataMemberCount and returns null. Index 1 exists
  // only for a hideable node and exposes hideGeometry_ as a bool. Indices at or below 0 go to the
  // base entity, and any other index answers null.
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(geometryHideable_ ? 2 : 1);
    return nullptr;
  }
  if (index <= 0) return CTavrinEntity::GetDataMember(index, typeCode, memberName, changed);
  if (index != 1 || !geometryHideable_) return nullptr;
  *typeCode = MemberType::kBool;
  *memberName = u"Hide Geometry";
  return &hideGeometry_;
}

bool CTavrinSceneNode::Save(CTavrinArchiveBase& archive) {
  if (!archive.WriteBool(auxiliaryFlag_) || !archive.WriteBool(suppressed_)) return false;
  if (!CTavrinEntity::Save(archive) || !parent_.Save(archive) || !transform_.Save(archive)) return false;
  // Unset child handles (index 0) are neither counted nor written, so the count always matches the
  // handles that follow it.
  const auto set = std::count_if(children_.begin(), children_.end(), [](const CTavrinID& c) { return c.GetIndex() != 0; });
  if (!archive.WriteInt(static_cast<int>(set))) return false;
  for (const CTavrinID& child : children_) {
    if (child.GetIndex() != 0 && !child.Save(archive)) return false;
  }
  if (!archive.WriteInt(kind_) || !matrix_.Save(archive)) return false;
  if (!archive.WriteBool(geometryHideable_) || !archive.WriteBool(hideGeometry_)) return false;
  if (!SaveBehaviours(behaviours_, archive)) return false;
  return SaveHelpers(archive);
}

bool CTavrinSceneNode::Load(CTavrinArchiveBase& archive) {
  // The registry's read revision decides which of the later fields this record holds.
  const int revision = CTavrinDocumentRegistry::GetRegistry()->GetReadRevision();
  if (!archive.ReadBool(auxiliaryFlag_) || !archive.ReadBool(suppressed_)) return false;
  if (!CTavrinEntity::Load(archive) || !parent_.Load(archive) || !transform_.Load(archive)) return false;
  transform_.SetHolderHidden(false);
  int count = 0;
  if (!archive.ReadInt(count) || count < 0) return false;
  for (int i = 0; i < count; ++i) {
    CTavrinID child;
    if (!child.Load(archive)) return false;
    children_.push_back(child);
    // Each loaded child handle becomes a visible holder, as AddChild makes one.
    children_.back().SetHolderHidden(false);
  }
  if (!archive.ReadInt(kind_)) return false;
  if (revision >= kRevisionMatrix && !matrix_.Load(archive)) return false;
  if (revision >= kRevisionGeometryHideable && !archive.ReadBool(geometryHideable_)) return false;
  if (revision >= kRevisionHideGeometry && !archive.ReadBool(hideGeometry_)) return false;
  if (revision >= kRevisionBehaviours && !LoadBehaviours(behaviours_, archive)) return false;
  return LoadHelpers(archive);
}

void CTavrinSceneNode::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  // Straight over the handles: no list of children is built for every node of the walk.
  for (const CTavrinID& handle : children_) {
    CTavrinSceneNode* child = ResolveAs<CTavrinSceneNode>(handle);
    if (!child || child->IsHidden() || child->IsSuppressed()) continue;
    const std::size_t first = boxes.size();
    child->ExpandBoundingBox(boxes, flags);
    // Only the boxes the child appended, from index first onward, are moved by the child's
    // transform. Deeper descendants' boxes were already moved inside the child's own call, so
    // every box passes through each transform from its node up to this one. A hidden or suppressed
    // child adds nothing for its whole subtree.
    TransformBoundingBoxes(child->GetTransform(), first, boxes);
  }
}

CTavrinSceneNode* CTavrinSceneNode::Clone(CTavrinDocument*, bool) { return nullptr; }

void CTavrinSceneNode::RemapAfterClone(CTavrinDocument*, unsigned) {}

void CTavrinSceneNode::SetTransform(CTavrinTransform* transform) {
  // userCount_ is kept in step with the user set: it is decremented with RemoveUser here and
  // incremented with AddUser below.
  if (CTavrinTransform* old = GetTransform()) {
    --old->userCount_;
    old->RemoveUser(this);
  }
  transform_ = CTavrinID();
  // Not resolved now, so this only stores the flag; setting it back to false below then shows a
  // transform that was hidden because all its holders were.
  transform_.SetHolderHidden(true);
  if (!transform) return;
  CTavrinDocument* own = GetID().GetDocument();
  // A transform from the default document, given to a node of another document, is replaced by a
  // copy in the node's own document. Each such call makes a new copy.
  if (!IsDefaultDocument(own) && IsDefaultDocument(transform->GetID().GetDocument())) {
    transform = transform->CloneInto(own);
  }
  transform_ = transform->GetID();
  ++transform->userCount_;
  transform->AddUser(this);
  transform_.SetHolderHidden(false);
}

CTavrinTransform* CTavrinSceneNode::GetTransform() const { return ResolveAs<CTavrinTransform>(transform_); }

CTavrinID CTavrinSceneNode::SetParent(CTavrinSceneNode* parent) {
  // A parent that lies inside this node's own subtree, this node included, would close a cycle. In
  // that case nothing changes and the current parent handle is returned.
  if (parent && IsInSubtree(this, parent)) return parent_;
  if (CTavrinSceneNode* old = ResolveAs<CTavrinSceneNode>(parent_)) RemoveChild(old, this);
  if (parent) {
    parent_ = parent->GetID();
    AddChild(parent, this);
  } else {
    parent_ = CTavrinID();
  }
  return parent_;
}

CTavrinSceneNode* CTavrinSceneNode::GetParent(bool viaInstancer) const {
  if (CTavrinSceneNode* parent = ResolveAs<CTavrinSceneNode>(parent_)) return parent;
  if (!viaInstancer) return nullptr;
  CTavrinDocument* document = GetID().GetDocument();
  if (!document) return nullptr;
  std::vector<CTavrinDocumentInstance*> instancers;
  // With no parent handle and viaInstancer set, the first instance that CollectInstancers reports
  // for this node's document stands in as the parent. When there are several instancers, the rest
  // are not considered.
  document->CollectInstancers(instancers);
  return instancers.empty() ? nullptr : instancers.front();
}

bool CTavrinSceneNode::AddChild(CTavrinSceneNode* parent, CTavrinSceneNode* child) {
  // Refuses null nodes and any parent that lies in the child's subtree, since that would make the
  // child its own ancestor.
  if (!parent || !child || IsInSubtree(child, parent)) return false;
  parent->children_.push_back(child->GetID());
  // A fresh copy starts as a hidden holder; the child gains a visible one.
  parent->children_.back().SetHolderHidden(false);
  return true;
}

void CTavrinSceneNode::RemoveChild(CTavrinSceneNode* parent, CTavrinSceneNode* child) {
  if (!parent || !child) return;
  const CTavrinID handle = child->GetID();
  parent->children_.remove(handle);
}

std::vector<CTavrinSceneNode*> CTavrinSceneNode::GetChildren() const {
  std::vector<CTavrinSceneNode*> children;
  children.reserve(children_.size());
  for (const CTavrinID& handle : children_) {
    if (CTavrinSceneNode* child = ResolveAs<CTavrinSceneNode>(handle)) children.push_back(child);
  }
  return children;
}

void CTavrinSceneNode::CopyTo(CTavrinSceneNode* other) {
  if (!other) return;
  other->SetName(*GetName());
  other->children_ = children_;
  other->parent_ = parent_;
  if (CTavrinTransform* transform = GetTransform()) other->SetTransform(transform->CloneInto(GetID().GetDocument()));
}

bool CTavrinSceneNode::IsInSubtree(const CTavrinSceneNode* root, const CTavrinSceneNode* node) {
  // A node without children (every node as it is made and attached) needs no walk.
  if (root == node) return true;
  // Walks child handles depth-first. The seen set visits each node once, so a cycle read from a
  // damaged record cannot loop forever.
  if (!root || root->children_.empty()) return false;
  std::vector<const CTavrinSceneNode*> pending{root};
  std::unordered_set<const CTavrinSceneNode*> seen{root};
  while (!pending.empty()) {
    const CTavrinSceneNode* current = pending.back();
    pending.pop_back();
    if (current == node) return true;
    for (const CTavrinID& handle : current->children_) {
      const CTavrinSceneNode* child = ResolveAs<CTavrinSceneNode>(handle);
      if (child && seen.insert(child).second) pending.push_back(child);
    }
  }
  return false;
}

void CTavrinSceneNode::FillAncestorPath(CTavrinSceneNode* node, std::vector<CTavrinSceneNode*>& path) {
  // Paths are short in practice: up to kLinearLimit nodes, the path itself answers "met before" and
  // "document reached" by a scan, without any allocation besides the path. Past that the two sets
  // take over, so that a deep chain stays linear.
  constexpr std::size_t kLinearLimit = 32;
  path.clear();
  std::unordered_set<const CTavrinSceneNode*> onPath;
  std::set<CTavrinUuid> documents;  // the documents the path has reached so far
  const auto metBefore = [&](const CTavrinSceneNode* candidate) {
    if (path.size() <= kLinearLimit) return std::find(path.begin(), path.end(), candidate) != path.end();
    return !onPath.insert(candidate).second;
  };
  const auto reached = [&](const CTavrinUuid& uuid) {
    if (path.size() <= kLinearLimit) {
      return std::any_of(path.begin(), path.end(),
                         [&](const CTavrinSceneNode* on) { return on->GetID().GetDocumentUuid() == uuid; });
    }
    return documents.count(uuid) != 0;
  };
  while (node && !metBefore(node)) {
    path.push_back(node);
    // On the push that takes the path past kLinearLimit (the 33rd node), both sets are seeded with
    // every node so far, because they were not kept during the linear phase. After that, metBefore
    // adds each candidate to onPath and the branch below adds each new node's document.
    if (path.size() == kLinearLimit + 1) {
      for (const CTavrinSceneNode* on : path) {
        onPath.insert(on);
        documents.insert(on->GetID().GetDocumentUuid());
      }
    } else if (path.size() > kLinearLimit + 1) {
      documents.insert(node->GetID().GetDocumentUuid());
    }
    CTavrinSceneNode* parent = node->GetParent(false);
    if (!parent) {
      parent = node->GetParent(true);
      // An instance that lives in a document the path has already reached places that document
      // inside itself: the cycle ends here.
      if (parent && reached(parent->GetID().GetDocumentUuid())) break;
    }
    node = parent;
  }
  // The path was collected leaf first, so reversing it puts the outermost ancestor at the front
  // and the starting node last, which is the order the Compose functions read.
  std::reverse(path.begin(), path.end());
}

std::vector<CTavrinSceneNode*> CTavrinSceneNode::GetAncestorPath(CTavrinSceneNode* node) {
  std::vector<CTavrinSceneNode*> path;
  FillAncestorPath(node, path);
  return path;
}

CTavrinMatrix CTavrinSceneNode::ComposeParentPathMatrix(const std::vector<CTavrinSceneNode*>& path) {
  CTavrinMatrix world;
  // Multiplies from the front of the path, root first, and leaves out the last node. For a path A,
  // B, C this gives M_A·M_B, and ComposePathMatrix then gives M_A·M_B·M_C. Null entries and nodes
  // without a transform add nothing.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    const CTavrinTransform* transform = path[i] ? path[i]->GetTransform() : nullptr;
    if (transform) world *= transform->GetMatrix();  // skipped for an identity matrix
  }
  return world;
}

CTavrinMatrix CTavrinSceneNode::ComposePathMatrix(const std::vector<CTavrinSceneNode*>& path) {
  if (path.empty()) return CTavrinMatrix();
  CTavrinMatrix world = ComposeParentPathMatrix(path);
  const CTavrinTransform* transform = path.back() ? path.back()->GetTransform() : nullptr;
  if (transform) world *= transform->GetMatrix();
  return world;
}

CTavrinMatrix CTavrinSceneNode::GetWorldMatrix(bool includeSelf) {
  // The path buffer is kept between calls; it is taken out while in use, so a nested call simply
  // starts with an empty one.
  thread_local std::vector<CTavrinSceneNode*> scratch;
  std::vector<CTavrinSceneNode*> path = std::move(scratch);
  FillAncestorPath(this, path);
  const CTavrinMatrix world = includeSelf ? ComposePathMatrix(path) : ComposeParentPathMatrix(path);
  // The buffer is handed back with its capacity, so the next call on this thread need not
  // reallocate.
  scratch = std::move(path);
  return world;
}

void CTavrinSceneNode::CollectByTypeMask(CTavrinEntitySet& result, unsigned mask) {
  // Documents already collected in this outermost call: an instanced document contributes once.
  static int depth = 0;
  static std::set<CTavrinUuid> visitedDocuments;
  if (depth == 0) visitedDocuments.clear();
  ++depth;
  if (GetType() == EntityType::kDocumentInstance) {
    const CTavrinUuid& uuid = static_cast<CTavrinDocumentInstance*>(this)->GetDocumentUuid();
    CTavrinDocument* document = CTavrinDocumentRegistry::GetRegistry()->FindDocument(uuid);
    if (document && visitedDocuments.insert(uuid).second) document->CollectNodesByTypeMask(result, mask);
  }
  // Geometries are collected only when the mask is exactly the geometry type, and only from 3D
  // objects and kChar3D nodes. A combined mask that includes that bit collects none.
  if (mask == EntityType::kGeometry && (GetType() == EntityType::k3DObject || GetType() == EntityType::kChar3D)) {
    if (CTavrinGeometry* geometry = static_cast<CTavrin3DObject*>(this)->GetGeometry()) result.insert(geometry);
  }
  // A transform enters the result once (the result is a set); the process-wide map that copies use
  // to share transform clones is not touched, so collecting never changes what a later copy makes.
  if ((mask & EntityType::kTransform) != 0) {
    if (CTavrinTransform* transform = GetTransform()) result.insert(transform);
  }
  // Collecting never changes a children list, so the list is walked in place.
  for (const CTavrinID& handle : children_) {
    CTavrinSceneNode* child = ResolveAs<CTavrinSceneNode>(handle);
    if (!child) continue;
    // A child enters the result when its type shares a bit with the mask, but the walk descends
    // into every child whatever its type. The node the call starts on is never added itself.
    if ((static_cast<unsigned>(child->GetType()) & mask) != 0) result.insert(child);
    child->CollectByTypeMask(result, mask);
  }
  --depth;
}

std::vector<CTavrin3DObject*> CTavrinSceneNode::Collect3DObjects() {
  CTavrinEntitySet found;
  CollectByTypeMask(found, EntityType::k3DObject);
  std::vector<CTavrin3DObject*> objects;
  objects.reserve(found.size());
  for (CTavrinEntity* entity : found) objects.push_back(static_cast<CTavrin3DObject*>(entity));
  return objects;
}

std::map<CTavrinID, CTavrinID>& CTavrinSceneNode::GetTransformCloneMap() {
  static std::map<CTavrinID, CTavrinID> clones;
  return clones;
}

CTavrinHelper* CTavrinSceneNode::AddHelper(const CTavrinRef<CTavrinBasicHelper>& shape) {
  // A null shape adds nothing and answers null. The list is created with the first helper, and
  // each holder records its index in the list and this node as its owner.
  if (!shape) return nullptr;
  if (!helpers_) helpers_ = std::make_unique<std::vector<CTavrinRef<CTavrinHelper>>>();
  CTavrinRef<CTavrinHelper> holder(new CTavrinHelper(shape));
  holder->SetListPosition(static_cast<int>(helpers_->size()));
  helpers_->push_back(holder);
  CTavrinHelper::SetOwner(holder.Get(), this);
  return holder.Get();
}

std::vector<CTavrinHelper*> CTavrinSceneNode::CopyHelpersFrom(const CTavrinSceneNode* source) {
  std::vector<CTavrinHelper*> holders;
  if (!source || !source->helpers_) return holders;
  for (const CTavrinRef<CTavrinHelper>& holder : *source->helpers_) {
    // Null holders are skipped. The returned pointers stay owned by the source's list.
    if (holder) holders.push_back(holder.Get());
  }
  return holders;
}

bool CTavrinSceneNode::SaveHelpers(CTavrinArchiveBase& archive) {
  const std::vector<CTavrinHelper*> holders = CopyHelpersFrom(this);
  if (!archive.WriteInt(static_cast<int>(holders.size()))) return false;
  for (CTavrinHelper* holder : holders) {
    if (!holder->Save(archive)) return false;
  }
  return true;
}

bool CTavrinSceneNode::LoadHelpers(CTavrinArchiveBase& archive) {
  // Records older than kRevisionHelpers have no helper section, so nothing is read and the load
  // succeeds.
  if (CTavrinDocumentRegistry::GetRegistry()->GetReadRevision() < kRevisionHelpers) return true;
  int count = 0;
  // A negative count can only come from a damaged record.
  if (!archive.ReadInt(count) || count < 0) return false;
  if (count > 0) helpers_ = std::make_unique<std::vector<CTavrinRef<CTavrinHelper>>>();
  for (int i = 0; i < count; ++i) {
    CTavrinRef<CTavrinHelper> holder(new CTavrinHelper(nullptr));
    if (!holder->Load(archive)) return false;
    // Each helper's position is its index in the rebuilt list, as AddHelper assigns it.
    holder->SetListPosition(static_cast<int>(helpers_->size()));
    helpers_->push_back(std::move(holder));
  }
  return true;
}

}  // namespace Tavrin
