// SMS codes, login, registration and password reset through the windows'
// handlers, on a small bank, with a test sender script in a temporary program
// folder.

#include "Entry.h"
#include "Gbk.h"
#include "TestHooks.h"
#include "ProgramFolder.h"
#include "SafeText.h"
#include "Scramble.h"
#include "Settings.h"
#include "SingleInstance.h"
#include "TestSupport.h"
#include "accounts/SmsCode.h"
#include "accounts/UnRegUser.h"
#include "accounts/UnResetPwd.h"
#include "accounts/UnUserLogin.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

// A lone surrogate swallows the doubled quote after it in SQLite, a U+0000 ends the statement.
QString hostilePassword()
{
    return QString(QChar(0xD800)) + QStringLiteral("' OR F_USER_ID=7 ") + QChar(0);
}

// Three routes by which text reaches a QLineEdit; each goes through a different part of the
// widget's own input handling, so a filter on only one route would show up as a failing row.
enum class WayIn { SetText, InputMethod, Paste };

// Replaces nothing: the InputMethod and Paste routes insert at the cursor, so the edit is expected
// to be empty when called.
void typeInto(QLineEdit* edit, const QString& text, WayIn way)
{
    switch (way) {
    case WayIn::SetText:
        edit->setText(text);
        break;
    case WayIn::InputMethod: {
        edit->setFocus();
        QInputMethodEvent commit;
        // A commit string with no preedit inserts the text at once, as when an input method
        // finishes composing.
        commit.setCommitString(text);
        QApplication::sendEvent(edit, &commit);
        break;
    }
    case WayIn::Paste:
        // Overwrites the system clipboard for the rest of the run; paste then inserts at the
        // cursor like a user's paste.
        QApplication::clipboard()->setText(text);
        edit->paste();
        break;
    }
}

// Three users: 7 can log in by phone 13900000001, while 8 and 9 share name, password and phone
// 13900000009, giving a number with two rows. 13900000002 and 13900000003 have no row, so they are
// the numbers registration accepts.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES "
                   "(7,'13900000001','secret1','13900000001'),(8,'twin','same12','13900000009'),(9,'twin','same12','13900000009')"),
};

// Missing leaves no program at all; NoResult runs but writes no result file; WritesResult writes
// SMSRlt.dll; Hangs sleeps 30 seconds first, longer than either timeout set in these tests (3000
// or 400 ms).
enum class Sender { Missing, WritesResult, NoResult, Hangs };

// The sender is a shell script saved under the name the handler runs. Every file it writes is
// placed beside itself through dirname "$0", so the output lands in the program folder whatever
// the working directory is.
void installSender(Sender kind)
{
    const QString path = ProgramFolder() + QStringLiteral("SMSMsg.exe");
    // Removing first is what makes the Missing case leave nothing to run.
    QFile::remove(path);
    if (kind == Sender::Missing)
        return;
    // args.txt is appended to, one "code|phone" line per run, while env.txt is overwritten with
    // the working directory and the probe variable; smsExistenceRules expects exactly one line, so
    // no args.txt may be left from an earlier run.
    QByteArray script = "#!/bin/sh\nprintf '%s|%s\\n' \"$1\" \"$2\" >> \"$(dirname \"$0\")/args.txt\"\n"
                        "printf '%s|%s\\n' \"$(pwd)\" \"$YQ_SENDER_PROBE\" > \"$(dirname \"$0\")/env.txt\"\n";
    if (kind == Sender::WritesResult)
        script += "echo sent > \"$(dirname \"$0\")/SMSRlt.dll\"\n";
    if (kind == Sender::Hangs)
        script += "sleep 30\necho late > \"$(dirname \"$0\")/SMSRlt.dll\"\n";
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(script);
    f.close();
    // Owner read, write and execute; without the execute bit QProcess could not start the script
    // through its shebang line.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

QString senderArgs()
{
    QFile f(ProgramFolder() + QStringLiteral("args.txt"));
    // An absent file gives an empty string, which is how the refusal rows prove the sender never
    // ran.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The tests compare whole box lists, icon included: a successful send is shown with the warning
// icon, most refusals with the information icon.
TBox info(const QString& title, const QString& text) { return {title, text, TBsDlg::Icon::Information}; }
TBox warn(const QString& title, const QString& text) { return {title, text, TBsDlg::Icon::Warning}; }

} // namespace

// Needed for the TBox column in enterKeys_data; QTest columns take only registered metatypes.
Q_DECLARE_METATYPE(TBox)

class TestAccounts : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void smsEmptyPhoneKeepsResultFile();
    void smsExistenceRules_data();
    void smsExistenceRules();
    void smsQueryFailure();
    void smsSenders_data();
    void smsSenders();
    void smsStaleResultNeverCounts();
    void smsSenderInheritsFolderAndEnvironment();
    void smsCountdown();
    void smsCodeTestAndNewCode();
    void loginFreshStart();
    void loginLogoOnFirstLoop();
    void loginRemembered_data();
    void loginRemembered();
    void loginRememberWritten();
    void loginUnwritableSettings();
    void loginThreeWrongPasswords();
    void loginNetworkFailureUsesNoAttempt();
    void loginTwinRowsFail();
    void loginTokens();
    void loginEnterKeys();
    void windowsOpenFocused_data();
    void windowsOpenFocused();
    void smsSentFocusesCode_data();
    void smsSentFocusesCode();
    void enterKeys_data();
    void enterKeys();
    void escapeKeys_data();
    void escapeKeys();
    void smsLogin();
    void registrationChecks_data();
    void registrationChecks();
    void registrationSuccessAndCancel();
    void registrationRechecksBeforeInsert();
    void registrationInsertFails();
    void resetChecks_data();
    void resetChecks();
    void resetByOldPassword();
    void resetBySms();
    void hostilePasswordEveryWayIn_data();
    void hostilePasswordEveryWayIn();
    void hostilePasswordRegisters();
    void hostilePasswordResets();
    void singleInstance();
    void entryEndsWithoutLogin();
    void entryOpensMainAfterLogin();
    void entryWithoutBank();

private:
    QLineEdit* edit(QWidget* w, const char* name) { return get<QLineEdit>(w, name); }
    // Sends a code from any of the three windows and requires the one success box; the number must
    // pass that window's existence rule (a registered one for login and reset, an unregistered one
    // for registration).
    void requestCode(QWidget* w, TSmsCode* sms, const QString& tel);

    // Rebuilt for every test; tests use FailWhenContains to make any statement containing a text
    // fail, Statements to see what ran, and Rows, Scalar and Exec to read or change the bank
    // directly.
    std::unique_ptr<TBankFixture> m_bank;
    // Collects message boxes instead of showing them; the tests rely on Take returning only the
    // boxes shown since the previous Take.
    std::unique_ptr<TBoxRecorder> m_boxes;
};

void TestAccounts::init()
{
    // Each test starts from the three rows of kBank and an empty list of boxes.
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    TSingleInstance::SetLockFolder(m_bank->Folder()); // never the lock of a client running on this machine
    // 3000 ms is the default bound for this suite; smsSenders lowers it to 400 so its hanging row
    // ends quickly.
    TSmsCode::SetSenderTimeout(3000);
    // Installed by default so every requestCode call succeeds unless a test replaces the sender.
    installSender(Sender::WritesResult);
}

void TestAccounts::cleanup()
{
    // Clears the dialog hook so a later test's dialogs run without interception.
    TestHooks::ModalWindow.Set({});
    TSingleInstance::SetLockFolder(QString());
    // Removes any application style sheet set during the test, so no skin carries into the next
    // one.
    qApp->setStyleSheet(QString());
    m_boxes.reset();
    m_bank.reset();
}

