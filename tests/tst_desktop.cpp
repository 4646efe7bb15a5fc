// The windows under a real window manager (tests/wm/with-wm.sh: Xvfb and
// openbox with a work area smaller than the screen): what the title bars
// show, and where the frames of maximised windows land.

#include "Modal.h"
#include "ProcessSetup.h"
#include "TestSupport.h"
#include "UnPictureView.h"
#include "accounts/UnRegUser.h"
#include "accounts/UnResetPwd.h"
#include "accounts/UnUserLogin.h"
#include "browse/UnChangeSubject.h"
#include "browse/UnMain.h"
#include "OfficeQuestion.h"
#include "exam/UnExam.h"
#include "exam/UnOfficeBar.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"
#include "WorkArea.h"

#include <QApplication>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QTest>

namespace {

const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','pw','139')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'专题一',20,12,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),(303,3,'判断题',2,'对|错','','A')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,301,1),(5,303,2)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (6,11,2,1,'模拟一',20,12,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE) VALUES "
                   "(306,4,'操作题',5,'','','office/任务.docx')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (6,306,1)"),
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

// One property of a window as xprop prints it, after the "=".
QString x11Property(const QWidget* w, const QString& name)
{
    QProcess xprop;
    xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(w->winId()), name});
    if (!xprop.waitForFinished(5000))
        return QStringLiteral("<xprop failed>");
    const QString out = QString::fromUtf8(xprop.readAllStandardOutput()).trimmed();
    return out.section(QLatin1Char('='), 1).trimmed();
}

// A real message box as the window manager shows it.
// Where the window manager's frame is. QWidget::frameGeometry() keeps the
// frame it saw first, which may be from before the window was framed; the
// platform window asks the window manager each time.
QRect frameOf(const QWidget* w)
{
    return w->windowHandle() ? w->windowHandle()->frameGeometry() : w->frameGeometry();
}

struct TSeenBox
{
    bool Seen = false;
    QString Title;
    QFont Font;
    int Width = 0;
    int TitleBar = 0;
    QString Actions;
    Qt::WindowFlags Flags;
};

// Looks at the next real message box once the window manager has framed it,
// then presses its first button.
void answerNextBox(TSeenBox* seen)
{
    auto* poll = new QTimer(qApp);
    auto* waited = new QElapsedTimer;
    waited->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, seen, waited] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box)
            return;
        const bool framed = box->isVisible() && frameOf(box).top() < box->geometry().top();
        if (!framed && waited->elapsed() < 5000)
            return;
        poll->stop();
        seen->Seen = framed;
        seen->Title = x11Title(box);
        seen->Font = box->font();
        seen->Width = box->width();
        seen->TitleBar = box->geometry().top() - frameOf(box).top();
        seen->Actions = x11Property(box, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        seen->Flags = box->windowFlags();
        box->buttons().constFirst()->click();
        poll->deleteLater();
        delete waited;
    });
    poll->start(50);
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
    void officeBarStaysAboveTheDocument();
    void restoredExamKeepsItsTitleBar();
    void maximisedMainWindowStaysOnScreen();
    void frameRoomIsTheRealFrame();
    void messageBoxes_data();
    void messageBoxes();
    void fixedWindowsCannotBeResized_data();
    void fixedWindowsCannotBeResized();
    void loginActiveAfterReset();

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
    QTRY_COMPARE(frameOf(w.get()), area);
    QVERIFY(frameOf(w.get()).top() < w->geometry().top()); // there is a title bar
    // Restored and activated again: the same.
    w->showNormal();
    QTRY_VERIFY(!w->isMaximized());
    w->setGeometry(100, 100, 500, 400);
    QTRY_COMPARE(w->geometry().width(), 500);
    QWidget other;
    other.show();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    w->activateWindow();
    QTRY_COMPARE(frameOf(w.get()), area);
}

