#pragma once
// Keys every form handles the same way.
//
// Enter: a line edit whose form gives it the dynamic property "enterNext"
// (the object name of a sibling control) passes Enter on when it is not
// empty: to that edit, which takes the focus, or to that button, which is
// clicked. A disabled target is skipped along its own "enterNext". The key
// itself is not swallowed. The chain is written in the .ui files, so every
// account window answers Enter alike.
//
// Escape: main windows of a task (login, exam) stay open on Esc; secondary
// windows keep the dialog's default of closing.

class QDialog;
class QWidget;

void InstallEnterKeys(QWidget* form);
void KeepOpenOnEscape(QDialog* dialog);
