/*
 * Two event filters give forms shared key handling. InstallEnterKeys puts one TEnterKeys, a child
 * of the form, on each line edit that carries enterNext. Enter in a non-empty edit follows the
 * chain of names to the first enabled, visible control, then clicks or focuses it.
 * KeepOpenOnEscape gives the dialog a TKeepOpen that eats a bare Esc.
 */
#include "FormKeys.h"

#include <QAbstractButton>
#include <QDialog>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

const char* const kEnterNext = "enterNext";

class TEnterKeys : public QObject
{
public:
    TEnterKeys(QWidget* form) : QObject(form), m_form(form) {}

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        const auto* edit = qobject_cast<QLineEdit*>(watched);
        if (!edit || edit->text().isEmpty())
            return false;
        if (QWidget* target = enabledTarget(edit)) {
            if (auto* button = qobject_cast<QAbstractButton*>(target))
                button->click();
            else
                target->setFocus(Qt::TabFocusReason);
        }
        // Returning false lets the edit and the dialog still see the key after the target has
        // acted.
        return false;
    }

private:
    QWidget* enabledTarget(const QObject* from) const
    {
        // A bounded walk: a chain written in a circle in a form ends here too.
        for (int step = 0; step < 16 && from; ++step) {
            const QString name = from->property(kEnterNext).toString();
            if (name.isEmpty())
                return nullptr;
            auto* next = m_form->findChild<QWidget*>(name);
            // isVisibleTo the window, not isVisible, so a control counts even while the form is
            // not shown yet.
            if (next && next->isEnabled() && next->isVisibleTo(m_form->window()))
                return next;
            // A name that finds no child makes from null and ends the walk.
            from = next;
        }
        return nullptr;
    }

    QWidget* m_form;
};

class TKeepOpen : public QObject
{
public:
    using QObject::QObject;

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        // Only Esc with no modifier is eaten; Esc with a modifier and every other key reach the
        // dialog as before.
        return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier;
    }
};

} // namespace

void InstallEnterKeys(QWidget* form)
{
    auto* keys = new TEnterKeys(form);
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // Edits without the property get no filter; the filter object is created anyway, owned by
        // the form.
        if (edit->property(kEnterNext).isValid())
            edit->installEventFilter(keys);
    }
}

void KeepOpenOnEscape(QDialog* dialog)
{
    dialog->installEventFilter(new TKeepOpen(dialog));
}
