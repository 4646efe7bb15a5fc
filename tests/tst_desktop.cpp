// The windows under a real window manager (tests/wm/with-wm.sh: Xvfb and
// openbox with a work area smaller than the screen): what the title bars
// show, and where the frames of maximised windows land.

#include "ProcessSetup.h"
#include "TestSupport.h"
#include "UnPictureView.h"
#include "accounts/UnRegUser.h"
#include "accounts/UnResetPwd.h"
#include "accounts/UnUserLogin.h"
#include "browse/UnChangeSubject.h"
#include "browse/UnMain.h"
#include "exam/UnExam.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>
#include <QTest>

namespace {

const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','pw','139')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'专题一',20,12,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),(303,3,'判断题',2,'对|错','','A')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,301,1),(5,303,2)"),
};

// The title the window manager was given, as the X server holds it.
QString x11Title(const QWidget* w)
{
    QProcess xprop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    xprop.setProcessEnvironment(env);
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), QStringLiteral("-notype"), QStringLiteral("_NET_WM_NAME")});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("<xprop failed>");
    // _NET_WM_NAME = "用户登录"
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    const qsizetype open = out.indexOf(QLatin1Char('"'));
    return open < 0 ? out : out.mid(open + 1, out.size() - open - 2);
}

} // namespace

class TestDesktop : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void titlesAreExact_data();
    void titlesAreExact();
    void escapeClosesOnlySecondaryWindows_data();
    void escapeClosesOnlySecondaryWindows();
    void examFrameFillsTheWorkArea();
    void restoredExamKeepsItsTitleBar();
    void maximisedMainWindowStaysOnScreen();

private:
    std::unique_ptr<QWidget> window(const QString& kind);

    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
};

void TestDesktop::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QFAIL("run through tests/wm/with-wm.sh: these tests need an X server and a window manager");
    NameApplication(); // as the program does
}

void TestDesktop::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    Dm->UserID = 7;
    Dm->SubjectID = 11;
    Dm->SubjectName = QStringLiteral("一级MS");
}

void TestDesktop::cleanup()
{
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<QWidget> TestDesktop::window(const QString& kind)
{
    if (kind == QLatin1String("login"))
        return std::make_unique<TFrmUserLOgin>();
    if (kind == QLatin1String("registration"))
        return std::make_unique<TFrmRegUser>();
    if (kind == QLatin1String("reset"))
        return std::make_unique<TFrmResetPwd>();
    if (kind == QLatin1String("subject"))
        return std::make_unique<TFrmChangeSubject>();
    if (kind == QLatin1String("main"))
        return std::make_unique<TFrmMain>();
    if (kind == QLatin1String("explanation"))
        return std::make_unique<TFrmExplan>();
    if (kind == QLatin1String("error report"))
        return std::make_unique<TFrmCorrect>();
    if (kind == QLatin1String("picture view")) {
        QPixmap picture(300, 200);
        picture.fill(Qt::darkCyan);
        return std::make_unique<TFrmPictureView>(picture);
    }
    auto exam = std::make_unique<TFrmExam>();
    exam->PaperID = 5;
    exam->StartExam();
    return exam;
}

void TestDesktop::titlesAreExact_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("title");
    QTest::newRow("login") << "login" << "用户登录";
    QTest::newRow("registration") << "registration" << "用户注册";
    QTest::newRow("reset") << "reset" << "重置密码";
    QTest::newRow("subject") << "subject" << "选择切换科目";
    QTest::newRow("main") << "main" << "砚桥题库V1.0.0.1";
    QTest::newRow("explanation") << "explanation" << "查看解析";
    QTest::newRow("error report") << "error report" << "我要纠错";
    QTest::newRow("exam") << "exam" << QString(); // the caption built from the paper
}

void TestDesktop::titlesAreExact()
{
    QFETCH(QString, kind);
    QFETCH(QString, title);
    auto w = window(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    if (!title.isEmpty())
        QCOMPARE(w->windowTitle(), title);
    QVERIFY(w->windowTitle().startsWith(title));
    QVERIFY(!w->windowTitle().isEmpty());
    QCOMPARE(x11Title(w.get()), w->windowTitle());
}

void TestDesktop::escapeClosesOnlySecondaryWindows_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("closes");
    QTest::newRow("login stays") << "login" << false;
    QTest::newRow("exam stays") << "exam" << false;
    QTest::newRow("registration closes") << "registration" << true;
    QTest::newRow("reset closes") << "reset" << true;
    QTest::newRow("subject closes") << "subject" << true;
    QTest::newRow("explanation closes") << "explanation" << true;
    QTest::newRow("error report closes") << "error report" << true;
    QTest::newRow("picture view closes") << "picture view" << true;
}

void TestDesktop::escapeClosesOnlySecondaryWindows()
{
    QFETCH(QString, kind);
    QFETCH(bool, closes);
    auto w = window(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : w.get();
    QTest::keyClick(target, Qt::Key_Escape);
    QCOMPARE(w->isVisible(), !closes);
}

void TestDesktop::examFrameFillsTheWorkArea()
{
    auto w = window(QStringLiteral("exam"));
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const QRect area = w->screen()->availableGeometry();
    QVERIFY(area.height() < w->screen()->geometry().height()); // the window manager keeps a strip free
    // Title bar and bottom edge on screen, the frame filling the work area.
    QTRY_COMPARE(w->frameGeometry(), area);
    QVERIFY(w->frameGeometry().top() < w->geometry().top()); // there is a title bar
    // Restored and activated again: the same.
    w->showNormal();
    QTRY_VERIFY(!w->isMaximized());
    w->setGeometry(100, 100, 500, 400);
    QTRY_COMPARE(w->geometry().width(), 500);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QTRY_COMPARE(w->frameGeometry(), area);
}

void TestDesktop::restoredExamKeepsItsTitleBar()
{
    // Restored from maximised by its caption button, the window must still be
    // movable and closable: frame and title bar inside the work area. As in the
    // program, it is a child of the main window, which Qt would centre it over.
    auto main = window(QStringLiteral("main"));
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    auto w = std::make_unique<TFrmExam>(main.get());
    w->PaperID = 5;
    w->StartExam();
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const QRect area = w->screen()->availableGeometry();
    QTRY_COMPARE(w->frameGeometry(), area);
    w->showNormal();
    QTRY_VERIFY(!w->isMaximized());
    QTRY_VERIFY(w->frameGeometry().width() < area.width()); // the window manager has restored it
    QVERIFY2(area.contains(w->frameGeometry()), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                                   .arg(w->frameGeometry().x())
                                                                   .arg(w->frameGeometry().y())
                                                                   .arg(w->frameGeometry().width())
                                                                   .arg(w->frameGeometry().height())));
    QVERIFY(w->frameGeometry().top() < w->geometry().top());
}

void TestDesktop::maximisedMainWindowStaysOnScreen()
{
    auto w = window(QStringLiteral("main"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->showMaximized();
    const QRect area = w->screen()->availableGeometry();
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY(area.contains(w->frameGeometry()));
    QVERIFY(w->frameGeometry().top() < w->geometry().top());
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