void TestDesktop::officeBarStaysAboveTheDocument()
{
    TUrlCatcher opener;
    TFrmExam w;
    w.PaperID = 6;
    w.StartExam(true);
    bool done = false;
    // Run while the exam window is modal, as the program shows it.
    QTimer::singleShot(0, &w, [&] {
        const auto close = qScopeGuard([&w] { w.reject(); });
        QVERIFY(QTest::qWaitForWindowActive(&w));
        WriteBytes(OfficeQuestion::UserAnswerFolder(306) + QStringLiteral("/任务.docx"), QByteArrayLiteral("PK"));
        w.BtnOpenFileClick();
        QCOMPARE(opener.Opened.size(), 1);
        TFrmOfficeBar* bar = w.OfficeBar();
        QVERIFY(bar);
        QVERIFY(QTest::qWaitForWindowExposed(bar));
        QTRY_VERIFY(w.isMinimized());
        // The office program comes up over everything, active, as a magenta screen.
        QWidget office;
        office.setAutoFillBackground(true);
        QPalette magenta = office.palette();
        magenta.setColor(QPalette::Window, Qt::magenta);
        office.setPalette(magenta);
        office.setGeometry(bar->screen()->availableGeometry());
        office.show();
        office.activateWindow();
        QVERIFY(QTest::qWaitForWindowExposed(&office));
        const auto magentaPixels = [bar](const QRect& r) {
            const QImage shot = bar->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height()).toImage();
            int n = 0;
            for (int y = 0; y < shot.height(); ++y) {
                for (int x = 0; x < shot.width(); ++x)
                    n += shot.pixelColor(x, y) == QColor(Qt::magenta) ? 1 : 0;
            }
            return n;
        };
        const QRect barArea = bar->frameGeometry();
        // Beside the bar the document shows; where the bar is, only the bar.
        QTRY_VERIFY(magentaPixels(barArea.translated(0, barArea.height() + 20)) > barArea.width() * barArea.height() / 2);
        QCOMPARE(magentaPixels(barArea), 0);
        // 返回试卷 clicked through the X server, as a person does: the modal
        // exam window must not hold the bar's clicks back.
        const QWidget* back = bar->findChild<QPushButton*>(QStringLiteral("BtnBack"));
        const QPoint at = back->mapToGlobal(back->rect().center());
        QProcess xdotool;
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y()),
                                                  QStringLiteral("click"), QStringLiteral("1")});
        QVERIFY(xdotool.waitForFinished(5000));
        QTRY_VERIFY(!bar->isVisible());
        QTRY_VERIFY(!w.isMinimized());
        done = true;
    });
    ShowModal(&w);
    QVERIFY(done);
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
    QTRY_COMPARE(frameOf(w.get()), area);
    w->showNormal();
    QTRY_VERIFY(!w->isMaximized());
    QTRY_VERIFY(frameOf(w.get()).width() < area.width()); // the window manager has restored it
    const QRect frame = frameOf(w.get());
    QVERIFY2(area.contains(frame),
             qPrintable(QStringLiteral("%1,%2 %3x%4").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height())));
    QVERIFY(frameOf(w.get()).top() < w->geometry().top());
}

void TestDesktop::frameRoomIsTheRealFrame()
{
    // A window opened once another is framed leaves room for the frame the
    // window manager really draws, not for a guessed one.
    auto main = window(QStringLiteral("main"));
    main->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QTRY_VERIFY(frameOf(main.get()).top() < main->geometry().top());
    const QRect outer = frameOf(main.get());
    const QRect inner = main->geometry();
    const QMargins real(inner.left() - outer.left(), inner.top() - outer.top(), outer.right() - inner.right(), outer.bottom() - inner.bottom());
    QVERIFY(real.top() > 0);
    QCOMPARE(FrameMargins(nullptr), real);
    TFrmExplan explanation(main.get());
    QCOMPARE(FrameMargins(&explanation), real);
    explanation.show();
    QVERIFY(QTest::qWaitForWindowExposed(&explanation));
    QTRY_VERIFY(frameOf(&explanation).top() < explanation.geometry().top());
    QCOMPARE(explanation.size(), QSize(767, 683));
    const QRect area = explanation.screen()->availableGeometry();
    QVERIFY(area.contains(frameOf(&explanation)));
    QCOMPARE(frameOf(&explanation).size(), QSize(767, 683).grownBy(real));
}

void TestDesktop::maximisedMainWindowStaysOnScreen()
{
    auto w = window(QStringLiteral("main"));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->showMaximized();
    const QRect area = w->screen()->availableGeometry();
    QTRY_VERIFY(w->isMaximized());
    QTRY_VERIFY(area.contains(frameOf(w.get())));
    QVERIFY(frameOf(w.get()).top() < w->geometry().top());
}

void TestDesktop::messageBoxes_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("question");
    QTest::newRow("no title") << QString() << "答案错误，正确答案是B" << false;
    QTest::newRow("short box") << "提示信息" << "标记成功！" << false;
    QTest::newRow("long title") << "连接数据库失败，请检查网络连接与服务器地址" << "x" << false;
    QTest::newRow("question") << "提示信息" << "确定删除？" << true;
}

