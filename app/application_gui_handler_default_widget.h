#pragma once
// TavrinApplicationGuiHandlerDefaultWidget: the empty content of an options dialog whose handler has
// no form of its own.

#include <QWidget>
#include <memory>

namespace Ui {
class TavrinApplicationGuiHandlerDefaultWidgetClass;
}

class TavrinApplicationGuiHandlerDefaultWidget : public QWidget {
  Q_OBJECT

 public:
  explicit TavrinApplicationGuiHandlerDefaultWidget(QWidget* parent = nullptr);
  ~TavrinApplicationGuiHandlerDefaultWidget() override;

 private:
  std::unique_ptr<Ui::TavrinApplicationGuiHandlerDefaultWidgetClass> ui_;
};
