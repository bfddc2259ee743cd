#pragma once
// CTavrinRenderingInfo: the base of the export-option objects.

#include "model/core/data_members_manager.h"

namespace Tavrin {

// An export's options. Subclasses offer their options as reflected members, which the settings store
// keeps between runs under the group that GetSettingsGroup names; they are never written to a file of
// their own.
//
// Behavior and limitations:
// - Unnamed: GetName answers the data-members manager's fallback text and SetName does nothing.
// - The output width and height (640 x 480) are saved and loaded with the object but are neither
//   reflected nor read by any exporter, so they never reach the settings store.
// - Save and Load stop at the first archive operation that fails and answer false.
class CTavrinRenderingInfo : public CTavrinDataMembersManager {
 public:
  CTavrinRenderingInfo() : CTavrinDataMembersManager(false) {}

  // The data-members record, then the width and the height as Ints.
  bool Save(CTavrinArchiveBase& archive) override;
  bool Load(CTavrinArchiveBase& archive) override;

  // The group of the settings store under which the options are kept.
  virtual CTavrinString GetSettingsGroup() = 0;

  int GetWidth() const { return width_; }
  int GetHeight() const { return height_; }

 private:
  int width_ = 640;
  int height_ = 480;
};

}  // namespace Tavrin
