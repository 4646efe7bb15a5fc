#pragma once
// Keeps characters that no file or statement can carry out of a window's edit
// fields, whichever way they arrive (typing, setText, an input-method commit,
// a paste): the rule of RepresentableText (core/SafeText.h).

class QWidget;

// Applies to every line edit and plain-text edit inside the window.
void KeepInputRepresentable(QWidget* window);
