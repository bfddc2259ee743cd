#include "app/application_gui_handler.h"

#include <QDialog>
#include <QPointer>
#include <QtGlobal>

#include "app/application_gui_handler_default_dialog.h"
#include "app/application_gui_handler_default_widget.h"
#include "app/cameras_manager_gui.h"
#include "exchange/rendering_info.h"

CTavrinApplicationGuiHandler::CTavrinApplicationGuiHandler(Tavrin::CTavrinString organisation,
                                                           Tavrin::CTavrinString application,
                                                           Tavrin::CTavrinString group)
    : organisation_(std::move(organisation)), application_(std::move(application)), group_(std::move(group)) {
  // Already registered before main; registering again is harmless and keeps the bundle linked.
  Q_INIT_RESOURCE(TavrinDialogs);
}

CTavrinApplicationGuiHandler::~CTavrinApplicationGuiHandler() {
  // The dialog takes the content widget with it once it holds it; a widget never placed in a dialog
  // goes on its own. The options go after both.
  const QPointer<QWidget> content(contentWidget_);
  dialog_.reset();
  delete content.data();
  renderingInfo_.reset();
}

void CTavrinApplicationGuiHandler::Run() {
  LoadSettings();
  QDialog* dialog = GetDialog();
  if (dialog != nullptr && dialog->exec() == QDialog::Accepted) {
    SaveSettings();
  } else {
    OnRejected();
  }
}

QDialog* CTavrinApplicationGuiHandler::GetDialog() {
  if (dialog_ == nullptr) dialog_ = std::make_unique<TavrinApplicationGuiHandlerDefaultDialog>(GetWidget(), nullptr);
  return dialog_.get();
}

QWidget* CTavrinApplicationGuiHandler::GetWidget() {
  if (contentWidget_ == nullptr) contentWidget_ = new TavrinApplicationGuiHandlerDefaultWidget(nullptr);
  return contentWidget_;
}

Tavrin::CTavrinRenderingInfo* CTavrinApplicationGuiHandler::GetRenderingInfo() { return renderingInfo_.get(); }

bool CTavrinApplicationGuiHandler::ShowCamerasManager(std::vector<Tavrin::CTavrinCamera*>& cameras,
                                                      Tavrin::CTavrinCamera* activeView) {
  TavrinCamerasManagerGui dialog(nullptr);
  dialog.SetCameras(cameras);
  cameras.clear();
  if (dialog.exec() == QDialog::Rejected) return false;
  if (dialog.IsExportActive()) {
    // A caller without an active view gets no null entry to trip over.
    if (activeView != nullptr) cameras.push_back(activeView);
  } else {
    dialog.GetSelectedCameras(cameras);
  }
  return true;
}

void CTavrinApplicationGuiHandler::LoadSettings() {}

void CTavrinApplicationGuiHandler::SaveSettings() {}

void CTavrinApplicationGuiHandler::OnRejected() {}
