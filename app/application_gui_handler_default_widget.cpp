/*
 * Sets up the form of the empty content widget; the form object lives as long as the widget.
 */
#include "app/application_gui_handler_default_widget.h"

#include "ui_application_gui_handler_default_widget.h"

TavrinApplicationGuiHandlerDefaultWidget::TavrinApplicationGuiHandlerDefaultWidget(QWidget* parent)
    : QWidget(parent), ui_(std::make_unique<Ui::TavrinApplicationGuiHandlerDefaultWidgetClass>()) {
  ui_->setupUi(this);
}

TavrinApplicationGuiHandlerDefaultWidget::~TavrinApplicationGuiHandlerDefaultWidget() = default;
