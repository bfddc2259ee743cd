#pragma once
// CTavrinBSpline: a B-spline curve node.

#include <vector>

#include "model/core/forward.h"
#include "model/cameras_lights/normal.h"
#include "model/scene/scene_node.h"

namespace Tavrin {

// A scene node carrying a curve as a list of points, each with a direction.
//
// Behavior and limitations:
// - Geometry hideable: it offers "Hide Geometry" (initially false) beside "Name"; the count is 2.
// - Box gathering: the children's boxes, then (unless the flags hold 0x4000 or the geometry is
//   hidden) exactly one box of its own over the points' positions, valid only when there is a point.
// - The record: the scene node's record, Int n, the n points (point and direction, six doubles
//   each), Bool flag. Load fails on a negative n; a point that fails to load ends it with false,
//   keeping the points read before it.
class CTavrinBSpline : public CTavrinSceneNode {
 public:
  CTavrinBSpline();
  // A new one entered into `document` (null: the registry's current document).
  static CTavrinBSpline* Create(CTavrinDocument* document);

  int GetType() const override { return EntityType::kBSpline; }
  TypeName::Code GetTypeNameCode() const override { return TypeName::kBSpline; }
  void* GetDataMember(int index, int* typeCode, CTavrinString* memberName, bool changed) override;
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;
  void ExpandBoundingBox(std::vector<CTavrinBoundingBox>& boxes, unsigned flags) override;
  // A new B-spline in `target` with this one's points, flag and name.
  CTavrinSceneNode* Clone(CTavrinDocument* target, bool deep) override;

  const std::vector<CTavrinNormal>& GetPoints() const { return points_; }
  void SetPoints(std::vector<CTavrinNormal> points) { points_ = std::move(points); }
  void AddPoint(const CTavrinNormal& point) { points_.push_back(point); }
  bool GetFlag() const { return flag_; }
  void SetFlag(bool flag) { flag_ = flag; }

 protected:
  // Only the document that lists the B-spline destroys it.
  ~CTavrinBSpline() override = default;

 private:
  std::vector<CTavrinNormal> points_;
  bool flag_ = false;
};

}  // namespace Tavrin
