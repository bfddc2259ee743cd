#include "app/obj_settings.h"

#include "ui_obj_settings.h"

TavrinObjSettings::TavrinObjSettings(QWidget* parent, bool showSingleObject)
    : QWidget(parent), ui_(std::make_unique<Ui::TavrinObjSettingsClass>()) {
  ui_->setupUi(this);
  ui_->singleObjectCheckBox->setVisible(showSingleObject);
}

TavrinObjSettings::~TavrinObjSettings() = default;

double TavrinObjSettings::GetScale() const { return ui_->doubleSpinBox->value(); }

void TavrinObjSettings::SetScale(double scale) { ui_->doubleSpinBox->setValue(scale); }

bool TavrinObjSettings::IsSingleObject() const { return ui_->singleObjectCheckBox->isChecked(); }

void TavrinObjSettings::SetSingleObject(bool singleObject) { ui_->singleObjectCheckBox->setChecked(singleObject); }
