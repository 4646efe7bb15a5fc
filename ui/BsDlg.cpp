#include "BsDlg.h"

#include "TestHooks.h"

#include <QMessageBox>
#include <QPushButton>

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

} // namespace

void TBsDlg::Information(QWidget* parent, const QString& title, const QString& text)
{
    Show(parent, title, text, Icon::Information);
}

void TBsDlg::Warning(QWidget* parent, const QString& title, const QString& text)
{
    Show(parent, title, text, Icon::Warning);
}

void TBsDlg::Show(QWidget* parent, const QString& title, const QString& text, Icon icon)
{
    if (TestHooks::MessageBox) {
        TestHooks::MessageBox(title, text, icon);
        return;
    }
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(boxIcon(icon));
    box.setStandardButtons(QMessageBox::Ok);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    box.exec();
}

bool TBsDlg::Question(QWidget* parent, const QString& title, const QString& text)
{
    if (TestHooks::MessageBox)
        return TestHooks::MessageBox(title, text, Icon::Question);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.setIcon(QMessageBox::Question);
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否"));
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}
