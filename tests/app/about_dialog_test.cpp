/*
 * Tests the plugin's About dialog, which each test takes from a fresh plugin object built by the
 * fixture. The link test sends http, https and mailto addresses to a recorder, reads the first
 * href from label_5, and fires linkActivated with it and two other addresses, expecting the https
 * site each time. The other test checks the window flags, title, icon size and default button.
 */
#include "app/plugin_about_dlg.h"

#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QUrl>
#include <vector>

#include "app/plugin_sketchup_into_maya.h"

namespace Tavrin {
namespace {

// Stands in for the browser: keeps every address that would have been opened.
class UrlRecorder : public QObject {
  Q_OBJECT

 public:
  // Filled in call order by the Open slot, which QDesktopServices calls by name for each scheme
  // registered below.
  std::vector<QUrl> opened;

 public slots:
  void Open(const QUrl& url) { opened.push_back(url); }
};

class AboutDialog : public ::testing::Test {
 protected:
  CTavrinPluginAboutDlg* Dialog() { return plugin_.GetAboutDialog(); }
  template <typename T>
  T* Child(const char* name) {
    T* child = Dialog()->findChild<T*>(QString::fromLatin1(name));
    // EXPECT rather than ASSERT, since ASSERT cannot be used in a function that returns a value;
    // callers follow with their own ASSERT_NE.
    EXPECT_NE(child, nullptr) << name;
    return child;
  }

 private:
  CTavrinPluginSketchupIntoMaya plugin_;
};

TEST_F(AboutDialog, LinkOpensTheMakersSiteWhateverTheLinkSays) {
  UrlRecorder browser;
  for (const char* scheme : {"http", "https", "mailto"}) {
    QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), &browser, "Open");
  }
  auto* label = Child<QLabel>("label_5");
  ASSERT_NE(label, nullptr);
  const QRegularExpressionMatch href = QRegularExpression(QStringLiteral("href=\"([^\"]+)\"")).match(label->text());
  ASSERT_TRUE(href.hasMatch()) << label->text().toStdString();
  const QUrl site(href.captured(1));

  emit label->linkActivated(href.captured(1));
  emit label->linkActivated(QStringLiteral("http://elsewhere.example/"));
  emit label->linkActivated(QStringLiteral("mailto:someone@elsewhere.example"));

  // The handlers are removed before the checks, while browser, which they point at, is still
  // alive.
  for (const char* scheme : {"http", "https", "mailto"}) QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
  EXPECT_EQ(site.scheme(), QStringLiteral("https"));
  EXPECT_EQ(browser.opened, (std::vector<QUrl>{site, site, site}));
}

TEST_F(AboutDialog, StaysOnTopShowingThePluginIconAboveItsDefaultButton) {
  EXPECT_TRUE(Dialog()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Masking with WindowType_Mask keeps only the window type, so the stay-on-top hint does not
  // spoil the comparison.
  EXPECT_EQ(Dialog()->windowFlags() & Qt::WindowType_Mask, Qt::Dialog);
  EXPECT_EQ(Dialog()->windowTitle(), QStringLiteral("About"));

  auto* icon = Child<QLabel>("label");
  ASSERT_NE(icon, nullptr);
  EXPECT_TRUE(icon->text().isEmpty());
  const QImage plugInIcon(QStringLiteral(":/TavrinPlugin/Resources/TavrinIcon.png"));
  ASSERT_FALSE(plugInIcon.isNull());
  EXPECT_EQ(icon->pixmap().size(), plugInIcon.size());

  auto* ok = Child<QPushButton>("OK_pushButton");
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isDefault());
}

}  // namespace
}  // namespace Tavrin

#include "about_dialog_test.moc"
