#pragma once
// TavrinCamerasManagerGui: "Cameras Manager", where the user picks the cameras to export, puts them in
// order and renames them, or chooses the active view instead.

#include <QDialog>
#include <QString>
#include <map>
#include <memory>
#include <vector>

#include "model/core/forward.h"

namespace Tavrin {
}

namespace Ui {
class TavrinCamerasManagerGuiClass;
}

// Cameras are borrowed. Each is known by its key, its position in the list given to SetCameras; the
// names and ticks the user changes stay in the dialog and reach the cameras only through
// GetSelectedCameras.
//
// Behavior and limitations:
// - "Export Active View" accepts the dialog with IsExportActive true; "Export Selected Cameras"
//   accepts it with IsExportActive false, or, with nothing ticked, shows the warning "Select Camera"
//   and stays open. Closing the window rejects it.
// - The arrow buttons move the selected camera up or down one row; the name field renames it when
//   its editing finishes with a text that is not empty.
// - Application modal.
class TavrinCamerasManagerGui : public QDialog {
  Q_OBJECT

 public:
  explicit TavrinCamerasManagerGui(QWidget* parent = nullptr);
  ~TavrinCamerasManagerGui() override;

  // Shows the cameras of `cameras` that are not null, in order, each ticked and under its own name;
  // the first row becomes current. Replaces what an earlier call gave.
  void SetCameras(std::vector<Tavrin::CTavrinCamera*> cameras);
  // Appends the ticked cameras in the order shown, each first renamed to the name shown.
  void GetSelectedCameras(std::vector<Tavrin::CTavrinCamera*>& selected);
  bool IsExportActive() const { return exportActive_; }

 private slots:
  void on_listWidget_itemSelectionChanged();
  void on_toolButton_clicked();
  void on_toolButton_2_clicked();
  void on_nameLineEdit_editingFinished();
  void on_exportActivePushButton_clicked();
  void on_exportSelectedPushButton_clicked();

 private:
  // The list shows names_ and ticked_ in the order of order_.
  void RebuildList();
  // ticked_ takes the check state of every row.
  void RecordTicks();
  // The row of the one selected item; -1 when none or more than one is selected.
  int SelectedRow() const;
  // Swaps the selected row with the one `step` rows away, when that row exists.
  void MoveSelected(int step);

  std::unique_ptr<Ui::TavrinCamerasManagerGuiClass> ui_;
  std::map<int, Tavrin::CTavrinCamera*> cameras_;
  std::map<int, QString> names_;
  std::vector<int> order_;
  std::map<int, bool> ticked_;
  int currentRow_ = -1;  // the row last selected alone
  bool exportActive_ = false;
};