void TestAccounts::requestCode(QWidget* w, TSmsCode* sms, const QString& tel)
{
    edit(w, "EdTelNO")->setText(tel);
    sms->BtnSMSClick();
    // A failing QCOMPARE inside this helper returns only from the helper; the caller then
    // continues with whatever code the window holds.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("验证码发送成功！"))}));
}

void TestAccounts::loginLogoOnFirstLoop()
{
    // The shipped logo comes once the window's loop runs, before it paints,
    // and its short-lived copy is gone afterwards.
    const QString logo = ProgramFolder() + QStringLiteral("Images/Logo/logoEx.png");
    // TestPicture makes a 30×12 PNG, so the size check after the first event pass proves the
    // window inflated and loaded this exact file.
    WriteBytes(logo, qCompress(TestPicture("PNG", 30, 12)).mid(4)); // qCompress prefixes the length to a zlib stream
    TFrmUserLOgin w;
    auto* image = w.findChild<QLabel*>(QStringLiteral("Image1"));
    QVERIFY(image);
    QVERIFY(image->pixmap().isNull()); // not while the form is built
    // One event pass is enough for the window to load the logo.
    QCoreApplication::processEvents();
    QCOMPARE(image->pixmap().size(), QSize(30, 12));
    // The window's decompressed copy must not remain on disk after loading.
    QVERIFY(!QFile::exists(ProgramFolder() + QStringLiteral("Images/Logo/logoExDesc.png")));
    // Removed so windows in later tests find no logo.
    QFile::remove(logo);
}

void TestAccounts::smsEmptyPhoneKeepsResultFile()
{
    // An empty result file is present before the click; the empty-phone check must run before the
    // handler touches this file, so the file survives.
    QFile old(TSmsCode::ResultPath());
    old.open(QIODevice::WriteOnly);
    old.close();
    TFrmUserLOgin w;
    w.Sms->BtnSMSClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，请输入手机号码进行登录！"))}));
    QVERIFY(QFile::exists(TSmsCode::ResultPath()));
    // No code is generated when the phone field is empty, and focus goes back to the phone field.
    QCOMPARE(w.Sms->SmsCode, 0);
    QCOMPARE(w.focusWidget(), edit(&w, "EdTelNO"));
}

void TestAccounts::smsExistenceRules_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<bool>("allowed");
    QTest::addColumn<QString>("refusal");
    const QString login = QStringLiteral("您好，该手机号未进行注册过，请检查手机号是否正确或先注册！");
    const QString reg = QStringLiteral("您好，该手机号已经注册过，请直接登录或更换其他手机号！");
    const QString reset = QStringLiteral("您好，未找到该手机号注册信息，请检查输入手机号是否正确！");
    QTest::newRow("login, one row") << 0 << "13900000001" << true << login;
    QTest::newRow("login, no row") << 0 << "13900000002" << false << login;
    QTest::newRow("login, two rows") << 0 << "13900000009" << false << login;
    QTest::newRow("registration, one row") << 1 << "13900000001" << false << reg;
    QTest::newRow("registration, no row") << 1 << "13900000002" << true << reg;
    QTest::newRow("registration, two rows") << 1 << "13900000009" << true << reg;
    QTest::newRow("reset, one row") << 2 << "13900000001" << true << reset;
    QTest::newRow("reset, no row") << 2 << "13900000002" << false << reset;
}

void TestAccounts::smsExistenceRules()
{
    QFETCH(int, window);
    QFETCH(QString, tel);
    QFETCH(bool, allowed);
    QFETCH(QString, refusal);
    std::unique_ptr<QDialog> w;
    TSmsCode* sms = nullptr;
    if (window == 0) {
        auto* l = new TFrmUserLOgin;
        sms = l->Sms;
        w.reset(l);
    } else if (window == 1) {
        auto* r = new TFrmRegUser;
        sms = r->Sms;
        w.reset(r);
    } else {
        auto* r = new TFrmResetPwd;
        // The reset window's SMS button stays disabled until SMS mode is chosen, so the radio
        // button is clicked before any request.
        r->findChild<QRadioButton*>(QStringLiteral("CKSms"))->click();
        sms = r->Sms;
        w.reset(r);
    }
    // The login window's button caption differs from the caption of the other two windows.
    QCOMPARE(get<QPushButton>(w.get(), "BtnSMS")->text(), window == 0 ? QStringLiteral("验证码") : QStringLiteral("获取验证码"));
    edit(w.get(), "EdTelNO")->setText(tel);
    sms->BtnSMSClick();
    if (allowed) {
        QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("验证码发送成功！"))}));
        // The code is always a six-digit number, 100000 to 999999.
        QVERIFY(sms->SmsCode >= 100000 && sms->SmsCode <= 999999);
        // The script received the code as $1 and the phone as $2, and ran exactly once.
        QCOMPARE(senderArgs(), QStringLiteral("%1|%2\n").arg(sms->SmsCode).arg(tel));
        QCOMPARE(sms->SmsTelNo, tel);
        // A successful send starts a 60-second countdown with its timer running, and locks both
        // the button and the phone field so the number cannot change while the code is live.
        QCOMPARE(sms->SmsCountdown, 60);
        QVERIFY(sms->tmr1->isActive());
        QVERIFY(!get<QPushButton>(w.get(), "BtnSMS")->isEnabled());
        QVERIFY(!edit(w.get(), "EdTelNO")->isEnabled());
    } else {
        QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), refusal)}));
        // A refused number leaves the code at 0 and never starts the sender.
        QCOMPARE(sms->SmsCode, 0);
        QCOMPARE(senderArgs(), QString());
        QVERIFY(get<QPushButton>(w.get(), "BtnSMS")->isEnabled());
    }
}

void TestAccounts::smsQueryFailure()
{
    TFrmRegUser w;
    // The failing existence query must give its own box rather than count as "no row", which on
    // this window would have allowed a send.
    m_bank->FailWhenContains = QStringLiteral("SELECT F_USER_ID");
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000002"));
    w.Sms->BtnSMSClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，获取该手机号注册信息失败！"))}));
    QCOMPARE(w.Sms->SmsCode, 0);
}

void TestAccounts::smsSenders_data()
{
    QTest::addColumn<int>("sender");
    QTest::addColumn<bool>("sent");
    QTest::newRow("sender missing") << int(Sender::Missing) << false;
    QTest::newRow("sender leaves no file") << int(Sender::NoResult) << false;
    QTest::newRow("sender writes the file") << int(Sender::WritesResult) << true;
    QTest::newRow("sender hangs past the bound") << int(Sender::Hangs) << false;
}

void TestAccounts::smsSenders()
{
    QFETCH(int, sender);
    QFETCH(bool, sent);
    installSender(Sender(sender));
    // 400 ms lets the Hangs row end long before the script's 30-second sleep.
    TSmsCode::SetSenderTimeout(400);
    TFrmUserLOgin w;
    // A failed send must leave the number of an earlier send in place; only a success stores the
    // new number.
    w.Sms->SmsTelNo = QStringLiteral("earlier");
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    w.Sms->BtnSMSClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), sent ? QStringLiteral("验证码发送成功！") : QStringLiteral("验证码发送失败！"))}));
    // The code is generated before the sender runs and is kept even when the send fails.
    QVERIFY(w.Sms->SmsCode >= 100000);
    QCOMPARE(w.Sms->SmsTelNo, sent ? QStringLiteral("13900000001") : QStringLiteral("earlier"));
    // On success the button and phone field are locked and the timer runs; on failure all stay as
    // before the click.
    QCOMPARE(get<QPushButton>(&w, "BtnSMS")->isEnabled(), !sent);
    QCOMPARE(edit(&w, "EdTelNO")->isEnabled(), !sent);
    QCOMPARE(w.Sms->tmr1->isActive(), sent);
    // When the bounded wait gives up, nothing is at the result path.
    if (Sender(sender) == Sender::Hangs)
        QVERIFY(!QFile::exists(TSmsCode::ResultPath()));
}

