#pragma once
// The converter's modals as the dialog drivers describe them (DescribeModal).

#include <QString>

namespace Tavrin::Testing {

inline const QString kOpenFileDialog =
    QStringLiteral("QFileDialog\tImport Google Sketchup File\tGoogle Sketchup File ( *.skp )");
inline const QString kImportWarning =
    QStringLiteral("QMessageBox\tImport Faild\tThe selected file cannot be imported.");
inline const QString kAboutBox = QStringLiteral("CTavrinPluginAboutDlg\tAbout\t");
inline const QString kOptionsDialog = QStringLiteral("TavrinApplicationGuiHandlerDefaultDialog\tSettings\t");

}  // namespace Tavrin::Testing
