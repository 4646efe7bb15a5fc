/*
 * ExamKeyFor turns a key code into an action and, for ticks, an option index. InstallExamKeys
 * makes one window shortcut for each key in its list, and each of them calls act with that
 * mapping. A watch on the application's focus turns all of these shortcuts off while the focus is
 * inside the task page and back on once it leaves.
 */
#include "ExamKeys.h"


#include <QApplication>
#include <QShortcut>
#include <QWidget>

TExamKey ExamKeyFor(int key)
{
    // Letters and digits give the same indices: Key_D and Key_4 both give option 3.
    if (key >= Qt::Key_A && key <= Qt::Key_F)
        return {ExamKeyAction::Tick, key - Qt::Key_A};
    if (key >= Qt::Key_1 && key <= Qt::Key_6)
        return {ExamKeyAction::Tick, key - Qt::Key_1};
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp:
        return {ExamKeyAction::Previous, -1};
    case Qt::Key_Right:
    case Qt::Key_PageDown:
        return {ExamKeyAction::Next, -1};
    case Qt::Key_Home:
        return {ExamKeyAction::First, -1};
    case Qt::Key_End:
        return {ExamKeyAction::Last, -1};
    // The letter range stops at F, so M and S never match it and reach this switch.
    case Qt::Key_M:
        return {ExamKeyAction::Mark, -1};
    case Qt::Key_S:
        return {ExamKeyAction::Collect, -1};
    // Any other key gives None with Option -1.
    default:
        return {};
    }
}

QMetaObject::Connection InstallExamKeys(QWidget* window, std::function<void(TExamKey)> act,
                                        std::function<const QWidget*()> page)
{
    QList<QShortcut*> shortcuts;
    // These keys must match the cases of ExamKeyFor; a key listed here but not mapped there would
    // call act with None.
    const int keys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_1, Qt::Key_2,
                        Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Right,
                        Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_M, Qt::Key_S};
    for (int key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false); // a held key is one answer, as a held mouse button is one click
        QObject::connect(shortcut, &QShortcut::activated, window, [act, key] { act(ExamKeyFor(key)); });
        shortcuts << shortcut;
    }
    // Keys typed into the task page stay there.
    return QObject::connect(qApp, &QApplication::focusChanged, window, [page, shortcuts](QWidget*, QWidget* now) {
        const QWidget* taskPage = page();
        // The focus counts as inside when it is on the page itself or on any descendant of it; a
        // null focus re-enables the keys.
        const bool inPage = taskPage && now && (now == taskPage || taskPage->isAncestorOf(now));
        for (QShortcut* s : shortcuts)
            s->setEnabled(!inPage);
    });
}
