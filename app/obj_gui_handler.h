#pragma once
// CTavrinObjGuiHandler: the options dialog of the OBJ export.

#include "app/application_gui_handler.h"

// Edits a CTavrinObjRenderingInfo (its defaults until loaded) in a TavrinObjSettings form: the scale
// always, the single-object check box only when asked to show it. A hidden check box still carries
// the loaded value, so Ok writes back what was stored.
//
// LoadSettings reads the store into the options and the form, and gives the dialog 250 x 150 pixels
// at its current position; it makes the widget and the dialog on first use, before anything is shown.
// SaveSettings takes the form's values into the options and writes them to the store. When the options
// or the content widget are not of the OBJ kind (a subclass replaced them), neither does anything.
class CTavrinObjGuiHandler : public CTavrinApplicationGuiHandler {
 public:
  CTavrinObjGuiHandler(Tavrin::CTavrinString organisation, Tavrin::CTavrinString application,
                       Tavrin::CTavrinString group, bool showSingleObject);

  // A TavrinObjSettings form, made on the first call without a parent.
  QWidget* GetWidget() override;
  void LoadSettings() override;
  void SaveSettings() override;

 private:
  bool showSingleObject_;
};
