#pragma once
// What a person does to a modal dialog, done from code: the building blocks of the dialog drivers.

#include <QString>

class QWidget;

namespace Tavrin::Testing {

// "<class>\t<window title>\t<detail>": the detail is a file dialog's name filters (joined by ";;")
// or a message box's text, else empty.
QString DescribeModal(QWidget* modal);

// Types `path` into the file dialog's file-name field and accepts. False when `modal` is no file
// dialog. A file that does not exist makes the dialog show its own warning instead of closing.
bool AnswerFileDialog(QWidget* modal, const QString& path);

// Clicks the first button below `modal` whose object name or text (without '&') is `button`.
bool ClickButton(QWidget* modal, const QString& button);

// Gives the focus to the child of `modal` named `widget` (a line edit, or a spin box's field), empties
// it and types `text` into it key by key, as a person does: what its validator refuses is not taken.
// False when there is no such child that takes text.
bool TypeText(QWidget* modal, const QString& widget, const QString& text);

// Presses and releases `key` (a key name such as "Escape" or "Return") on the focused widget.
bool PressKey(QWidget* modal, const QString& key);

// Closes the window as its title bar's close button does.
void CloseWindow(QWidget* modal);

// Ends the modal run whatever the dialog is: rejects a dialog, closes any other window.
void ForceClose(QWidget* modal);

}  // namespace Tavrin::Testing
