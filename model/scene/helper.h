#pragma once
// CTavrinHelper: the holder of one helper shape on a scene node.

#include "model/core/forward.h"
#include "model/core/data_members_manager.h"
#include "model/core/id.h"
#include "model/core/ref.h"
#include "model/scene/basic_helper.h"

namespace Tavrin {

// Records its position in the node's helper list and its owner node, and owns one shape (never
// null).
//
// Behavior and limitations:
// - Never shares the shape it is given: it stores the shape's duplicate, or a default point when
//   the shape is null or cannot be duplicated.
// - The record: the data-members record, Int list position, the owner handle, Bool holder flag,
//   String shape class name, the shape's structure description and the shape's record. Load skips
//   the record of a shape class this program does not know (by its description) and installs a
//   default point; in a record older than revision 10030 an unknown class fails the load.
class CTavrinHelper : public CTavrinDataMembersManager {
 public:
  explicit CTavrinHelper(const CTavrinRef<CTavrinBasicHelper>& shape);

  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  static void SetOwner(CTavrinHelper* holder, CTavrinEntity* node);
  // Null installs a default point, so that the holder keeps a shape.
  void SetBasicHelper(CTavrinRef<CTavrinBasicHelper> shape);
  CTavrinBasicHelper* GetBasicHelper() const { return shape_.Get(); }

  int GetListPosition() const { return listPosition_; }
  void SetListPosition(int position) { listPosition_ = position; }
  const CTavrinID& GetOwnerID() const { return owner_; }
  bool GetHolderFlag() const { return holderFlag_; }

 private:
  int listPosition_ = -1;
  CTavrinID owner_;
  bool holderFlag_ = false;
  CTavrinRef<CTavrinBasicHelper> shape_;
};

}  // namespace Tavrin
