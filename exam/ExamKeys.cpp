#include "ExamKeys.h"

#include "UnExam.h"
#include "ViewPlugins.h"

#include <QApplication>
#include <QShortcut>
#include <QWidget>

TExamKey ExamKeyFor(int key)
{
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
    case Qt::Key_M:
        return {ExamKeyAction::Mark, -1};
    case Qt::Key_S:
        return {ExamKeyAction::Collect, -1};
    default:
        return {};
    }
}

namespace {

// A key acts only where a click could: on a control that is shown and enabled.
bool clickable(const TFrmExam* w, const QString& name)
{
    const auto* control = w->findChild<QWidget*>(name);
    return control && control->isEnabled() && control->isVisibleTo(w);
}

void run(TFrmExam* w, TExamKey key)
{
    static const QString boxes[] = {QStringLiteral("CKA"), QStringLiteral("CKB"), QStringLiteral("CKC"),
                                    QStringLiteral("CKD"), QStringLiteral("CKE"), QStringLiteral("CKF")};
    switch (key.Action) {
    case ExamKeyAction::Tick:
        if (clickable(w, boxes[key.Option]))
            w->ImgClick(key.Option);
        break;
    case ExamKeyAction::Previous:
        w->BtnPreClick();
        break;
    case ExamKeyAction::Next:
        w->BtnNextClick();
        break;
    case ExamKeyAction::First:
        w->KeyHomePress();
        break;
    case ExamKeyAction::Last:
        w->KeyEndPress();
        break;
    case ExamKeyAction::Mark:
        if (clickable(w, QStringLiteral("BtnMark")))
            w->BtnMarkClick();
        break;
    case ExamKeyAction::Collect:
        if (clickable(w, QStringLiteral("BtnCollect")))
            w->BtnCollectClick();
        break;
    case ExamKeyAction::None:
        break;
    }
}

} // namespace

QMetaObject::Connection InstallExamKeys(TFrmExam* window)
{
    QList<QShortcut*> shortcuts;
    const int keys[] = {Qt::Key_A, Qt::Key_B, Qt::Key_C, Qt::Key_D, Qt::Key_E, Qt::Key_F, Qt::Key_1, Qt::Key_2,
                        Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_Left, Qt::Key_PageUp, Qt::Key_Right,
                        Qt::Key_PageDown, Qt::Key_Home, Qt::Key_End, Qt::Key_M, Qt::Key_S};
    for (int key : keys) {
        auto* shortcut = new QShortcut(QKeySequence(key), window);
        shortcut->setContext(Qt::WindowShortcut);
        shortcut->setAutoRepeat(false); // a held key is one answer, as a held mouse button is one click
        QObject::connect(shortcut, &QShortcut::activated, window, [window, key] { run(window, ExamKeyFor(key)); });
        shortcuts << shortcut;
    }
    // Keys typed into the task page stay there.
    return QObject::connect(qApp, &QApplication::focusChanged, window, [window, shortcuts](QWidget*, QWidget* now) {
        const QWidget* page = window->wb1 ? window->wb1->Widget() : nullptr;
        const bool inPage = page && now && (now == page || page->isAncestorOf(now));
        for (QShortcut* s : shortcuts)
            s->setEnabled(!inPage);
    });
}
