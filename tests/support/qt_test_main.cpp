// The main of every test binary that needs Qt: one offscreen application object for the whole
// binary, with settings, configuration and temporary folders of its own.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QSettings>
#include <QTemporaryDir>
#include <QFile>
#include <clocale>
#include <cstdio>

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);

  // The application object aborts without a display.
  qputenv("QT_QPA_PLATFORM", "offscreen");

  // Nothing a test does may read or change the user's settings or files.
  QTemporaryDir isolation;
  if (!isolation.isValid()) {
    std::fprintf(stderr, "cannot create a temporary folder for the tests\n");
    return 1;
  }
  const QDir root(isolation.path());
  const auto folder = [&root](const char* name) {
    const QString path = root.filePath(QString::fromLatin1(name));
    root.mkpath(path);
    return path;
  };
  qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder("config")));
  qputenv("XDG_CONFIG_DIRS", QFile::encodeName(folder("config-dirs")));
  qputenv("XDG_CACHE_HOME", QFile::encodeName(folder("cache")));
  qputenv("XDG_RUNTIME_DIR", QFile::encodeName(root.path()));  // private (0700), as Qt wants it
  qputenv("TAVRIN_TEMP_DIR", QFile::encodeName(folder("temp")));

  // Qt's own dialogs, so that the dialog drivers can type into them.
  QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  QApplication application(argc, argv);
  // As the converter does: the application adopted the user's locale, numbers stay in the "C" form.
  std::setlocale(LC_NUMERIC, "C");

  for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
    QSettings::setPath(format, QSettings::UserScope, folder("config"));
    QSettings::setPath(format, QSettings::SystemScope, folder("system-config"));
  }

  return RUN_ALL_TESTS();
}