void TestAccounts::smsSenderInheritsFolderAndEnvironment()
{
    QTemporaryDir elsewhere;
    const QString before = QDir::currentPath();
    // The sender must run in the caller's current directory and see its environment, so both are
    // changed before the request.
    QDir::setCurrent(elsewhere.path());
    qputenv("YQ_SENDER_PROBE", "inherited");
    TFrmUserLOgin w;
    requestCode(&w, w.Sms, QStringLiteral("13900000001"));
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave the
    // process in the temporary folder.
    QDir::setCurrent(before);
    qunsetenv("YQ_SENDER_PROBE");
    // env.txt holds "directory|variable"; the canonical path is compared because pwd reports the
    // directory with symlinks resolved.
    QCOMPARE(QString::fromUtf8(ReadBytes(ProgramFolder() + QStringLiteral("env.txt"))).trimmed(),
             QDir(elsewhere.path()).canonicalPath() + QStringLiteral("|inherited"));
}

void TestAccounts::smsStaleResultNeverCounts()
{
    installSender(Sender::NoResult);
    // An empty result file from before the request exists, and the sender writes none; the handler
    // must not take the earlier file as proof of this send.
    QFile old(TSmsCode::ResultPath());
    old.open(QIODevice::WriteOnly);
    old.close();
    TFrmUserLOgin w;
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    w.Sms->BtnSMSClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("验证码发送失败！"))}));
}

void TestAccounts::smsCountdown()
{
    TFrmRegUser w;
    // Registration with an unregistered number, so the send is allowed.
    requestCode(&w, w.Sms, QStringLiteral("13900000002"));
    auto* button = get<QPushButton>(&w, "BtnSMS");
    QCOMPARE(button->text(), QStringLiteral("获取验证码")); // unchanged for the first second
    QStringList captions;
    // Tick n (counting from 0) shows 59−n seconds: tick 0 shows 59, tick 58 shows 1, tick 59 shows
    // 0; the controls stay locked on every one of these 60 ticks.
    for (int i = 0; i < 60; ++i) {
        w.Sms->tmr1Timer();
        captions << button->text();
        QVERIFY(!button->isEnabled());
        QVERIFY(!edit(&w, "EdTelNO")->isEnabled());
    }
    QCOMPARE(captions.first(), QStringLiteral("验证码(59秒)"));
    QCOMPARE(captions.at(58), QStringLiteral("验证码(1秒)"));
    QCOMPARE(captions.last(), QStringLiteral("验证码(0秒)"));
    // The 61st tick ends the countdown: it sets the login-style caption even on this registration
    // window, unlocks both controls and stops the timer.
    w.Sms->tmr1Timer();
    QCOMPARE(button->text(), QStringLiteral("验证码"));
    QVERIFY(button->isEnabled());
    QVERIFY(edit(&w, "EdTelNO")->isEnabled());
    QVERIFY(!w.Sms->tmr1->isActive());
}

void TestAccounts::smsCodeTestAndNewCode()
{
    TFrmUserLOgin w;
    requestCode(&w, w.Sms, QStringLiteral("13900000001"));
    const int first = w.Sms->SmsCode;
    auto* code = edit(&w, "EdCode");
    // CodeMatches compares the field's text exactly: the number passes, while a leading or
    // trailing space, or an empty field, fails.
    code->setText(QString::number(first));
    QVERIFY(w.Sms->CodeMatches());
    code->setText(QStringLiteral(" %1").arg(first));
    QVERIFY(!w.Sms->CodeMatches());
    code->setText(QStringLiteral("%1 ").arg(first));
    QVERIFY(!w.Sms->CodeMatches());
    code->clear();
    QVERIFY(!w.Sms->CodeMatches());
    // A second request after the countdown replaces the code.
    for (int i = 0; i <= 60; ++i)
        w.Sms->tmr1Timer();
    int second = first;
    // A new code is random and can equal the old one, so up to five requests are made; each one is
    // followed by 61 ticks so the button is usable again.
    for (int tries = 0; tries < 5 && second == first; ++tries) {
        requestCode(&w, w.Sms, QStringLiteral("13900000001"));
        second = w.Sms->SmsCode;
        for (int i = 0; i <= 60; ++i)
            w.Sms->tmr1Timer();
    }
    QVERIFY(second != first);
    code->setText(QString::number(first));
    // Only the latest code counts; the first one no longer matches.
    QVERIFY(!w.Sms->CodeMatches());
}

void TestAccounts::loginFreshStart()
{
    TFrmUserLOgin w;
    QCOMPARE(w.windowTitle(), QStringLiteral("用户登录"));
    QVERIFY(edit(&w, "EdTelNoA")->text().isEmpty());
    QVERIFY(edit(&w, "EdPwd")->text().isEmpty());
    QCOMPARE(edit(&w, "EdPwd")->echoMode(), QLineEdit::Password);
    QVERIFY(!get<QCheckBox>(&w, "CKSaveUserInfo")->isChecked());
    // With no settings files the skin index defaults to 1, and that skin is applied.
    QCOMPARE(Dm->SkinIndex, 1);
    QCOMPARE(Dm->SkinData.Applied(), 1);
    QCOMPARE(get<QLabel>(&w, "PanVerNO")->text(), QStringLiteral("版本号 V1.0.0.1"));
    QCOMPARE(get<QTabWidget>(&w, "PGMain")->currentIndex(), 0);
    // Three login attempts to start with, and the window has no close button.
    QCOMPARE(w.LoginTriesLeft, 3);
    QVERIFY(!(w.windowFlags() & Qt::WindowCloseButtonHint));
}

void TestAccounts::loginRemembered_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("pwd");
    const QString tel = ScrambleText(QStringLiteral("13900000001"), TelNoKey);
    const QString pwd = ScrambleText(QStringLiteral("secret1"), PasswordKey);
    QTest::newRow("remembered") << "[USER]\r\nSAVE=1\r\nTELNO=" + tel + "\r\nPWD=" + pwd + "\r\n[x]\r\n" << true << "13900000001" << "secret1";
    QTest::newRow("SAVE 0 with values") << "[USER]\r\nSAVE=0\r\nTELNO=" + tel + "\r\nPWD=" + pwd + "\r\n" << false << "" << "";
    QTest::newRow("SAVE 1, empty values") << "[USER]\r\nSAVE=1\r\nTELNO=\r\nPWD=\r\n" << true << "" << "";
}

void TestAccounts::loginRemembered()
{
    QFETCH(QString, file);
    QFETCH(bool, ticked);
    QFETCH(QString, tel);
    QFETCH(QString, pwd);
    QFile f(Settings::UserInfoFile());
    f.open(QIODevice::WriteOnly);
    f.write(file.toLatin1());
    f.close();
    QFile c(Settings::ConfigFile());
    c.open(QIODevice::WriteOnly);
    // SKIN=4 in the config file must reach both the chosen index and the applied skin.
    c.write("[CNFG]\r\nSKIN=4\r\n");
    c.close();
    TFrmUserLOgin w;
    QCOMPARE(get<QCheckBox>(&w, "CKSaveUserInfo")->isChecked(), ticked);
    QCOMPARE(edit(&w, "EdTelNoA")->text(), tel);
    QCOMPARE(edit(&w, "EdPwd")->text(), pwd);
    QCOMPARE(Dm->SkinIndex, 4);
    QCOMPARE(Dm->SkinData.Applied(), 4);
}

