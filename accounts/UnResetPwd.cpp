/*
 * Resets the password of the account with a given phone number. Ownership is proven either by the
 * old password or by an SMS code, which TSmsCode sends only when exactly one account has the
 * number. The two radio buttons switch which fields are enabled. The save handler checks the
 * fields, verifies the old password when that way is chosen, then runs UpdatePassword keyed by the
 * number.
 */
#include "UnResetPwd.h"

#include "BsDlg.h"
#include "DbQuery.h"
#include "FormKeys.h"
#include "Gbk.h"
#include "SmsCode.h"
#include "SqlText.h"
#include "TextInput.h"
#include "UnDm.h"
#include "ui_UnResetPwd.h"

namespace {
const QString kTitle = QStringLiteral("重置密码");
} // namespace

TFrmResetPwd::TFrmResetPwd(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::FrmResetPwd>())
{
    ui->setupUi(this);
    KeepInputRepresentable(this);
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    Sms = new TSmsCode(this, ui->EdTelNO, ui->EdCode, ui->BtnSMS, TSmsCode::Rule::ExactlyOneRow,
                       QStringLiteral("您好，未找到该手机号注册信息，请检查输入手机号是否正确！"));
    InstallEnterKeys(this);
    ui->EdTelNO->setFocus();
    // Both radio buttons share one handler, which reads only CKPwd's state.
    connect(ui->CKPwd, &QRadioButton::clicked, this, &TFrmResetPwd::CKPwdClick);
    connect(ui->CKSms, &QRadioButton::clicked, this, &TFrmResetPwd::CKPwdClick);
    connect(ui->BtnSave, &QPushButton::clicked, this, &TFrmResetPwd::BtnSaveClick);
    connect(ui->bsSkinButton2, &QPushButton::clicked, this, &TFrmResetPwd::bsSkinButton2Click);
}

TFrmResetPwd::~TFrmResetPwd() = default;

void TFrmResetPwd::CKPwdClick()
{
    const bool byPassword = ui->CKPwd->isChecked();
    ui->EdOldPwd->setEnabled(byPassword);
    ui->EdCode->setEnabled(!byPassword);
    ui->BtnSMS->setEnabled(!byPassword);
}

void TFrmResetPwd::BtnSaveClick()
{
    auto refuse = [this](const QString& text, QWidget* focus) {
        TBsDlg::Information(this, kTitle, text);
        focus->setFocus();
    };
    const bool bySms = ui->CKSms->isChecked();
    if (ui->EdTelNO->text().isEmpty())
        return refuse(QStringLiteral("您好，请输入手机号码！"), ui->EdTelNO);
    // The code checks run only on the SMS way; the password way checks the old password further
    // down instead.
    if (bySms && ui->EdCode->text().isEmpty())
        return refuse(QStringLiteral("您好，请输入验证码！"), ui->EdCode);
    if (ui->EdPwd->text().isEmpty())
        return refuse(QStringLiteral("您好，请输入新密码！"), ui->EdPwd);
    if (ui->EdPwd2->text().isEmpty())
        return refuse(QStringLiteral("您好，请输入密码确认！"), ui->EdPwd2);
    if (bySms && !Sms->CodeMatches())
        return refuse(QStringLiteral("您好，验证码不正确，请重新输入验证码！"), ui->EdCode);
    if (GbkLength(ui->EdPwd->text()) < 6)
        return refuse(QStringLiteral("您好，新密码长度至少六位，请重新输入密码！"), ui->EdPwd);
    if (ui->EdPwd->text() != ui->EdPwd2->text())
        return refuse(QStringLiteral("您好，新密码与密码确认不一致，请重新输入密码进行注册！"), ui->EdPwd);
    if (bySms && !Sms->NumberMatches())
        return refuse(QStringLiteral("您好，手机号不是接收短信的手机号，请重新输入验证！"), ui->EdTelNO);
    TQuery q;
    if (ui->CKPwd->isChecked()) {
        if (!Dm->OpenQuery(q, SqlText::Build(SqlText::UserByTelPwd, {{u"TelNo", ui->EdTelNO->text()}, {u"Pwd", ui->EdOldPwd->text()}})))
            return refuse(QStringLiteral("用户验证登录失败，请检查网络连接！"), ui->EdTelNO);
        // No row means a wrong old password; more than one row is refused as well.
        if (q.RecordCount() != 1)
            return refuse(QStringLiteral("您好，旧密码验证失败，请重新输入！"), ui->EdOldPwd);
    }
    // The same query object is reused for the update. On the SMS way the account was found when
    // the code was sent, so the update runs without a further lookup.
    if (!Dm->ExecQuery(q, SqlText::Build(SqlText::UpdatePassword, {{u"NewPwd", ui->EdPwd->text()}, {u"TelNo", ui->EdTelNO->text()}}))) {
        TBsDlg::Information(this, kTitle, QStringLiteral("密码重置失败！"));
        return;
    }
    // Nothing is left in Dm for the login window, which refocuses its own fields when this dialog
    // returns.
    TBsDlg::Information(this, kTitle, QStringLiteral("密码重置成功！"));
    accept();
}

void TFrmResetPwd::bsSkinButton2Click()
{
    reject();
}
