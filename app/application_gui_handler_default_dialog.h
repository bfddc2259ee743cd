#pragma once
// TavrinApplicationGuiHandlerDefaultDialog: the options dialog's frame, "Settings", with Ok and
// Cancel below a content widget.

#include <QDialog>
#include <memory>

namespace Ui {
class TavrinApplicationGuiHandlerDefaultDialogClass;
}

// The content widget becomes the dialog's child, placed in its frame. Ok accepts the dialog (result
// 1); Cancel, Escape and closing the window reject it (result 0).
class TavrinApplicationGuiHandlerDefaultDialog : public QDialog {
  Q_OBJECT

 public:
  TavrinApplicationGuiHandlerDefaultDialog(QWidget* contentWidget, QWidget* parent);
  ~TavrinApplicationGuiHandlerDefaultDialog() override;

  QWidget* GetContentWidget() const { return contentWidget_; }

 private slots:
  void on_okPushButton_clicked();
  void on_cancelPushButton_clicked();

 private:
  QWidget* contentWidget_;
  std::unique_ptr<Ui::TavrinApplicationGuiHandlerDefaultDialogClass> ui_;
};
