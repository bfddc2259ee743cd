/*
 * Puts the OBJ options into a TavrinObjSettings form. LoadSettings fills the options from the
 * settings store and copies them into the form, and Run shows the dialog. On Ok, SaveSettings
 * copies the form back into the options and writes them to the store.
 */
#include "app/obj_gui_handler.h"

#include <QDialog>
#include <memory>

#include "app/obj_settings.h"
#include "app/settings.h"
#include "exchange/obj_rendering_info.h"

namespace {

constexpr int kDialogWidth = 250;
constexpr int kDialogHeight = 150;

}  // namespace

CTavrinObjGuiHandler::CTavrinObjGuiHandler(Tavrin::CTavrinString organisation, Tavrin::CTavrinString application,
                                           Tavrin::CTavrinString group, bool showSingleObject)
    : CTavrinApplicationGuiHandler(std::move(organisation), std::move(application), std::move(group)),
      showSingleObject_(showSingleObject) {
  // Replaces the base's null options, so GetRenderingInfo answers these and LoadSettings has an
  // object to fill.
  renderingInfo_ = std::make_unique<Tavrin::CTavrinObjRenderingInfo>();
}

QWidget* CTavrinObjGuiHandler::GetWidget() {
  if (contentWidget_ == nullptr) contentWidget_ = new TavrinObjSettings(nullptr, showSingleObject_);
  return contentWidget_;
}

void CTavrinObjGuiHandler::LoadSettings() {
  auto* options = dynamic_cast<Tavrin::CTavrinObjRenderingInfo*>(renderingInfo_.get());
  auto* form = qobject_cast<TavrinObjSettings*>(GetWidget());
  if (options == nullptr || form == nullptr) return;
  Tavrin::LoadMembersFromSettings(options, organisation_, application_, group_);
  form->SetScale(options->GetScale());
  form->SetSingleObject(options->GetExportAsSingleObject());
  // GetDialog makes the dialog here if it is not made yet; x and y are kept, and only the size
  // changes.
  if (QDialog* dialog = GetDialog()) dialog->setGeometry(dialog->x(), dialog->y(), kDialogWidth, kDialogHeight);
}

void CTavrinObjGuiHandler::SaveSettings() {
  auto* options = dynamic_cast<Tavrin::CTavrinObjRenderingInfo*>(renderingInfo_.get());
  auto* form = qobject_cast<TavrinObjSettings*>(GetWidget());
  if (options == nullptr || form == nullptr) return;
  options->SetScale(form->GetScale());
  options->SetExportAsSingleObject(form->IsSingleObject());
  Tavrin::SaveMembersToSettings(options, organisation_, application_, group_);
}
