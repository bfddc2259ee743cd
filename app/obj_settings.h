#pragma once
// TavrinObjSettings: the form of the OBJ export options: the "Import As Single Object" check box
// (shown on request) above the "Scale" spin box.

#include <QWidget>
#include <memory>

namespace Ui {
class TavrinObjSettingsClass;
}

// The spin box holds 0.001 (its smallest step) to 1000000000 with three decimals: a value set outside
// that range is clamped, and one with more decimals is rounded to three. The export refuses a scale
// that is not positive, so the smallest value it takes is the smallest the box offers. GetScale
// takes what is typed into the box as it stands: text under the smallest value ("0.000", "0", or
// nothing) gives 0.001.
class TavrinObjSettings : public QWidget {
  Q_OBJECT

 public:
  TavrinObjSettings(QWidget* parent, bool showSingleObject);
  ~TavrinObjSettings() override;

  double GetScale() const;
  void SetScale(double scale);
  bool IsSingleObject() const;
  void SetSingleObject(bool singleObject);

 private:
  std::unique_ptr<Ui::TavrinObjSettingsClass> ui_;
};
