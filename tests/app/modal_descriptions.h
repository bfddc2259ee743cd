#pragma once
// The converter's modals as the dialog drivers describe them (DescribeModal).

#include <QString>

namespace Tavrin::Testing {

inline const QString kOpenFileDialog =
    QStringLiteral("QFileDialog\tImport Google Sketchup File\tGoogle Sketchup File ( *.skp )");
inline const QString kImportWarning =
    QStringLiteral("QMessageBox\tImport Faild\tThe selected file cannot be imported.");
inline const QString kCompletionBox =
    QStringLiteral("QMessageBox\tImporting SketchUp file\tImporting SketchUp file completed");
// The warning for a file that could not be written, and why.
inline QString UnwrittenFileWarning(const QString& path, const QString& reason) {
  return QStringLiteral("QMessageBox\tExport Failed\tThe file \"%1\" cannot be written: %2.").arg(path, reason);
}
inline const QString kAboutBox = QStringLiteral("CTavrinPluginAboutDlg\tAbout\t");
inline const QString kOptionsDialog = QStringLiteral("TavrinApplicationGuiHandlerDefaultDialog\tSettings\t");

}  // namespace Tavrin::Testing