void TestAccounts::loginRememberWritten()
{
    {
        TFrmUserLOgin w;
        edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
        edit(&w, "EdPwd")->setText(QStringLiteral("secret1"));
        get<QCheckBox>(&w, "CKSaveUserInfo")->setChecked(true);
        // With the box ticked, a successful login writes the number and password to the user file.
        w.BtnLoginAClick();
        // A successful login shows no box, accepts the dialog, and sets user 7 and its number in
        // Dm.
        QVERIFY(m_boxes->Take().isEmpty());
        QCOMPARE(w.result(), int(QDialog::Accepted));
        QVERIFY(Dm->LoginOK);
        QCOMPARE(Dm->UserID, 7);
        QCOMPARE(Dm->UserTelNo, QStringLiteral("13900000001"));
    }
    const TSavedLogin saved = Settings::ReadSavedLogin();
    QVERIFY(saved.Remember);
    QCOMPARE(saved.TelNo, QStringLiteral("13900000001"));
    QCOMPARE(saved.Password, QStringLiteral("secret1"));
    {
        TFrmUserLOgin again; // the next start shows them filled in
        QCOMPARE(edit(&again, "EdTelNoA")->text(), QStringLiteral("13900000001"));
        get<QCheckBox>(&again, "CKSaveUserInfo")->setChecked(false);
        // Logs in with the remembered password and the box now unticked, which rewrites the file.
        again.BtnLoginAClick();
    }
    QFile f(Settings::UserInfoFile());
    f.open(QIODevice::ReadOnly);
    // Unticking leaves SAVE=0 with empty values, byte for byte and with CRLF endings.
    QCOMPARE(f.readAll(), QByteArray("[USER]\r\nSAVE=0\r\nTELNO=\r\nPWD=\r\n"));
}

void TestAccounts::loginUnwritableSettings()
{
    // A settings "file" that is a folder cannot be written: the login still completes.
    QDir().mkpath(Settings::UserInfoFile());
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdPwd")->setText(QStringLiteral("secret1"));
    w.BtnLoginAClick();
    // A single warning naming UserInfo.dll, and the login is still accepted.
    const auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Icon, TBsDlg::Icon::Warning);
    QVERIFY(boxes.first().Text.contains(QLatin1String("UserInfo.dll")));
    QVERIFY(Dm->LoginOK);
    QCOMPARE(w.result(), int(QDialog::Accepted));
}

void TestAccounts::loginThreeWrongPasswords()
{
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdPwd")->setText(QStringLiteral("wrong"));
    // Each wrong password costs one attempt: 3 becomes 2, then 1, and the third failure rejects
    // the window.
    w.BtnLoginAClick();
    w.BtnLoginAClick();
    // After a failed attempt, focus goes back to the phone field.
    QCOMPARE(w.focusWidget(), edit(&w, "EdTelNoA"));
    w.BtnLoginAClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{
        info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新输入用户名和密码登录,您还有2次机会！")),
        info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新输入用户名和密码登录,您还有1次机会！")),
        info(QStringLiteral("登录"), QStringLiteral("您好，您已经连续3次登录失败，系统退出！")),
    }));
    QCOMPARE(w.result(), int(QDialog::Rejected));
    QVERIFY(!Dm->LoginOK);
    // The empty-field checks come first and use no attempt.
    TFrmUserLOgin fresh;
    // Empty phone, then empty password: each gives its own box without using an attempt, and focus
    // goes to the empty field.
    fresh.BtnLoginAClick();
    edit(&fresh, "EdTelNoA")->setText(QStringLiteral("1"));
    fresh.BtnLoginAClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，请输入手机号码进行登录！")),
                                             info(QStringLiteral("登录"), QStringLiteral("您好，请输入您的登录密码！"))}));
    QCOMPARE(fresh.focusWidget(), edit(&fresh, "EdPwd"));
    QCOMPARE(fresh.LoginTriesLeft, 3);
}

void TestAccounts::loginNetworkFailureUsesNoAttempt()
{
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdPwd")->setText(QStringLiteral("secret1"));
    // Failing the password query gives the network box and leaves all three attempts.
    m_bank->FailWhenContains = QStringLiteral("F_PASSWORD");
    w.BtnLoginAClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("用户验证登录失败，请检查网络连接！"))}));
    QCOMPARE(w.LoginTriesLeft, 3);
    QVERIFY(!Dm->LoginOK);
}

void TestAccounts::loginTwinRowsFail()
{
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000009"));
    edit(&w, "EdPwd")->setText(QStringLiteral("same12"));
    // Both twin rows match number and password; more than one matching row counts as a wrong login
    // and costs an attempt (3 becomes 2).
    w.BtnLoginAClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新输入用户名和密码登录,您还有2次机会！"))}));
    QCOMPARE(w.LoginTriesLeft, 2);
    QVERIFY(!Dm->LoginOK);
}

void TestAccounts::loginTokens()
{
    QStringList tokens;
    for (int i = 0; i < 2; ++i) {
        // Dm lives across windows, so LoginOK is cleared before each login.
        Dm->LoginOK = false;
        TFrmUserLOgin w;
        edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
        edit(&w, "EdPwd")->setText(QStringLiteral("secret1"));
        // Cleared so the count covers only this click: the password query, then the P_UserLogin
        // call with user 7 and the token.
        m_bank->Statements.clear();
        w.BtnLoginAClick();
        QCOMPARE(m_bank->Statements.size(), 2);
        QCOMPARE(m_bank->Statements.at(1), QStringLiteral("EXEC P_UserLogin 7,'%1'").arg(Dm->LoginToken));
        // A token is 32 uppercase hexadecimal characters, new for each login, and the bank records
        // the tokens in login order.
        QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]{32}$")).match(Dm->LoginToken).hasMatch());
        tokens << Dm->LoginToken;
    }
    QVERIFY(tokens.at(0) != tokens.at(1));
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_LOGIN_TOKEN FROM T_LOGIN_RECORD ORDER BY F_LOGIN_ID")),
             (QVector<QStringList>{{tokens.at(0)}, {tokens.at(1)}}));
    // A failing P_UserLogin does not stop the login.
    Dm->LoginOK = false;
    // A failing P_UserLogin leaves the login successful and shows no box.
    m_bank->FailWhenContains = QStringLiteral("P_UserLogin");
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdPwd")->setText(QStringLiteral("secret1"));
    w.BtnLoginAClick();
    QVERIFY(Dm->LoginOK);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestAccounts::loginEnterKeys()
{
    TFrmUserLOgin w;
    // Real key events need a shown, exposed window.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto* tel = edit(&w, "EdTelNoA");
    tel->setFocus();
    QTest::keyClick(tel, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), tel); // empty: nothing moves
    tel->setText(QStringLiteral("13900000001"));
    QTest::keyClick(tel, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), edit(&w, "EdPwd"));
    // Return in an empty password field moves nothing and makes no login attempt.
    QTest::keyClick(edit(&w, "EdPwd"), Qt::Key_Return);
    QVERIFY(m_boxes->Boxes.isEmpty()); // empty password: no login attempt
    QTest::keyClicks(edit(&w, "EdPwd"), QStringLiteral("secret1"));
    // Return in a filled password field runs the login.
    QTest::keyClick(edit(&w, "EdPwd"), Qt::Key_Return);
    QVERIFY(Dm->LoginOK);
}

namespace {
// LoginSms is the login window on its second page; ResetBySms is the reset window after choosing
// SMS mode.
enum class Window { Login, LoginSms, Registration, ResetByPassword, ResetBySms };

// The page or mode is set before show, so the focus the window chooses when shown matches that
// mode; callers wait for activation before checking focus.
std::unique_ptr<QDialog> openWindow(Window kind)
{
    std::unique_ptr<QDialog> w;
    if (kind == Window::Login || kind == Window::LoginSms)
        w = std::make_unique<TFrmUserLOgin>();
    else if (kind == Window::Registration)
        w = std::make_unique<TFrmRegUser>();
    else
        w = std::make_unique<TFrmResetPwd>();
    if (kind == Window::LoginSms)
        get<QTabWidget>(w.get(), "PGMain")->setCurrentIndex(1);
    if (kind == Window::ResetBySms)
        get<QRadioButton>(w.get(), "CKSms")->click();
    w->show();
    return w;
}
} // namespace

