/*
 * Builds the About box from its form and keeps it above other windows; the link label opens the
 * maker's web site, and OK closes the dialog.
 */
#include "app/plugin_about_dlg.h"

#include <QDesktopServices>
#include <QUrl>

#include "ui_plugin_about_dlg.h"

namespace {

constexpr char kMakerWebSite[] = "https://www.tavrin3d.com/";

}  // namespace

CTavrinPluginAboutDlg::CTavrinPluginAboutDlg(QWidget* parent)
    : QDialog(parent, Qt::WindowFlags()), ui_(std::make_unique<Ui::CTavrinPluginAboutDlgClass>()) {
  setWindowFlags(windowFlags() | Qt::WindowStaysOnTopHint);
  ui_->setupUi(this);
}

CTavrinPluginAboutDlg::~CTavrinPluginAboutDlg() = default;

// The link passed in is ignored.
void CTavrinPluginAboutDlg::on_label_5_linkActivated(QString) {
  QDesktopServices::openUrl(QUrl(QString::fromLatin1(kMakerWebSite)));
}

void CTavrinPluginAboutDlg::on_OK_pushButton_clicked() { close(); }
