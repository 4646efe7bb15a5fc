#pragma once
// The one message box of every window: a title, a text, an icon and either a
// single OK button or the two buttons "是" and "否", modal. Tests answer it
// through TestHooks::MessageBox.

#include <QString>
#include <QStringList>

class QWidget;

class TBsDlg
{
public:
    enum class Icon { None, Information, Warning, Question };

    static void Information(QWidget* parent, const QString& title, const QString& text);
    static void Warning(QWidget* parent, const QString& title, const QString& text);
    // A warning with the reason behind it: the reason goes to the log and
    // into the box's details, the text stays as the window words it.
    static void Warning(QWidget* parent, const QString& title, const QString& text, const QString& reason);
    static void Show(QWidget* parent, const QString& title, const QString& text, Icon icon, const QString& details = {});
    // A yes/no box with the question icon; true when "是" was pressed.
    static bool Question(QWidget* parent, const QString& title, const QString& text);
    // A box with the question icon and the buttons named, in order; the index
    // of the one pressed, or the last (taken as cancel) when the box is closed.
    static int Choose(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons);
};
