#pragma once
// The lines a message box shows its text in. Lines break where a reader
// expects them: at blanks and after punctuation, never before closing
// punctuation ("！，。）"), not inside a word (letters and digits that touch,
// a Chinese clause included) and not inside a path (a run without blanks
// holding "/" or "\"). Only a word or path longer than a whole line is
// broken, where it reaches the edge.

#include <QStringList>

class QFont;

QStringList BoxLines(const QString& text, const QFont& font, int width);
// The line width for a text: width, or more up to widest where a path (with
// the punctuation that stays with it) needs it to stay on one line.
int BoxLineWidth(const QString& text, const QFont& font, int width, int widest);