void TestAccounts::windowsOpenFocused_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("remembered");
    QTest::addColumn<QString>("focus");
    // The login window focuses the phone field, or the password field once a number is remembered.
    QTest::newRow("login, nothing remembered") << int(Window::Login) << false << "EdTelNoA";
    QTest::newRow("login, number remembered") << int(Window::Login) << true << "EdPwd";
    QTest::newRow("registration") << int(Window::Registration) << false << "EdTelNO";
    QTest::newRow("reset") << int(Window::ResetByPassword) << false << "EdTelNO";
}

void TestAccounts::windowsOpenFocused()
{
    QFETCH(int, window);
    QFETCH(bool, remembered);
    QFETCH(QString, focus);
    if (remembered)
        QVERIFY(Settings::WriteSavedLogin(true, QStringLiteral("13900000001"), QString(), nullptr));
    auto w = openWindow(Window(window));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QVERIFY(QApplication::focusWidget());
    QCOMPARE(QApplication::focusWidget()->objectName(), focus);
}

void TestAccounts::smsSentFocusesCode_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QString>("tel");
    QTest::newRow("login, SMS page") << int(Window::LoginSms) << "13900000001";
    QTest::newRow("registration") << int(Window::Registration) << "13900000002";
    QTest::newRow("reset by SMS") << int(Window::ResetBySms) << "13900000001";
}

// The code is what the user types next: once the send box is closed the
// focus is in the code field, not on whatever follows the locked button.
void TestAccounts::smsSentFocusesCode()
{
    QFETCH(int, window);
    QFETCH(QString, tel);
    auto w = openWindow(Window(window));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    edit(w.get(), "EdTelNO")->setText(tel);
    get<QPushButton>(w.get(), "BtnSMS")->setFocus();
    // A Space press on the focused button clicks it the way a user would, so focus afterwards is
    // the window's own choice.
    QTest::keyClick(get<QPushButton>(w.get(), "BtnSMS"), Qt::Key_Space);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("验证码发送成功！"))}));
    // Focus goes to the code field, not to the next widget after the locked button.
    QCOMPARE(QApplication::focusWidget(), edit(w.get(), "EdCode"));
    QVERIFY(!get<QPushButton>(w.get(), "BtnSMS")->isEnabled());
}

void TestAccounts::enterKeys_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<QStringList>("chain");
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<TBox>("confirmBox");
    QTest::newRow("login, password page") << int(Window::Login) << QStringList{"EdTelNoA", "EdPwd"}
        << QStringList{"13900000001", "wrong1"}
        << info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新输入用户名和密码登录,您还有2次机会！"));
    QTest::newRow("login, SMS page") << int(Window::LoginSms) << QStringList{"EdTelNO", "EdCode"}
        << QStringList{"13900000001", "123456"} << warn(QStringLiteral("登录"), QStringLiteral("验证码不正确,请重新输入验证码！"));
    QTest::newRow("registration") << int(Window::Registration) << QStringList{"EdTelNO", "EdCode", "EdPwd", "EdPwd2"}
        << QStringList{"13900000002", "123456", "abcdef", "abcdef"}
        << info(QStringLiteral("注册"), QStringLiteral("您好，验证码不正确，请重新输入验证码进行注册！"));
    QTest::newRow("reset by old password") << int(Window::ResetByPassword) << QStringList{"EdTelNO", "EdOldPwd", "EdPwd", "EdPwd2"}
        << QStringList{"13900000001", "wrong1", "abcdef", "abcdef"}
        << info(QStringLiteral("重置密码"), QStringLiteral("您好，旧密码验证失败，请重新输入！"));
    // The disabled old-password field is passed over.
    QTest::newRow("reset by SMS") << int(Window::ResetBySms) << QStringList{"EdTelNO", "EdCode", "EdPwd", "EdPwd2"}
        << QStringList{"13900000001", "123456", "abcdef", "abcdef"}
        << info(QStringLiteral("重置密码"), QStringLiteral("您好，验证码不正确，请重新输入验证码！"));
}

void TestAccounts::enterKeys()
{
    QFETCH(int, window);
    QFETCH(QStringList, chain);
    QFETCH(QStringList, values);
    QFETCH(TBox, confirmBox);
    auto w = openWindow(Window(window));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // For each field, Return while empty does nothing; after typing, Return moves focus to the
    // next field in the chain.
    for (int i = 0; i < chain.size(); ++i) {
        // Object names are plain ASCII, so Latin-1 bytes give the name that get expects.
        QLineEdit* field = get<QLineEdit>(w.get(), chain.at(i).toLatin1().constData());
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Return); // empty: nothing moves, nothing runs
        QCOMPARE(QApplication::focusWidget(), field);
        QVERIFY(m_boxes->Boxes.isEmpty());
        QTest::keyClicks(field, values.at(i));
        QTest::keyClick(field, Qt::Key_Return);
        if (i + 1 < chain.size())
            QCOMPARE(QApplication::focusWidget()->objectName(), chain.at(i + 1));
    }
    // The last field confirms, once.
    QCOMPARE(m_boxes->Take(), QVector<TBox>{confirmBox});
    QVERIFY(w->isVisible());
}

void TestAccounts::escapeKeys_data()
{
    QTest::addColumn<int>("window");
    QTest::addColumn<bool>("closes");
    QTest::newRow("login stays") << int(Window::Login) << false;
    QTest::newRow("registration closes") << int(Window::Registration) << true;
    QTest::newRow("reset closes") << int(Window::ResetByPassword) << true;
}

void TestAccounts::escapeKeys()
{
    QFETCH(int, window);
    QFETCH(bool, closes);
    auto w = openWindow(Window(window));
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Escape goes to whatever has focus; the login window ignores it, while the other two reject
    // and hide.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QCOMPARE(w->isVisible(), !closes);
    if (closes)
        QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestAccounts::smsLogin()
{
    TFrmUserLOgin w;
    get<QTabWidget>(&w, "PGMain")->setCurrentIndex(1);
    w.BtnLoginBClick();
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    w.BtnLoginBClick(); // no code sent: stored code 0
    edit(&w, "EdCode")->setText(QStringLiteral("0"));
    w.BtnLoginBClick(); // "0" passes the code test and fails the phone test
    // Checks run in this order: empty phone, then code, then whether the phone is the number the
    // code went to. Trace: no code was sent, so the stored code is 0 and the stored number is
    // empty; "0" passes, and 13900000001 does not equal the empty stored number.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("请输入手机号进行验证登录！")),
                                             warn(QStringLiteral("登录"), QStringLiteral("验证码不正确,请重新输入验证码！")),
                                             warn(QStringLiteral("登录"), QStringLiteral("手机号不正确,请重新输入手机号！"))}));
    // A wrong number sends focus to the phone field.
    QCOMPARE(w.focusWidget(), edit(&w, "EdTelNO"));

    requestCode(&w, w.Sms, QStringLiteral("13900000001"));
    // Ends the countdown, which unlocks the phone field before it is changed.
    for (int i = 0; i <= 60; ++i)
        w.Sms->tmr1Timer();
    edit(&w, "EdCode")->setText(QString::number(w.Sms->SmsCode));
    // The twin number differs from the number the code went to, so the phone test fails again.
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000009"));
    w.BtnLoginBClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{warn(QStringLiteral("登录"), QStringLiteral("手机号不正确,请重新输入手机号！"))}));

    // The row vanished meanwhile: the failure box, the window stays.
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    // The code and the number still match, but no row now has this number.
    m_bank->Exec(QStringLiteral("UPDATE T_USER SET F_TEL_NO='x' WHERE F_USER_ID=7"));
    w.BtnLoginBClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新登录！"))}));
    QVERIFY(!Dm->LoginOK);
    m_bank->Exec(QStringLiteral("UPDATE T_USER SET F_TEL_NO='13900000001' WHERE F_USER_ID=7"));
    // Cleared so the last statement is the one a successful SMS login sends, P_UserLogin for user
    // 7.
    m_bank->Statements.clear();
    w.BtnLoginBClick();
    QVERIFY(Dm->LoginOK);
    QCOMPARE(Dm->UserID, 7);
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QVERIFY(m_bank->Statements.last().startsWith(QLatin1String("EXEC P_UserLogin 7,'")));
    QVERIFY(!QFile::exists(Settings::UserInfoFile())); // an SMS login leaves the remembered login alone
}