// A box shows its own title (a blank bar when it has none, never the
// program's name), is wide enough for the title to be read beside the
// window icon and the caption buttons, and asks for a close button only.
void TestDesktop::messageBoxes()
{
    QFETCH(QString, title);
    QFETCH(QString, text);
    QFETCH(bool, question);
    m_boxes.reset(); // real boxes
    QWidget owner;
    owner.show();
    QVERIFY(QTest::qWaitForWindowActive(&owner));
    TSeenBox seen;
    answerNextBox(&seen);
    if (question)
        TBsDlg::Question(&owner, title, text);
    else
        TBsDlg::Information(&owner, title, text);
    QVERIFY(seen.Seen);
    if (title.isEmpty()) {
        QVERIFY2(seen.Title.trimmed().isEmpty(), qPrintable(seen.Title));
    } else {
        QCOMPARE(seen.Title, title);
    }
    QFont bold = seen.Font;
    bold.setBold(true);
    // The window icon and three caption buttons, each about a title bar high,
    // plus the bar's padding, leave the rest of the width to the title.
    QVERIFY2(seen.Width >= QFontMetrics(bold).horizontalAdvance(title) + 6 * seen.TitleBar,
             qPrintable(QStringLiteral("%1 px wide, title bar %2 px").arg(seen.Width).arg(seen.TitleBar)));
    QVERIFY(seen.Flags.testFlag(Qt::WindowCloseButtonHint));
    QVERIFY(!seen.Flags.testFlag(Qt::WindowMinimizeButtonHint));
    QVERIFY(!seen.Flags.testFlag(Qt::WindowMaximizeButtonHint));
    QVERIFY(seen.Actions.contains(QLatin1String("_NET_WM_ACTION_CLOSE")));
    QVERIFY(!seen.Actions.contains(QLatin1String("MAXIMIZE")));
    QVERIFY(!seen.Actions.contains(QLatin1String("RESIZE")));
}

void TestDesktop::fixedWindowsCannotBeResized_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("login") << "login";
    QTest::newRow("registration") << "registration";
    QTest::newRow("subject") << "subject";
    QTest::newRow("error report") << "error report";
}

// Windows of a fixed size offer the window manager neither resizing nor
// maximising.
void TestDesktop::fixedWindowsCannotBeResized()
{
    QFETCH(QString, kind);
    auto w = window(kind);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    const QString actions = x11Property(w.get(), QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
    QVERIFY2(!actions.contains(QLatin1String("RESIZE")), qPrintable(actions));
    QVERIFY2(!actions.contains(QLatin1String("MAXIMIZE")), qPrintable(actions));
}

// After "密码重置成功！" and the reset window closing, the login window is
// the active one again, with the focus where the user types next.
void TestDesktop::loginActiveAfterReset()
{
    m_boxes.reset(); // real boxes, closed as a person would
    TFrmUserLOgin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowActive(&login));
    TSeenBox seen;
    bool filled = false;
    QString oldPwd = QStringLiteral("pw"), newPwd = QStringLiteral("new123");
    auto* poll = new QTimer(&login);
    connect(poll, &QTimer::timeout, poll, [&, poll] {
        auto* reset = qobject_cast<TFrmResetPwd*>(QApplication::activeModalWidget());
        if (!reset || !reset->isActiveWindow())
            return;
        poll->stop();
        get<QLineEdit>(reset, "EdTelNO")->setText(QStringLiteral("139"));
        get<QLineEdit>(reset, "EdOldPwd")->setText(oldPwd);
        get<QLineEdit>(reset, "EdPwd")->setText(newPwd);
        get<QLineEdit>(reset, "EdPwd2")->setText(newPwd);
        filled = true;
        answerNextBox(&seen);
        get<QPushButton>(reset, "BtnSave")->click();
    });
    poll->start(50);
    QTest::mouseClick(get<QPushButton>(&login, "LBtnResetUser"), Qt::LeftButton); // the link takes the focus
    QVERIFY(filled);
    QVERIFY(seen.Seen);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_PASSWORD FROM T_USER WHERE F_USER_ID=7")), QStringLiteral("new123"));
    QTRY_VERIFY(login.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), get<QLineEdit>(&login, "EdTelNoA"));
    // With the number typed, the focus is in the password field, ready to
    // take the new password in place of what it held.
    get<QLineEdit>(&login, "EdTelNoA")->setText(QStringLiteral("139"));
    get<QLineEdit>(&login, "EdPwd")->setText(QStringLiteral("pw"));
    oldPwd = newPwd;
    newPwd = QStringLiteral("new456");
    seen = {};
    poll->start(50);
    QTest::mouseClick(get<QPushButton>(&login, "LBtnResetUser"), Qt::LeftButton);
    QVERIFY(seen.Seen);
    QTRY_VERIFY(login.isActiveWindow());
    QCOMPARE(QApplication::focusWidget(), get<QLineEdit>(&login, "EdPwd"));
    QVERIFY(get<QLineEdit>(&login, "EdPwd")->hasSelectedText());
    QCOMPARE(get<QLineEdit>(&login, "EdPwd")->text(), QStringLiteral("pw")); // the fields keep what they held
    // Typed over and confirmed with Enter, the new password logs in.
    QTest::keyClicks(get<QLineEdit>(&login, "EdPwd"), QStringLiteral("new456"));
    QTest::keyClick(get<QLineEdit>(&login, "EdPwd"), Qt::Key_Return);
    QVERIFY(Dm->LoginOK);
}

QTEST_MAIN(TestDesktop)
#include "tst_desktop.moc"
