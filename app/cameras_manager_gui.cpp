/*
 * Keeps the cameras in maps keyed by their position in the list given to SetCameras, with order_
 * giving the rows shown. RebuildList redraws the list from these maps. Any step that rebuilds the
 * list or reads it calls RecordTicks first, because a rebuild discards the rows and their check
 * boxes. Names edited in the dialog reach the cameras only through GetSelectedCameras, after the
 * dialog is accepted.
 */
#include "app/cameras_manager_gui.h"

#include <QListWidgetItem>
#include <QMessageBox>
#include <algorithm>
#include <utility>

#include "app/qstring_conversion.h"
#include "model/cameras_lights/camera.h"
#include "ui_cameras_manager_gui.h"

TavrinCamerasManagerGui::TavrinCamerasManagerGui(QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TavrinCamerasManagerGuiClass>()) {
  ui_->setupUi(this);
}

TavrinCamerasManagerGui::~TavrinCamerasManagerGui() = default;

void TavrinCamerasManagerGui::SetCameras(std::vector<Tavrin::CTavrinCamera*> cameras) {
  cameras_.clear();
  names_.clear();
  order_.clear();
  ticked_.clear();
  currentRow_ = -1;
  // Keys are positions in the input, so null entries leave gaps: {A, null, B} gives keys 0 and 2
  // and order_ {0, 2}.
  for (std::size_t i = 0; i < cameras.size(); ++i) {
    Tavrin::CTavrinCamera* camera = cameras[i];
    if (camera == nullptr) continue;
    const int key = static_cast<int>(i);
    cameras_[key] = camera;
    order_.push_back(key);
    names_[key] = Tavrin::ToQString(*camera->GetName());
    ticked_[key] = true;
  }
  RebuildList();
  if (!cameras.empty()) ui_->listWidget->setCurrentRow(0);
}

void TavrinCamerasManagerGui::GetSelectedCameras(std::vector<Tavrin::CTavrinCamera*>& selected) {
  // The check boxes may have changed since the last rebuild, so ticked_ is read from the rows
  // first.
  RecordTicks();
  for (int key : order_) {
    if (!ticked_[key]) continue;
    Tavrin::CTavrinCamera* camera = cameras_[key];
    camera->SetName(Tavrin::FromQString(names_[key]));
    selected.push_back(camera);
  }
}

void TavrinCamerasManagerGui::on_listWidget_itemSelectionChanged() {
  const QList<QListWidgetItem*> selected = ui_->listWidget->selectedItems();
  if (selected.size() == 1) {
    currentRow_ = ui_->listWidget->row(selected.front());
    ui_->nameLineEdit->setText(selected.front()->text());
  } else {
    // Keeps one camera selected, so that the buttons and the name field always have one to act on.
    ui_->listWidget->setCurrentRow(currentRow_);
  }
}

void TavrinCamerasManagerGui::on_toolButton_clicked() { MoveSelected(-1); }

void TavrinCamerasManagerGui::on_toolButton_2_clicked() { MoveSelected(1); }

void TavrinCamerasManagerGui::on_nameLineEdit_editingFinished() {
  const int row = SelectedRow();
  if (row < 0) return;
  // Ticks are saved before the rebuild that shows the new name; without this, unsaved ticks would
  // be lost.
  RecordTicks();
  const QString name = ui_->nameLineEdit->text();
  if (!name.isEmpty()) {
    names_[order_[static_cast<std::size_t>(row)]] = name;
    RebuildList();
  }
  ui_->listWidget->setCurrentRow(row);
}

void TavrinCamerasManagerGui::on_exportActivePushButton_clicked() {
  exportActive_ = true;
  accept();
}

void TavrinCamerasManagerGui::on_exportSelectedPushButton_clicked() {
  // Reads the rows' check boxes, so that a box the user has just cleared counts.
  RecordTicks();
  bool anyTicked = false;
  for (const auto& [key, ticked] : ticked_) anyTicked = anyTicked || ticked;
  if (anyTicked) {
    exportActive_ = false;
    accept();
    return;
  }
  QMessageBox::warning(nullptr, QStringLiteral("Select Camera"),
                       QStringLiteral("There at least should be one camera selected, please select a camera."),
                       QMessageBox::Ok);
}

void TavrinCamerasManagerGui::RebuildList() {
  ui_->listWidget->clear();
  for (int key : order_) {
    auto* item = new QListWidgetItem(names_[key], ui_->listWidget);
    item->setCheckState(ticked_[key] ? Qt::Checked : Qt::Unchecked);
  }
}

void TavrinCamerasManagerGui::RecordTicks() {
  // The smaller count guards against the list and order_ differing in length.
  const int rows = std::min(ui_->listWidget->count(), static_cast<int>(order_.size()));
  for (int row = 0; row < rows; ++row) {
    ticked_[order_[static_cast<std::size_t>(row)]] = ui_->listWidget->item(row)->checkState() == Qt::Checked;
  }
}

int TavrinCamerasManagerGui::SelectedRow() const {
  const QList<QListWidgetItem*> selected = ui_->listWidget->selectedItems();
  return selected.size() == 1 ? ui_->listWidget->row(selected.front()) : -1;
}

void TavrinCamerasManagerGui::MoveSelected(int step) {
  const int row = SelectedRow();
  const int target = row + step;
  // Nothing moves at the ends: moving row 0 up gives target -1, and moving the last row down gives
  // a target equal to the count.
  if (row < 0 || target < 0 || target >= ui_->listWidget->count()) return;
  RecordTicks();
  // With order_ {0, 2}, moving row 0 down swaps it to {2, 0}; the rebuild redraws the rows in that
  // order and row 1 becomes current, so the moved camera stays selected.
  std::swap(order_[static_cast<std::size_t>(row)], order_[static_cast<std::size_t>(target)]);
  RebuildList();
  ui_->listWidget->setCurrentRow(target);
}