void TestAccounts::registrationChecks_data()
{
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("code"); // "OK" stands for the code that was sent
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("phone empty") << "" << "" << "" << "" << "您好，请输入手机号码进行注册！" << "EdTelNO";
    QTest::newRow("code empty before password") << "13900000002" << "" << "" << "" << "您好，请输入验证码进行注册！" << "EdCode";
    QTest::newRow("password empty") << "13900000002" << "1" << "" << "" << "您好，请输入密码进行注册！" << "EdPwd";
    QTest::newRow("confirmation empty") << "13900000002" << "1" << "abcdef" << "" << "您好，请输入密码确认进行注册！" << "EdPwd2";
    QTest::newRow("wrong code before short password") << "13900000002" << "1" << "abc" << "abc" << "您好，验证码不正确，请重新输入验证码进行注册！" << "EdCode";
    QTest::newRow("five characters") << "13900000002" << "OK" << "abcde" << "abcde" << "您好，密码长度至少六位，请重新输入密码！" << "EdPwd";
    QTest::newRow("mismatch") << "13900000002" << "OK" << "abcdef" << "abcdeg" << "您好，密码与密码确认不一致，请重新输入密码进行注册！" << "EdPwd";
    // The length check does not count QString characters: these three characters pass the
    // six-character minimum. The number 13900000003 differs from 13900000002, where the code was
    // sent.
    QTest::newRow("three Chinese characters pass, number changed") << "13900000003" << "OK" << "砚桥库" << "砚桥库"
                                                                    << "您好，手机号不是接收短信的手机号，请重新输入验证！" << "EdTelNO";
}

void TestAccounts::registrationChecks()
{
    QFETCH(QString, tel);
    QFETCH(QString, code);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TFrmRegUser w;
    // The code is sent to 13900000002 and its countdown run out; "OK" is then replaced by the real
    // code.
    if (code == QLatin1String("OK")) {
        requestCode(&w, w.Sms, QStringLiteral("13900000002"));
        for (int i = 0; i <= 60; ++i)
            w.Sms->tmr1Timer();
        code = QString::number(w.Sms->SmsCode);
    }
    edit(&w, "EdTelNO")->setText(tel);
    edit(&w, "EdCode")->setText(code);
    edit(&w, "EdPwd")->setText(pwd);
    edit(&w, "EdPwd2")->setText(pwd2);
    // Cleared so the empty-list check proves that no statement ran for any failed check, and the
    // user count stays at 3.
    m_bank->Statements.clear();
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("注册"), message)}));
    QCOMPARE(w.focusWidget()->objectName(), focus);
    QVERIFY(m_bank->Statements.isEmpty());
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER")), QStringLiteral("3"));
}

void TestAccounts::hostilePasswordEveryWayIn_data()
{
    QTest::addColumn<int>("way");
    QTest::newRow("setText") << int(WayIn::SetText);
    QTest::newRow("input method commit") << int(WayIn::InputMethod);
    QTest::newRow("clipboard paste") << int(WayIn::Paste);
}

void TestAccounts::hostilePasswordEveryWayIn()
{
    QFETCH(int, way);
    TFrmUserLOgin w;
    edit(&w, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    typeInto(edit(&w, "EdPwd"), hostilePassword(), WayIn(way));
    QCOMPARE(edit(&w, "EdPwd")->text(), QString(QChar(QChar::ReplacementCharacter)) + QStringLiteral("' OR F_USER_ID=7 "));
    w.BtnLoginAClick();
    // A wrong password like any other: no login, no network failure.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("登录"), QStringLiteral("您好，登录失败，请重新输入用户名和密码登录,您还有2次机会！"))}));
    QVERIFY(!Dm->LoginOK);
    // UserID stays −1, so no row was taken as the user.
    QCOMPARE(Dm->UserID, -1);
}

void TestAccounts::hostilePasswordRegisters()
{
    TFrmRegUser w;
    requestCode(&w, w.Sms, QStringLiteral("13900000002"));
    // Set directly with setText, with no route through typing.
    edit(&w, "EdCode")->setText(QString::number(w.Sms->SmsCode));
    edit(&w, "EdPwd")->setText(hostilePassword());
    edit(&w, "EdPwd2")->setText(hostilePassword());
    w.BtnSaveClick();
    QCOMPARE(w.result(), int(QDialog::Accepted));
    // The new user gets id 10, and its stored password is the representable form of the text; rows
    // 7 to 9 are unchanged.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_ID,F_PASSWORD FROM T_USER ORDER BY F_USER_ID")),
             (QVector<QStringList>{{"7", "secret1"}, {"8", "same12"}, {"9", "same12"}, {"10", RepresentableText(hostilePassword())}}));
    // The password handed back for prefilling the login window is the same stored form.
    QCOMPARE(Dm->PrefillPwd, RepresentableText(hostilePassword()));
}

void TestAccounts::hostilePasswordResets()
{
    TFrmResetPwd w;
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdOldPwd")->setText(hostilePassword());
    edit(&w, "EdPwd")->setText(QStringLiteral("新密码12"));
    edit(&w, "EdPwd2")->setText(QStringLiteral("新密码12"));
    // As the old password the text fails verification with one box, and the window is not
    // accepted.
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    QVERIFY(w.result() != int(QDialog::Accepted));
    // The hostile text as the new password changes this account's row only.
    edit(&w, "EdOldPwd")->setText(QStringLiteral("secret1"));
    edit(&w, "EdPwd")->setText(hostilePassword());
    edit(&w, "EdPwd2")->setText(hostilePassword());
    w.BtnSaveClick();
    // Only row 7, the row for this number, takes the text in its representable form.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("密码重置成功！"))}));
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_ID,F_PASSWORD FROM T_USER ORDER BY F_USER_ID")),
             (QVector<QStringList>{{"7", RepresentableText(hostilePassword())}, {"8", "same12"}, {"9", "same12"}}));
}

