#include "app/obj_settings.h"

#include "ui_obj_settings.h"

TavrinObjSettings::TavrinObjSettings(QWidget* parent, bool showSingleObject)
    : QWidget(parent), ui_(std::make_unique<Ui::TavrinObjSettingsClass>()) {
  ui_->setupUi(this);
  ui_->singleObjectCheckBox->setVisible(showSingleObject);
  // Text that stands for no value in range (typed below the smallest value, say) becomes the
  // nearest value rather than leaving the one shown before in force.
  ui_->doubleSpinBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
}

TavrinObjSettings::~TavrinObjSettings() = default;

double TavrinObjSettings::GetScale() const {
  // The box takes typed text only when it loses the focus or Enter is pressed in it; Ok may come
  // first (a click that takes no focus, Enter on the dialog's default button).
  ui_->doubleSpinBox->interpretText();
  return ui_->doubleSpinBox->value();
}

void TavrinObjSettings::SetScale(double scale) { ui_->doubleSpinBox->setValue(scale); }

bool TavrinObjSettings::IsSingleObject() const { return ui_->singleObjectCheckBox->isChecked(); }

void TavrinObjSettings::SetSingleObject(bool singleObject) { ui_->singleObjectCheckBox->setChecked(singleObject); }
