/*
 * Connects every line edit and plain-text edit of a window to a handler that, when the text holds
 * characters IsRepresentableText rejects, rewrites the whole text through RepresentableText and
 * puts the cursor back.
 */
#include "TextInput.h"

#include "SafeText.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace {

void guard(QLineEdit* edit)
{
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (IsRepresentableText(text))
            return;
        // The cursor's new place is the cleaned length of the text before it, so characters
        // removed ahead of the cursor shift it left.
        const QString before = RepresentableText(QStringView(text).left(edit->cursorPosition()));
        edit->setText(RepresentableText(text));
        // If one of five characters before the cursor is removed, the cursor lands at 4.
        edit->setCursorPosition(int(before.size()));
    });
}

void guard(QPlainTextEdit* edit)
{
    QObject::connect(edit, &QPlainTextEdit::textChanged, edit, [edit] {
        const QString text = edit->toPlainText();
        if (IsRepresentableText(text))
            return;
        const QString before = RepresentableText(QStringView(text).left(edit->textCursor().position()));
        edit->setPlainText(RepresentableText(text));
        QTextCursor cursor = edit->textCursor();
        cursor.setPosition(int(before.size()));
        edit->setTextCursor(cursor);
    });
}

} // namespace

void KeepInputRepresentable(QWidget* window)
{
    for (QLineEdit* edit : window->findChildren<QLineEdit*>())
        guard(edit);
    for (QPlainTextEdit* edit : window->findChildren<QPlainTextEdit*>())
        guard(edit);
}
