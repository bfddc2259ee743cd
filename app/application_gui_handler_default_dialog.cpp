/*
 * Wraps a content widget in the generic options dialog: the widget is laid out in the form's
 * frame, and Ok and Cancel end a modal run through slots that Qt connects by their names.
 */
#include "app/application_gui_handler_default_dialog.h"

#include <QVBoxLayout>

#include "ui_application_gui_handler_default_dialog.h"

TavrinApplicationGuiHandlerDefaultDialog::TavrinApplicationGuiHandlerDefaultDialog(QWidget* contentWidget,
                                                                                   QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()),
      contentWidget_(contentWidget),
      ui_(std::make_unique<Ui::TavrinApplicationGuiHandlerDefaultDialogClass>()) {
  // From here the dialog deletes the widget; a null content leaves the frame empty.
  if (contentWidget_ != nullptr) contentWidget_->setParent(this);
  ui_->setupUi(this);
  auto* layout = new QVBoxLayout(ui_->frame);
  if (contentWidget_ != nullptr) layout->addWidget(contentWidget_);
}

TavrinApplicationGuiHandlerDefaultDialog::~TavrinApplicationGuiHandlerDefaultDialog() = default;

void TavrinApplicationGuiHandlerDefaultDialog::on_okPushButton_clicked() { accept(); }

void TavrinApplicationGuiHandlerDefaultDialog::on_cancelPushButton_clicked() { reject(); }
