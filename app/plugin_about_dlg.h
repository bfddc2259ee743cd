#pragma once
// CTavrinPluginAboutDlg: the About box: the plug-in's icon, the maker's notice, name and address with
// a link to its web site, and an OK button.

#include <QDialog>
#include <QString>
#include <memory>

namespace Ui {
class CTavrinPluginAboutDlgClass;
}

// Stays on top of other windows while shown. The link always opens the maker's web site, whatever
// address the label's text holds. OK, Escape and closing the window end a modal run with 0.
class CTavrinPluginAboutDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CTavrinPluginAboutDlg(QWidget* parent = nullptr);
  ~CTavrinPluginAboutDlg() override;

 private slots:
  void on_label_5_linkActivated(QString link);
  void on_OK_pushButton_clicked();

 private:
  std::unique_ptr<Ui::CTavrinPluginAboutDlgClass> ui_;
};
