#include "model/scene/bspline.h"

#include "model/core/archive_base.h"

namespace Tavrin {

CTavrinBSpline::CTavrinBSpline() : CTavrinSceneNode(true) {}

CTavrinBSpline* CTavrinBSpline::Create(CTavrinDocument* document) {
  return CreateIn<CTavrinBSpline>(document);
}

void* CTavrinBSpline::GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) {
  if (index == kDataMemberCountIndex) {
    SetDataMemberCount(2);
    return nullptr;
  }
  return CTavrinSceneNode::GetDataMember(index, typeCode, memberName, changed);
}

void CTavrinBSpline::ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) {
  CTavrinSceneNode::ExpandBoundingBox(boxes, flags);
  if ((flags & EntityType::kBSpline) != 0 || GetHideGeometry()) return;
  CTavrinBoundingBox box;
  box.ComputeForBSpline(this);
  // A box over no points holds the empty extremes: counted, it would swamp the scene's box.
  box.SetValid(!points_.empty());
  boxes.push_back(box);
}

CTavrinSceneNode* CTavrinBSpline::Clone(CTavrinDocument* target, bool) {
  CTavrinBSpline* copy = Create(target);
  copy->points_ = points_;
  copy->flag_ = flag_;
  copy->SetName(*GetName());
  return copy;
}

bool CTavrinBSpline::Save(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Save(archive) || !archive.WriteInt(static_cast<int>(points_.size()))) return false;
  for (const CTavrinNormal& point : points_) {
    if (!point.Save(archive)) return false;
  }
  return archive.WriteBool(flag_);
}

bool CTavrinBSpline::Load(CTavrinArchiveBase& archive) {
  if (!CTavrinSceneNode::Load(archive)) return false;
  int count = 0;
  // A negative count can only come from a damaged record; the points are read one by one, so a
  // damaged count allocates nothing up front.
  if (!archive.ReadInt(count) || count < 0) return false;
  points_.clear();
  for (int i = 0; i < count; ++i) {
    CTavrinNormal point;
    if (!point.Load(archive)) return false;
    points_.push_back(point);
  }
  return archive.ReadBool(flag_);
}

}  // namespace Tavrin
