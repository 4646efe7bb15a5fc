#include "BsDlg.h"

#include "BoxText.h"
#include "TestHooks.h"

#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSpacerItem>

namespace {

QMessageBox::Icon boxIcon(TBsDlg::Icon icon)
{
    switch (icon) {
    case TBsDlg::Icon::Warning:
        return QMessageBox::Warning;
    case TBsDlg::Icon::Information:
        return QMessageBox::Information;
    case TBsDlg::Icon::Question:
        return QMessageBox::Question;
    case TBsDlg::Icon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// What every box shares: its title and a close button as the only caption
// button.
void prepare(QMessageBox& box, const QString& title, const QString& text)
{
    box.setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    // The platform shows the program's name in place of an empty title; a
    // box without a title shows a blank bar instead.
    box.setWindowTitle(title.isEmpty() ? QStringLiteral(" ") : title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
}

// Breaks the text into the lines of BoxLines for the width the box gives
// its text (at most half the screen, as the box itself allows, wider only
// for a path), so that the label, sized to its widest line, never breaks
// them again by itself.
void breakLines(QMessageBox& box)
{
    auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    const QScreen* screen = box.screen();
    if (!label || !screen)
        return;
    const QString text = box.text();
    box.setText(QStringLiteral("."));
    box.layout()->activate();
    // What the box takes beside its text: margins, icon, spacing (the text's
    // column is the last one; the buttons below do not count).
    const int beside = qMax(0, label->x() + box.layout()->contentsMargins().right());
    const int screenWidth = screen->availableGeometry().width();
    const int limit = qMin(screenWidth / 2, 500);
    // Wider only for a path, up to what the box allows at most.
    const int hardLimit = screenWidth <= 1024 ? screenWidth : qMin(screenWidth - 480, 1000);
    const QFontMetrics fm(label->font());
    const int slack = fm.averageCharWidth();
    const int width = BoxLineWidth(text, label->font(), qMax(limit - beside - slack, 10 * fm.height()), hardLimit - beside - slack);
    const QStringList lines = BoxLines(text, label->font(), width);
    int widest = 0;
    for (const QString& line : lines)
        widest = qMax(widest, fm.horizontalAdvance(line));
    // The box narrows a word-wrapped label to half the screen; a line kept
    // whole for a path may be wider.
    label->setMinimumWidth(widest + 1);
    box.setText(lines.join(QLatin1Char('\n')));
}

// Shows the finished box, at least wide enough for its title to stay
// readable beside the window icon and the caption buttons. Added last: the
// box rebuilds its layout when its icon or buttons change.
int run(QMessageBox& box)
{
    box.ensurePolished(); // the skin's font
    breakLines(box);
    QFont titleFont = box.font();
    titleFont.setBold(true);
    const QFontMetrics fm(titleFont);
    // The icon and each caption button are about one line high, with padding.
    const int minimum = fm.horizontalAdvance(box.windowTitle().trimmed()) + 8 * fm.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(minimum, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0, 1, grid->columnCount());
    return box.exec();
}

} // namespace

void TBsDlg::Information(QWidget* parent, const QString& title, const QString& text)
{
    Show(parent, title, text, Icon::Information);
}

void TBsDlg::Warning(QWidget* parent, const QString& title, const QString& text)
{
    Show(parent, title, text, Icon::Warning);
}

void TBsDlg::Warning(QWidget* parent, const QString& title, const QString& text, const QString& reason)
{
    if (!reason.isEmpty())
        qWarning("%s: %s", qPrintable(text), qPrintable(reason));
    Show(parent, title, text, Icon::Warning, reason);
}

void TBsDlg::Show(QWidget* parent, const QString& title, const QString& text, Icon icon, const QString& details)
{
    if (TestHooks::MessageBox) {
        TestHooks::MessageBox(title, text, icon);
        return;
    }
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setIcon(boxIcon(icon));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    if (!details.isEmpty())
        box.setDetailedText(details);
    run(box);
}

bool TBsDlg::Question(QWidget* parent, const QString& title, const QString& text)
{
    if (TestHooks::MessageBox)
        return TestHooks::MessageBox(title, text, Icon::Question);
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return run(box) == QMessageBox::Yes;
}

int TBsDlg::Choose(QWidget* parent, const QString& title, const QString& text, const QStringList& buttons)
{
    if (TestHooks::Choice)
        return TestHooks::Choice(title, text, buttons);
    QMessageBox box(parent);
    prepare(box, title, text);
    box.setIcon(QMessageBox::Question);
    QList<QAbstractButton*> added;
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        const bool last = i == buttons.size() - 1;
        added << box.addButton(buttons.at(i), last ? QMessageBox::RejectRole : QMessageBox::AcceptRole);
    }
    if (!added.isEmpty()) {
        box.setDefaultButton(qobject_cast<QPushButton*>(added.first()));
        box.setEscapeButton(added.last());
    }
    run(box);
    const qsizetype pressed = added.indexOf(box.clickedButton());
    return pressed >= 0 ? int(pressed) : int(buttons.size()) - 1;
}
