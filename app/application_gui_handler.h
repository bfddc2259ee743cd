#pragma once
// CTavrinApplicationGuiHandler: runs an options dialog: loads the options, shows the dialog modally,
// stores the options when it is accepted.

#include <memory>
#include <vector>

#include "model/core/forward.h"
#include "model/core/string.h"

class QDialog;
class QWidget;

namespace Tavrin {
class CTavrinRenderingInfo;
}

// The handler owns its options object, its dialog and its content widget; the dialog and the widget
// are made on first use and kept, and all three go with the handler. A handler is made for one Run.
//
// Behavior and limitations:
// - The base edits no options (GetRenderingInfo answers null): its LoadSettings, SaveSettings and
//   OnRejected do nothing, and its content is an empty widget.
// - Objects are destroyed as their concrete type: the destructor is not virtual.
class CTavrinApplicationGuiHandler {
 public:
  // The place of the options in the settings store. Also registers the dialogs' image bundle again.
  CTavrinApplicationGuiHandler(Tavrin::CTavrinString organisation, Tavrin::CTavrinString application,
                               Tavrin::CTavrinString group);
  CTavrinApplicationGuiHandler(const CTavrinApplicationGuiHandler&) = delete;
  CTavrinApplicationGuiHandler& operator=(const CTavrinApplicationGuiHandler&) = delete;
  ~CTavrinApplicationGuiHandler();

  // LoadSettings, then the dialog modally; SaveSettings when it is accepted, else (also when there is
  // no dialog to show) OnRejected.
  virtual void Run();
  // Made on the first call without a parent window, around GetWidget(); every later call answers the
  // same dialog.
  virtual QDialog* GetDialog();
  // Made on the first call without a parent; every later call answers the same widget.
  virtual QWidget* GetWidget();
  virtual Tavrin::CTavrinRenderingInfo* GetRenderingInfo();
  // Runs the cameras manager on the cameras of `cameras` (null entries left out) and hands the
  // choice back in `cameras`: the ticked cameras in the order shown, renamed as shown, or the
  // active-view camera alone when the user chose the active view (nothing when `activeView` is
  // null). False, and `cameras` empty, when the dialog was closed without a choice.
  virtual bool ShowCamerasManager(std::vector<Tavrin::CTavrinCamera*>& cameras, Tavrin::CTavrinCamera* activeView);
  virtual void LoadSettings();
  virtual void SaveSettings();
  virtual void OnRejected();

 protected:
  std::unique_ptr<Tavrin::CTavrinRenderingInfo> renderingInfo_;  // null in the base
  std::unique_ptr<QDialog> dialog_;  // made without a parent window, so nothing else owns it
  // Owned by the dialog once the dialog holds it (Qt's parent ownership), by the handler until then.
  QWidget* contentWidget_ = nullptr;
  Tavrin::CTavrinString organisation_;
  Tavrin::CTavrinString application_;
  Tavrin::CTavrinString group_;
};
