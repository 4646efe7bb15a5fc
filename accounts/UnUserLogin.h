#pragma once
// The login window: by password (three attempts) or by SMS code; remembers
// the last password login, applies the saved skin, links to registration and
// password reset.

#include <QDialog>

#include <memory>

class QLineEdit;
class TSmsCode;

namespace Ui {
class FrmUserLOgin;
}

class TFrmUserLOgin : public QDialog
{
    Q_OBJECT
public:
    explicit TFrmUserLOgin(QWidget* parent = nullptr);
    ~TFrmUserLOgin() override;

    int LoginTriesLeft = 3;
    TSmsCode* Sms = nullptr;

    void BtnLoginAClick();
    void BtnLoginBClick();
    void LBtnRegUserClick();
    void LBtnResetUserClick();

private:
    void FormCreate();
    // The password page's field where typing goes on: the password once the
    // number is known, else the number. Gets the focus.
    QLineEdit* focusTypingField();
    bool loginSucceeded(class TQuery& row);

    std::unique_ptr<Ui::FrmUserLOgin> ui;
};