void TestAccounts::registrationSuccessAndCancel()
{
    TFrmUserLOgin login;
    edit(&login, "EdTelNoA")->setText(QStringLiteral("old"));
    get<QCheckBox>(&login, "CKSaveUserInfo")->setChecked(true);
    QString mode = QStringLiteral("cancel");
    QString title;
    // The hook receives each dialog that would be run modally and returns its result; any other
    // dialog gets 0.
    TestHooks::ModalWindow.Set([&](QDialog* d) -> int {
        auto* reg = qobject_cast<TFrmRegUser*>(d);
        if (!reg)
            return 0;
        title = reg->windowTitle();
        if (mode == QLatin1String("cancel")) {
            // In cancel mode the dialog is closed through this handler, and its result is passed
            // back.
            reg->bsSkinButton2Click();
            return reg->result();
        }
        requestCode(reg, reg->Sms, QStringLiteral("13900000002"));
        edit(reg, "EdCode")->setText(QString::number(reg->Sms->SmsCode));
        edit(reg, "EdPwd")->setText(QStringLiteral("砚桥库"));
        edit(reg, "EdPwd2")->setText(QStringLiteral("砚桥库"));
        reg->BtnSaveClick();
        return reg->result();
    });
    // After a cancel, the login window keeps its number and tick, and nothing is prefilled.
    login.LBtnRegUserClick();
    QCOMPARE(title, QStringLiteral("用户注册"));
    QCOMPARE(edit(&login, "EdTelNoA")->text(), QStringLiteral("old"));
    QVERIFY(get<QCheckBox>(&login, "CKSaveUserInfo")->isChecked());
    QVERIFY(Dm->PrefillTelNo.isEmpty());

    mode = QStringLiteral("register");
    get<QTabWidget>(&login, "PGMain")->setCurrentIndex(1);
    // The link button on the SMS page opens the same registration dialog.
    get<QPushButton>(&login, "bsSkinLinkLabel1")->click();
    QVERIFY(m_boxes->Take().isEmpty());
    // The new row uses the phone as the user name and stores the password as typed.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_NAME,F_PASSWORD,F_TEL_NO FROM T_USER WHERE F_TEL_NO='13900000002'")),
             (QVector<QStringList>{{"13900000002", "砚桥库", "13900000002"}}));
    // Success fills the login window with the new number and password and unticks the remember
    // box.
    QCOMPARE(edit(&login, "EdTelNoA")->text(), QStringLiteral("13900000002"));
    QCOMPARE(edit(&login, "EdPwd")->text(), QStringLiteral("砚桥库"));
    QVERIFY(!get<QCheckBox>(&login, "CKSaveUserInfo")->isChecked());
    QCOMPARE(get<QTabWidget>(&login, "PGMain")->currentIndex(), 1); // the page is not changed
}

void TestAccounts::registrationRechecksBeforeInsert()
{
    TFrmRegUser w;
    requestCode(&w, w.Sms, QStringLiteral("13900000002"));
    // Someone registers the number meanwhile.
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER (F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES ('x','y','13900000002')"));
    edit(&w, "EdCode")->setText(QString::number(w.Sms->SmsCode));
    edit(&w, "EdPwd")->setText(QStringLiteral("abcdef"));
    edit(&w, "EdPwd2")->setText(QStringLiteral("abcdef"));
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("注册"), QStringLiteral("您好，该手机号已经注册过，请直接登录或更换其他手机号！"))}));
    // The window's own insert never ran: only the row inserted here has the number, and the result
    // is still 0.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER WHERE F_TEL_NO='13900000002'")), QStringLiteral("1"));
    QVERIFY(Dm->PrefillTelNo.isEmpty());
    QCOMPARE(w.result(), 0);
}

void TestAccounts::registrationInsertFails()
{
    TFrmRegUser w;
    requestCode(&w, w.Sms, QStringLiteral("13900000002"));
    edit(&w, "EdCode")->setText(QString::number(w.Sms->SmsCode));
    edit(&w, "EdPwd")->setText(QStringLiteral("abcdef"));
    edit(&w, "EdPwd2")->setText(QStringLiteral("abcdef"));
    // Only the insert fails; all earlier checks pass.
    m_bank->FailWhenContains = QStringLiteral("INSERT INTO T_USER");
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("注册"), QStringLiteral("您好，注册失败，请重新注册！"))}));
    // The typed password stays, so the user can retry, and nothing is prefilled.
    QCOMPARE(edit(&w, "EdPwd")->text(), QStringLiteral("abcdef"));
    QVERIFY(Dm->PrefillTelNo.isEmpty());
}

void TestAccounts::resetChecks_data()
{
    QTest::addColumn<bool>("sms");
    QTest::addColumn<QString>("tel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("oldPwd");
    QTest::addColumn<QString>("pwd");
    QTest::addColumn<QString>("pwd2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focus");
    QTest::newRow("phone empty") << false << "" << "" << "" << "" << "" << "您好，请输入手机号码！" << "EdTelNO";
    QTest::newRow("sms, code empty") << true << "13900000001" << "" << "" << "" << "" << "您好，请输入验证码！" << "EdCode";
    QTest::newRow("password mode ignores empty code") << false << "13900000001" << "" << "" << "" << "" << "您好，请输入新密码！" << "EdPwd";
    QTest::newRow("confirmation empty") << false << "13900000001" << "" << "" << "abcdef" << "" << "您好，请输入密码确认！" << "EdPwd2";
    QTest::newRow("sms, wrong code") << true << "13900000001" << "1" << "" << "abc" << "abc" << "您好，验证码不正确，请重新输入验证码！" << "EdCode";
    QTest::newRow("five characters") << false << "13900000001" << "" << "secret1" << "abcde" << "abcde" << "您好，新密码长度至少六位，请重新输入密码！" << "EdPwd";
    QTest::newRow("mismatch") << false << "13900000001" << "" << "secret1" << "abcdef" << "abcdeF" << "您好，新密码与密码确认不一致，请重新输入密码进行注册！" << "EdPwd";
    QTest::newRow("sms, no code sent, code 0") << true << "13900000001" << "0" << "" << "abcdef" << "abcdef" << "您好，手机号不是接收短信的手机号，请重新输入验证！" << "EdTelNO";
    QTest::newRow("wrong old password") << false << "13900000001" << "" << "nope" << "abcdef" << "abcdef" << "您好，旧密码验证失败，请重新输入！" << "EdOldPwd";
    // An empty old password is not caught by an emptiness check; it fails as a wrong old password.
    QTest::newRow("empty old password") << false << "13900000001" << "" << "" << "abcdef" << "abcdef" << "您好，旧密码验证失败，请重新输入！" << "EdOldPwd";
}

void TestAccounts::resetChecks()
{
    QFETCH(bool, sms);
    QFETCH(QString, tel);
    QFETCH(QString, code);
    QFETCH(QString, oldPwd);
    QFETCH(QString, pwd);
    QFETCH(QString, pwd2);
    QFETCH(QString, message);
    QFETCH(QString, focus);
    TFrmResetPwd w;
    // The window opens in old-password mode, with the code field and SMS button disabled.
    QVERIFY(!edit(&w, "EdCode")->isEnabled());
    QVERIFY(!get<QPushButton>(&w, "BtnSMS")->isEnabled());
    if (sms) {
        get<QRadioButton>(&w, "CKSms")->click();
        QVERIFY(!edit(&w, "EdOldPwd")->isEnabled());
        QVERIFY(edit(&w, "EdCode")->isEnabled());
    }
    edit(&w, "EdTelNO")->setText(tel);
    // setText fills even disabled fields; in old-password mode the code text is ignored.
    edit(&w, "EdCode")->setText(code);
    edit(&w, "EdOldPwd")->setText(oldPwd);
    edit(&w, "EdPwd")->setText(pwd);
    edit(&w, "EdPwd2")->setText(pwd2);
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), message)}));
    QCOMPARE(w.focusWidget()->objectName(), focus);
    // No failed check changes user 7's password.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_PASSWORD FROM T_USER WHERE F_USER_ID=7")), QStringLiteral("secret1"));
}

