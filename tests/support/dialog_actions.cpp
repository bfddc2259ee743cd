/*
 * Acts on a modal dialog as a person would, by finding its child widgets by object name or type
 * and sending them clicks, text and synthetic key events. Each helper returns false when it finds
 * nothing to act on, so a driver can report the step it could not take. DescribeModal gives a
 * tab-separated line that says which modal is showing.
 */
#include "tests/support/dialog_actions.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QMessageBox>
#include <QWindow>

namespace Tavrin::Testing {

QString DescribeModal(QWidget* modal) {
  QString detail;
  if (auto* fileDialog = qobject_cast<QFileDialog*>(modal)) {
    detail = fileDialog->nameFilters().join(QStringLiteral(";;"));
  } else if (auto* messageBox = qobject_cast<QMessageBox*>(modal)) {
    detail = messageBox->text();
  }
  // For example, a message box titled "Error" that reads "Disk full" gives
  // "QMessageBox\tError\tDisk full".
  return QString::fromLatin1(modal->metaObject()->className()) + u'\t' + modal->windowTitle() + u'\t' + detail;
}

bool AnswerFileDialog(QWidget* modal, const QString& path) {
  auto* dialog = qobject_cast<QFileDialog*>(modal);
  if (dialog == nullptr) return false;
  // selectFile is unreliable while the field has the focus; typing the name is what a person does.
  auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  if (field == nullptr) return false;
  field->setText(path);
  // QFileDialog::accept is protected; it is what its Open button runs.
  static_cast<QDialog*>(dialog)->accept();
  return true;
}

bool ClickButton(QWidget* modal, const QString& button) {
  for (QAbstractButton* candidate : modal->findChildren<QAbstractButton*>()) {
    // Mnemonic ampersands are stripped, so "&Save" matches "Save". The first match in findChildren
    // order wins.
    if (candidate->objectName() == button || candidate->text().remove(u'&') == button) {
      candidate->click();
      return true;
    }
  }
  return false;
}

bool TypeText(QWidget* modal, const QString& widget, const QString& text) {
  QWidget* named = modal->findChild<QWidget*>(widget);
  if (named == nullptr) return false;
  auto* field = qobject_cast<QLineEdit*>(named);
  // A spin box is no line edit itself, so this falls back to its first descendant line edit.
  if (field == nullptr) field = named->findChild<QLineEdit*>();
  if (field == nullptr) return false;
  field->setFocus();
  field->selectAll();
  const auto send = [field](int key, const QString& character) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, character);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, character);
    QApplication::sendEvent(field, &press);
    QApplication::sendEvent(field, &release);
  };
  // The text was selected just before, so one Backspace empties the field through the key path the
  // validator watches.
  send(Qt::Key_Backspace, QString());
  // The Unicode value serves as the key code, and the character as the event text, which is what
  // the field inserts.
  for (const QChar character : text) send(character.unicode(), QString(character));
  return true;
}

bool PressKey(QWidget* modal, const QString& key) {
  const QKeySequence sequence = QKeySequence::fromString(key);
  // Only a single chord is taken: "Ctrl+K, Ctrl+C" has two and returns false.
  if (sequence.count() != 1) return false;
  const QKeyCombination combination = sequence[0];
  // The modal itself gets the key when no child has the focus.
  QWidget* target = modal->focusWidget() != nullptr ? modal->focusWidget() : modal;
  QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
  QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
  QApplication::sendEvent(target, &press);
  QApplication::sendEvent(target, &release);
  return true;
}

void CloseWindow(QWidget* modal) {
  // Through the platform window, so the widget gets the spontaneous close event of a title bar.
  if (QWindow* window = modal->windowHandle()) {
    window->close();
  } else {
    modal->close();
  }
}

void ForceClose(QWidget* modal) {
  if (auto* dialog = qobject_cast<QDialog*>(modal)) {
    // reject ends a dialog's modal run with a rejected result, while other windows can only be
    // closed.
    dialog->reject();
  } else {
    modal->close();
  }
}

}  // namespace Tavrin::Testing