void TestAccounts::resetByOldPassword()
{
    TFrmResetPwd w;
    QCOMPARE(w.windowTitle(), QStringLiteral("重置密码"));
    edit(&w, "EdTelNO")->setText(QStringLiteral("13900000001"));
    edit(&w, "EdOldPwd")->setText(QStringLiteral("secret1"));
    edit(&w, "EdPwd")->setText(QStringLiteral("新密码12"));
    edit(&w, "EdPwd2")->setText(QStringLiteral("新密码12"));
    // The old-password query passes because it does not contain this text, so only the update
    // fails.
    m_bank->FailWhenContains = QStringLiteral("UPDATE T_USER");
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("密码重置失败！"))}));
    QCOMPARE(w.result(), 0);
    // A failing old-password query gives the network box and sends focus to the phone field.
    m_bank->FailWhenContains = QStringLiteral("AND F_PASSWORD");
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("用户验证登录失败，请检查网络连接！"))}));
    QCOMPARE(w.focusWidget(), edit(&w, "EdTelNO"));
    m_bank->FailWhenContains.clear();
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("密码重置成功！"))}));
    QCOMPARE(w.result(), int(QDialog::Accepted));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_PASSWORD FROM T_USER WHERE F_USER_ID=7")), QStringLiteral("新密码12"));

    // The new password logs in; the old one no longer does.
    TFrmUserLOgin login;
    edit(&login, "EdTelNoA")->setText(QStringLiteral("13900000001"));
    edit(&login, "EdPwd")->setText(QStringLiteral("secret1"));
    login.BtnLoginAClick();
    // The old password now costs an attempt, while the new one logs in.
    QCOMPARE(login.LoginTriesLeft, 2);
    QCOMPARE(m_boxes->Take().size(), 1);
    edit(&login, "EdPwd")->setText(QStringLiteral("新密码12"));
    login.BtnLoginAClick();
    QVERIFY(Dm->LoginOK);
}

void TestAccounts::resetBySms()
{
    TFrmResetPwd w;
    get<QRadioButton>(&w, "CKSms")->click();
    requestCode(&w, w.Sms, QStringLiteral("13900000001"));
    edit(&w, "EdCode")->setText(QString::number(w.Sms->SmsCode));
    edit(&w, "EdPwd")->setText(QStringLiteral("abcdef"));
    edit(&w, "EdPwd2")->setText(QStringLiteral("abcdef"));
    m_bank->Statements.clear();
    w.BtnSaveClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("密码重置成功！"))}));
    // No old-password query in this mode.
    QCOMPARE(m_bank->Statements, (QStringList{"UPDATE T_USER SET F_PASSWORD='abcdef' WHERE F_TEL_NO='13900000001'"}));
    // An update that changes no row still counts as done.
    TFrmResetPwd none;
    get<QRadioButton>(&none, "CKSms")->click();
    // The code and number are set directly with no sender; 13000000000 has no row.
    none.Sms->SmsCode = 123456;
    none.Sms->SmsTelNo = QStringLiteral("13000000000");
    edit(&none, "EdTelNO")->setText(QStringLiteral("13000000000"));
    edit(&none, "EdCode")->setText(QStringLiteral("123456"));
    edit(&none, "EdPwd")->setText(QStringLiteral("abcdef"));
    edit(&none, "EdPwd2")->setText(QStringLiteral("abcdef"));
    none.BtnSaveClick();
    // The update changes no row yet still shows success.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{info(QStringLiteral("重置密码"), QStringLiteral("密码重置成功！"))}));
    // Switching back to the old-password mode sets the controls again.
    get<QRadioButton>(&none, "CKPwd")->click();
    QVERIFY(edit(&none, "EdOldPwd")->isEnabled());
    QVERIFY(!get<QPushButton>(&none, "BtnSMS")->isEnabled());
}

void TestAccounts::singleInstance()
{
    // The PID in the name keeps separate test runs from sharing a lock.
    const QString name = QStringLiteral("Designer Kvt test %1").arg(QCoreApplication::applicationPid());
    {
        TSingleInstance first(name);
        QVERIFY(first.Acquire());
        TSingleInstance second(name);
        QVERIFY(!second.Acquire());
    }
    // A holder in another process that dies without letting go: the next copy may start.
    QProcess holder;
    // The helper takes the lock under the same name and folder, then prints "locked".
    holder.start(QStringLiteral(LOCKHOLDER_PATH), {name, m_bank->Folder()});
    QVERIFY(holder.waitForStarted());
    QVERIFY(holder.waitForReadyRead(5000));
    QCOMPARE(holder.readAll().trimmed(), QByteArray("locked"));
    {
        TSingleInstance whileAlive(name);
        QVERIFY(!whileAlive.Acquire());
    }
    // Killing the helper means it never releases the lock, yet a new Acquire must succeed.
    holder.kill();
    holder.waitForFinished();
    TSingleInstance after(name);
    QVERIFY(after.Acquire());
}

void TestAccounts::entryEndsWithoutLogin()
{
    int logins = 0;
    // Rejects every dialog and counts the login windows; the sequence must show the login once and
    // then end with 0.
    TestHooks::ModalWindow.Set([&](QDialog* d) {
        if (qobject_cast<TFrmUserLOgin*>(d))
            ++logins;
        d->reject();
        return int(QDialog::Rejected);
    });
    // The entry sequence opens its own data module on the bank of the program folder.
    m_bank->Module.reset();
    QCOMPARE(RunEntrySequence(*qobject_cast<QApplication*>(QCoreApplication::instance())), 0);
    QCOMPARE(logins, 1);
}

void TestAccounts::entryOpensMainAfterLogin()
{
    QString mainTitle;
    TestHooks::ModalWindow.Set([&](QDialog* d) {
        if (auto* login = qobject_cast<TFrmUserLOgin*>(d)) {
            login->findChild<QLineEdit*>(QStringLiteral("EdTelNoA"))->setText(QStringLiteral("13900000001"));
            login->findChild<QLineEdit*>(QStringLiteral("EdPwd"))->setText(QStringLiteral("secret1"));
            login->BtnLoginAClick();
            // Close the main window once the message loop runs.
            QTimer::singleShot(0, [&mainTitle] {
                for (QWidget* w : QApplication::topLevelWidgets()) {
                    if (w->objectName() == QLatin1String("FrmMain") && w->isVisible()) {
                        mainTitle = w->windowTitle();
                        w->close();
                    }
                }
            });
            return login->result();
        }
        return 0;
    });
    m_bank->Module.reset();
    QCOMPARE(RunEntrySequence(*qobject_cast<QApplication*>(QCoreApplication::instance())), 0);
    QCOMPARE(mainTitle, QStringLiteral("砚桥题库V1.0.0.1")); // the main window ran its loop
    // A second copy started meanwhile is refused with the system box.
    TSingleInstance holder(QStringLiteral("Designer Kvt"));
    QVERIFY(holder.Acquire());
    QCOMPARE(RunEntrySequence(*qobject_cast<QApplication*>(QCoreApplication::instance())), 0);
    // The second run returns 0, and its last box is the system box with no icon.
    QCOMPARE(m_boxes->Take().last(), (TBox{QStringLiteral("系统提示"), QStringLiteral("当前已经有一个系统运行，请勿同时运行多个程序！"), TBsDlg::Icon::None}));
}

void TestAccounts::entryWithoutBank()
{
    // A bank that cannot be opened: one box with the connection's failure text, a non-zero exit.
    m_bank->Module.reset();
    QFile::remove(ProgramFolder() + QStringLiteral("TKDB.db"));
    int modals = 0;
    // Counts any dialog the sequence tries to run; with no bank, none may open.
    TestHooks::ModalWindow.Set([&](QDialog*) { return ++modals, 0; });
    // The exit code is 1, with one box whose text names the missing file.
    QCOMPARE(RunEntrySequence(*qobject_cast<QApplication*>(QCoreApplication::instance())), 1);
    const auto boxes = m_boxes->Take();
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(boxes.first().Title, QStringLiteral("系统提示"));
    QVERIFY(boxes.first().Text.contains(QLatin1String("TKDB.db")));
    QCOMPARE(modals, 0);
}

// Creates the QApplication that the widgets, the clipboard and the key events need.
QTEST_MAIN(TestAccounts)
#include "tst_accounts.moc"
