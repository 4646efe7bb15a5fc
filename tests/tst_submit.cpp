// Submitting an exam: the yes/no box, the procedure on the embedded engine,
// the result window, review mode, the clock past the end time, and an
// embedded bank of the first schema version upgraded in place.

#include "Bank.h"
#include "Clock.h"
#include "DbConnection.h"
#include "TestHooks.h"
#include "ExamLogic.h"
#include "TestSupport.h"
#include "exam/ExamWidgets.h"
#include "exam/UnExam.h"
#include "exam/UnResult.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QCheckBox>
#include <QTest>
#include <QTimer>

namespace {

// Paper 9 mixes every kind: single choice B (2), multiple choice A|C (1.5),
// judgement A (2), a single choice whose stored answer is empty (3) and an
// Office question (5).
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','pw','139')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (9,11,2,1,'模拟一',13.5,8,30)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),"
                   "(302,2,'多选题',1.5,'a|b|c|d','','A|C'),"
                   "(303,3,'判断题',2,'对|错','','A'),"
                   "(304,1,'空答案',3,'x|z','',''),"
                   "(306,4,'操作题',5,'','','')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (9,301,1),(9,302,2),(9,303,3),(9,304,4),(9,306,5)"),
};

// A statement counts as a write only if it begins with one of these verbs, in any case. A SELECT,
// or a statement with leading spaces, counts as a read.
bool isWrite(const QString& sql)
{
    for (const char* verb : {"UPDATE", "INSERT", "DELETE", "EXEC"}) {
        if (sql.startsWith(QLatin1String(verb), Qt::CaseInsensitive))
            return true;
    }
    return false;
}

// How many pixels of the rendered control are clearly red.
int redPixels(QWidget* w)
{
    // Counts the pixels whose red is above 150 while green and blue are both below 90. Dark or
    // grey text adds nothing, so any count above a handful means the control is drawn in red.
    const QImage image = w->grab().toImage();
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            n += (c.red() > 150 && c.green() < 90 && c.blue() < 90) ? 1 : 0;
        }
    }
    return n;
}

} // namespace

// Each slot gets a fresh bank, fresh box recorder, fixed clock and modal hook from init, and
// cleanup clears them again.
class TestSubmit : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void result_data();
    void result();
    void noThenYes();
    void failedStoreSubmitsNothing();
    void failedProcedure();
    void reviewWritesNothing();
    void reviewSheetAndAnswers();
    void closeFromTheResult();
    void submittedExamOpensInReview();
    void redClockAfterTheEnd();
    void examConditions();
    void submittingTwice();
    void practiceWithoutPaper();
    void upgradeKeepsEveryRow();
    void resultWindowLines_data();
    void resultWindowLines();

private:
    std::unique_ptr<TFrmExam> open();
    void answer(TFrmExam* w, const QStringList& ticks);
    // Lv1 is the answer sheet: one row per question in paper order, and selecting a row moves the
    // exam to that question.
    QListWidget* sheet(TFrmExam* w) { return get<QListWidget>(w, "Lv1"); }
    QVector<int> icons(TFrmExam* w);
    QStringList writes() const;

    std::unique_ptr<TBankFixture> m_bank;
    std::unique_ptr<TBoxRecorder> m_boxes;
    QMap<QString, QString> m_result; // label name → text of the last result window
    // How many result windows the modal hook has seen since init.
    int m_resultWindows = 0;
    // The value the hook returns for every modal dialog. It is Accepted unless a test changes it,
    // as closeFromTheResult does.
    int m_resultAnswer = QDialog::Accepted;
};

void TestSubmit::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    // User 7 is the account seeded in kBank.
    Dm->UserID = 7;
    Dm->SubjectID = 11;
    Dm->SubjectName = QStringLiteral("一级MS");
    // A fixed clock keeps the used seconds and the time labels the same on every run; tests move
    // it with Clock::Advance.
    Clock::Set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
    m_result.clear();
    m_resultWindows = 0;
    m_resultAnswer = QDialog::Accepted;
    // For a result window, every label's text is recorded under its object name; a label not
    // visible in that window is recorded as "<hidden>", so tests can check it is hidden. The
    // window is never really shown.
    TestHooks::ModalWindow.Set([this](QDialog* d) {
        if (auto* r = qobject_cast<TFrmResult*>(d)) {
            ++m_resultWindows;
            for (QLabel* label : r->findChildren<QLabel*>())
                m_result.insert(label->objectName(), label->isVisibleTo(r) ? label->text() : QStringLiteral("<hidden>"));
        }
        return m_resultAnswer;
    });
}

void TestSubmit::cleanup()
{
    TestHooks::ModalWindow.Set({});
    // Clears the fixed time set by init, so the next test starts with no fixed time left over.
    Clock::Set(QDateTime());
    m_boxes.reset();
    m_bank.reset();
}

std::unique_ptr<TFrmExam> TestSubmit::open()
{
    auto w = std::make_unique<TFrmExam>();
    // PaperID must be set before StartExam, which starts the exam on that paper.
    w->PaperID = 9;
    w->StartExam();
    return w;
}

// Ticks the given letters on the four choice questions, then goes to the Office question.
void TestSubmit::answer(TFrmExam* w, const QStringList& ticks)
{
    for (int i = 0; i < ticks.size(); ++i) {
        // Row i of the sheet is question i, so the first four rows are the choice questions 301 to
        // 304.
        sheet(w)->setCurrentRow(i);
        for (QChar letter : ticks.at(i))
            get<TOptionBox>(w, QByteArray("CK").append(char(letter.unicode())).constData())->click();
    }
    // Row 4 is the Office question 306.
    sheet(w)->setCurrentRow(4);
}

// The icon number of each sheet row, read from IconRole, in sheet order.
QVector<int> TestSubmit::icons(TFrmExam* w)
{
    QVector<int> out;
    for (int i = 0; i < sheet(w)->count(); ++i)
        out << sheet(w)->item(i)->data(TFrmExam::IconRole).toInt();
    return out;
}

// Keeps the statements recorded by the fixture that isWrite counts as writes, in the order they
// were run.
QStringList TestSubmit::writes() const
{
    QStringList out;
    for (const QString& s : m_bank->Statements) {
        if (isWrite(s))
            out << s;
    }
    return out;
}

// Scores add the points of the questions answered right. Question 304 always adds its 3 points,
// even when left blank, as its stored answer is empty. Row one: 2 + 1.5 + 2 + 3 = 8.5. Row two:
// only 303 and 304, 2 + 3 = 5.
void TestSubmit::result_data()
{
    QTest::addColumn<QStringList>("ticks");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("score");
    QTest::addColumn<QString>("pass");
    QTest::addColumn<QStringList>("counts"); // right, wrong, not answered
    QTest::newRow("all choice questions right")
        << QStringList{"B", "AC", "A", ""} << "您还有2道题未作答，确定要交卷吗？" << "得分：8.5分 / 总分：13.5分" << "通过"
        << QStringList{"答对：3题", "答错：0题", "未答：2题"};
    QTest::newRow("a partial multiple choice counts as wrong")
        << QStringList{"A", "A", "A", ""} << "您还有2道题未作答，确定要交卷吗？" << "得分：5分 / 总分：13.5分" << "未通过"
        << QStringList{"答对：1题", "答错：2题", "未答：2题"};
    QTest::newRow("nothing answered")
        << QStringList{"", "", "", ""} << "您还有5道题未作答，确定要交卷吗？" << "得分：3分 / 总分：13.5分" << "未通过"
        << QStringList{"答对：0题", "答错：0题", "未答：5题"};
}

void TestSubmit::result()
{
    QFETCH(QStringList, ticks);
    QFETCH(QString, box);
    QFETCH(QString, score);
    QFETCH(QString, pass);
    QFETCH(QStringList, counts);
    auto w = open();
    answer(w.get(), ticks);
    // 65 s later, the time shows as 00:01:05 and is stored as F_USED_SECONDS 65.
    Clock::Advance(65 * 1000);
    // The recorder answers the next yes/no box with yes.
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("交卷"), box, TBsDlg::Icon::Question}}));
    QCOMPARE(m_resultWindows, 1);
    QCOMPARE(m_result.value(QStringLiteral("LBPaperName")), QStringLiteral("模拟一"));
    QCOMPARE(m_result.value(QStringLiteral("LBScore")), score);
    QCOMPARE(m_result.value(QStringLiteral("LBPass")), pass);
    QCOMPARE((QStringList{m_result.value(QStringLiteral("LBRight")), m_result.value(QStringLiteral("LBWrong")),
                          m_result.value(QStringLiteral("LBUnanswered"))}),
             counts);
    QCOMPARE(m_result.value(QStringLiteral("LBOffice")), QStringLiteral("操作题1道，请对照参考答案自评"));
    QCOMPARE(m_result.value(QStringLiteral("LBTime")), QStringLiteral("用时：00:01:05"));
    // The exam record and every answer row carry the submission.
    const QString exam = QString::number(w->ExamID());
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USED_SECONDS,F_END_TIME IS NOT NULL FROM T_EXAM WHERE F_EXAM_ID=") + exam),
             (QVector<QStringList>{{"65", "1"}}));
    // The stored total is cut from the label: "得分：8.5分 / 总分：13.5分" gives "8.5分 / 总分" after the
    // first "：", then "8.5" before the first "分".
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_TOTAL_SCORE FROM T_EXAM WHERE F_EXAM_ID=") + exam),
             score.section(QStringLiteral("："), 1, 1).section(QStringLiteral("分"), 0, 0));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_COMPLETE_FLAG=1 AND F_JUGE_FLAG=1")),
             QStringLiteral("5"));
    QVERIFY(w->ReviewMode());
    QCOMPARE(w->CompleteFlagList(), (QStringList{"1", "1", "1", "1", "1"}));
}

void TestSubmit::noThenYes()
{
    auto w = open();
    answer(w.get(), {"B", "", "", ""});
    m_boxes->Answers = {false};
    // Clearing the log means writes() sees only what this click causes.
    m_bank->Statements.clear();
    w->BtnCompleteClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("交卷"), QStringLiteral("您还有4道题未作答，确定要交卷吗？"), TBsDlg::Icon::Question}}));
    // "否": nothing submitted, the exam goes on as before.
    QVERIFY(writes().isEmpty()); // the Office question on screen has nothing to store
    QVERIFY(!w->ReviewMode());
    QVERIFY(w->tmr1->isActive());
    QVERIFY(get<QPushButton>(w.get(), "BtnComplete")->isEnabled());
    QCOMPARE(m_resultWindows, 0);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_COMPLETE_FLAG=1")), QStringLiteral("0"));

    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    // Yes: only the used time, still 0 as the clock did not move, and the procedure call are
    // written. No answer update appears, since the Office question on screen stores nothing.
    QCOMPARE(m_boxes->Take().size(), 1);
    QCOMPARE(writes(), (QStringList{QStringLiteral("UPDATE T_EXAM SET F_USED_SECONDS=0 WHERE F_EXAM_ID=%1").arg(w->ExamID()),
                                    QStringLiteral("EXEC P_SUBMIT_EXAM %1").arg(w->ExamID())}));
    QVERIFY(w->ReviewMode());
    QCOMPARE(m_resultWindows, 1);
}

void TestSubmit::failedStoreSubmitsNothing()
{
    auto w = open();
    // Question 301 is ticked without moving away, so its answer is still to be stored when the
    // exam is handed in.
    get<TOptionBox>(w.get(), "CKB")->click();
    // Any statement containing this text fails, so storing the answer of 301 fails.
    m_bank->FailWhenContains = QStringLiteral("UPDATE T_EXAM_ANSWER");
    m_bank->Statements.clear();
    w->BtnCompleteClick();
    // The warning stands alone: the yes/no box is never asked once the store fails.
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("答案保存失败，请检查网络连接！"), TBsDlg::Icon::Warning}}));
    QCOMPARE(writes().size(), 1); // the failed answer store, and nothing after it
    QVERIFY(!w->ReviewMode());
    QCOMPARE(m_resultWindows, 0);
}

void TestSubmit::failedProcedure()
{
    auto w = open();
    // All four choice questions are answered, so only the Office question is counted as not
    // answered.
    answer(w.get(), {"B", "AC", "A", "A"});
    m_bank->FailWhenContains = QStringLiteral("P_SUBMIT_EXAM");
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("交卷"), QStringLiteral("您还有1道题未作答，确定要交卷吗？"), TBsDlg::Icon::Question},
                                             {QStringLiteral("提示信息"), QStringLiteral("交卷失败，请检查网络连接！"), TBsDlg::Icon::Warning}}));
    QVERIFY(!w->ReviewMode());
    QVERIFY(w->tmr1->isActive());
    QVERIFY(get<QPushButton>(w.get(), "BtnComplete")->isEnabled());
    QVERIFY(!w->windowTitle().endsWith(QStringLiteral("[已交卷]")));
    // The failed procedure leaves no end time and no answer marked complete.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM WHERE F_END_TIME IS NOT NULL")), QStringLiteral("0"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_COMPLETE_FLAG=1")), QStringLiteral("0"));
    QCOMPARE(m_resultWindows, 0);
    // The candidate tries again.
    m_bank->FailWhenContains.clear();
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    QVERIFY(w->ReviewMode());
    // 2 + 1.5 + 2 for 301 to 303. 304, answered A against an empty stored answer, adds nothing
    // this time.
    QCOMPARE(m_result.value(QStringLiteral("LBScore")), QStringLiteral("得分：5.5分 / 总分：13.5分"));
}

void TestSubmit::reviewWritesNothing()
{
    auto w = open();
    answer(w.get(), {"B", "A", "", ""});
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    // Drops the yes/no box of the submission, so the later check sees only boxes shown in review.
    m_boxes->Take();
    m_bank->Statements.clear();
    // Moves, ticks, marks, another submission and closing: nothing is written.
    sheet(w.get())->setCurrentRow(0);
    w->BtnNextClick();
    w->ImgClick(2);
    get<TOptionBox>(w.get(), "CKC")->click();
    w->BtnMarkClick();
    w->BtnCompleteClick();
    w->BtnPreClick();
    Clock::Advance(600 * 1000);
    // A timer tick in review must not write the time either.
    w->tmr1Timer();
    w->reject();
    QVERIFY(!m_bank->Statements.isEmpty()); // the questions were read
    QCOMPARE(writes(), QStringList());
    QVERIFY(m_boxes->Boxes.isEmpty());
    // Question 302 keeps the A given before submission, although CKC was clicked in review.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_QUESTION_ID=302")), QStringLiteral("A"));
}

void TestSubmit::reviewSheetAndAnswers()
{
    auto w = open();
    answer(w.get(), {"B", "A", "", ""});
    Clock::Advance(125 * 1000);
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    // Right, wrong, not answered (twice: the empty-answer question is stored
    // without an answer), Office.
    QCOMPARE(icons(w.get()), (QVector<int>{6, 7, 8, 8, 9}));
    QVERIFY(w->windowTitle().endsWith(QStringLiteral("  [已交卷]")));
    QVERIFY(!get<QPushButton>(w.get(), "BtnComplete")->isEnabled());
    QVERIFY(!get<QPushButton>(w.get(), "BtnMark")->isEnabled());
    QVERIFY(get<QPushButton>(w.get(), "BtnCollect")->isEnabled());
    QVERIFY(!w->tmr1->isActive());
    // The clock stopped at submission: 125 s shows as 00:02:05, and later ticks do not move it.
    QCOMPARE(get<QLabel>(w.get(), "LTime")->text(), QStringLiteral("00:02:05"));

    sheet(w.get())->setCurrentRow(1);
    auto* a = get<TOptionBox>(w.get(), "CKA");
    QVERIFY(a->isChecked());
    QVERIFY(!a->isEnabled());
    auto* review = get<QLabel>(w.get(), "LBReview");
    QVERIFY(review->isVisibleTo(w.get()));
    QCOMPARE(review->text(), QStringLiteral("正确答案：AC    您的答案：A    错误"));
    // The correct options stand out; the one the candidate missed says so.
    QCOMPARE(a->property("reviewMark").toInt(), int(ExamLogic::OptionMark::Correct));
    auto* c = get<TOptionBox>(w.get(), "CKC");
    QCOMPARE(c->property("reviewMark").toInt(), int(ExamLogic::OptionMark::Missed));
    QVERIFY2(c->text().endsWith(QStringLiteral("（漏选）")), qPrintable(c->text()));
    QCOMPARE(get<TOptionBox>(w.get(), "CKB")->property("reviewMark").toInt(), int(ExamLogic::OptionMark::None));
    // The hint of a wrong answer is off in review.
    QVERIFY(!get<QCheckBox>(w.get(), "CKShowAnswer")->isEnabled());
    QVERIFY(!get<QCheckBox>(w.get(), "CKShowAnswer")->isChecked());
    sheet(w.get())->setCurrentRow(0);
    QCOMPARE(review->text(), QStringLiteral("正确答案：B    您的答案：B    正确"));
    sheet(w.get())->setCurrentRow(2);
    // A judgement question says its answer as its options read.
    QCOMPARE(review->text(), QStringLiteral("正确答案：正确    您的答案：未作答"));
    // Favourites still work in review.
    w->BtnCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("收藏成功！"), TBsDlg::Icon::Information}}));
    // The review icons are drawn like the others, crisp and each its own.
    QSet<QByteArray> seen;
    // At device pixel ratio 2 each 24×24 icon must give a 48×48 pixmap. The raw bytes at ratio 1
    // go into a set, and a set as large as Count means no two icons are alike.
    for (int i = 0; i < SheetIcon::Count; ++i) {
        const QIcon icon = SheetIcons::Icon(i);
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
        const QImage img = icon.pixmap(QSize(24, 24), 1.0).toImage();
        seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    QCOMPARE(seen.size(), int(SheetIcon::Count));
}

void TestSubmit::closeFromTheResult()
{
    auto w = open();
    w->show();
    m_resultAnswer = QDialog::Rejected; // "关闭"
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    QCOMPARE(m_resultWindows, 1);
    // QTRY_VERIFY keeps processing events while it retries, so the exam window may close after the
    // result window returns.
    QTRY_VERIFY(!w->isVisible());
    QCOMPARE(w->result(), int(QDialog::Rejected));
}

void TestSubmit::submittedExamOpensInReview()
{
    int examId = 0;
    {
        auto w = open();
        answer(w.get(), {"B", "", "", ""});
        Clock::Advance(42 * 1000);
        m_boxes->Answers = {true};
        w->BtnCompleteClick();
        m_boxes->Take();
        examId = w->ExamID();
    }
    m_bank->Statements.clear();
    TFrmExam w;
    // The last argument is the time limit in seconds, 30 minutes as for the paper.
    QVERIFY(w.OpenExistingExam(examId, QStringLiteral("一级MS--试卷：模拟一"), QStringLiteral("模拟一"), 30 * 60));
    QVERIFY(w.ReviewMode());
    QCOMPARE(w.windowTitle(), QStringLiteral("一级MS--试卷：模拟一  [已交卷]"));
    QVERIFY(!w.tmr1->isActive());
    QCOMPARE(get<QLabel>(&w, "LTime")->text(), QStringLiteral("00:00:42"));
    // Only 301 was answered, so 302 to 304 get the not-answered icon.
    QCOMPARE(icons(&w), (QVector<int>{6, 8, 8, 8, 9}));
    QCOMPARE(w.CurItemIndex(), 0);
    w.reject();
    QCOMPARE(writes(), QStringList());
}

void TestSubmit::redClockAfterTheEnd()
{
    auto w = open();
    auto* clock = get<QLabel>(w.get(), "LTime");
    // One second before the 30-minute limit, the clock shows the time left: 00:00:01.
    Clock::Advance(30 * 60 * 1000 - 1000);
    w->tmr1Timer();
    QCOMPARE(clock->text(), QStringLiteral("00:00:01"));
    QCOMPARE(redPixels(clock), 0);
    // 61 s more is 60 s past the end. The clock now counts the time over, 00:01:00, in red.
    Clock::Advance(61 * 1000);
    w->tmr1Timer();
    QCOMPARE(clock->text(), QStringLiteral("00:01:00"));
    QVERIFY(redPixels(clock) > 20);
    // The result counts the time over the limit too.
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    // 29:59 plus 1:01 is 31:00 in all.
    QCOMPARE(m_result.value(QStringLiteral("LBTime")), QStringLiteral("用时：00:31:00"));
    // An exam without a time limit counts up and never turns red.
    TFrmExam practice;
    // open() starts a new exam on paper 9 whose window is destroyed at the end of this statement.
    // Only its ExamID is reused, opened with no time limit.
    QVERIFY(practice.OpenExistingExam(open()->ExamID(), QStringLiteral("练习"), QStringLiteral("练习"), 0));
    Clock::Advance(3 * 3600 * 1000);
    practice.tmr1Timer();
    QCOMPARE(get<QLabel>(&practice, "LTime")->text(), QStringLiteral("03:00:00"));
    QCOMPARE(redPixels(get<QLabel>(&practice, "LTime")), 0);
}

void TestSubmit::examConditions()
{
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = 9;
    // Passing true starts the exam in exam mode, checked on the session below.
    w->StartExam(true);
    QVERIFY(w->Session().ExamMode());
    const auto shown = [&w](const char* name) { return get<QWidget>(w.get(), name)->isVisibleTo(w.get()); };
    // Nothing tells an answer before submission: no hint, no explanation, no reference files.
    QVERIFY(!shown("CKShowAnswer"));
    QVERIFY(!shown("BtnJX"));
    answer(w.get(), {"B", "A", "", ""}); // ends on the Office question
    QVERIFY(shown("BtnCheck"));
    QVERIFY(!shown("BtnReAnswer"));
    auto* clock = get<QLabel>(w.get(), "LTime");
    auto* hint = get<QLabel>(w.get(), "LExamHint");
    // 30 × 60 − 301 seconds elapsed leaves 301 s, just over five minutes, so the clock is not yet
    // red; 2 s more leaves 299 s.
    Clock::Advance((30 * 60 - 301) * 1000);
    w->tmr1Timer();
    QCOMPARE(redPixels(clock), 0);
    QVERIFY(!shown("LExamHint"));
    // Five minutes before the end: red, and one line, no box.
    Clock::Advance(2 * 1000);
    w->tmr1Timer();
    QVERIFY(redPixels(clock) > 20);
    QVERIFY(shown("LExamHint"));
    QCOMPARE(hint->text(), QStringLiteral("距离考试结束不到5分钟，时间到将自动交卷"));
    QVERIFY(m_boxes->Take().isEmpty());
    QVERIFY(!w->ReviewMode());
    // Time is up: handed in without a question, the Office work checked, the result shown.
    Clock::Advance(300 * 1000);
    w->tmr1Timer();
    QVERIFY(m_boxes->Take().isEmpty());
    QVERIFY(w->ReviewMode());
    QCOMPARE(m_resultWindows, 1);
    QCOMPARE(m_result.value(QStringLiteral("LBTime")), QStringLiteral("用时：00:30:01"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM_ANSWER WHERE F_COMPLETE_FLAG=1")), QStringLiteral("5"));
    // What was kept back is shown now; the clock is the review's.
    QVERIFY(shown("BtnJX"));
    QVERIFY(shown("CKShowAnswer"));
    QVERIFY(shown("BtnReAnswer"));
    QVERIFY(!shown("LExamHint"));
    // A further tick in review does not submit again or open a second result window.
    w->tmr1Timer();
    QCOMPARE(m_resultWindows, 1);
    // Continued later, the exam keeps its conditions.
    TFrmExam again;
    QVERIFY(again.OpenExistingExam(w->ExamID(), QStringLiteral("模拟一"), QStringLiteral("模拟一"), 30 * 60));
    QVERIFY(again.Session().ExamMode());
}

void TestSubmit::submittingTwice()
{
    auto w = open();
    answer(w.get(), {"B", "A", "", ""});
    Clock::Advance(10 * 1000);
    m_boxes->Answers = {true};
    w->BtnCompleteClick();
    m_boxes->Take();
    const QString exam = QString::number(w->ExamID());
    // Snapshot of the exam row plus every answer row, compared after the procedure has been called
    // twice more.
    const auto record = [&] {
        return m_bank->Rows(QStringLiteral("SELECT F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE FROM T_EXAM WHERE F_EXAM_ID=") + exam)
               + m_bank->Rows(QStringLiteral("SELECT F_ANSWER_ID,F_USER_SCORE,F_ANSWER_STATUS,F_COMPLETE_FLAG,F_JUGE_FLAG FROM T_EXAM_ANSWER ORDER BY 1"));
    };
    const auto before = record();
    // In review the button does nothing.
    m_bank->Statements.clear();
    w->BtnCompleteClick();
    QVERIFY(m_bank->Statements.isEmpty());
    // The procedure itself, called again a second later, returns the same row and changes nothing.
    TQuery first, second;
    QVERIFY(Dm->OpenQuery(first, QStringLiteral("EXEC P_SUBMIT_EXAM ") + exam));
    // Waiting over a second means any time stamp rewritten by the second call would differ from
    // the first.
    QTest::qWait(1100);
    QVERIFY(Dm->OpenQuery(second, QStringLiteral("EXEC P_SUBMIT_EXAM ") + exam));
    QCOMPARE(second.RecordCount(), 1);
    QStringList a, b;
    for (const QString& f : first.FieldNames()) {
        a << first.AsString(f);
        b << second.AsString(f);
    }
    QCOMPARE(b, a);
    QCOMPARE(a, (QStringList{"5", "13.5", "8", "5", "2", "1", "1", "3", "1", "10", "0", "0"}));
    // The exam and answer rows are the same as right after the submission.
    QCOMPARE(record(), before);
    // An exam that does not exist yields no row.
    TQuery none;
    QVERIFY(Dm->OpenQuery(none, QStringLiteral("EXEC P_SUBMIT_EXAM 999")));
    QCOMPARE(none.RecordCount(), 0);
}

void TestSubmit::practiceWithoutPaper()
{
    // A practice of collected questions: an exam with no paper behind it.
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES (40,0,7,'2026-12-11T08:00:00')"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_ANSWER_ID,F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES (401,40,301,1),(402,40,302,2)"));
    TFrmExam w;
    QVERIFY(w.OpenExistingExam(40, QStringLiteral("一级MS--收藏练习   试题数量：2题"), QStringLiteral("收藏练习"), 0));
    QCOMPARE(get<QLabel>(&w, "LTime")->text(), QStringLiteral("0:00:00"));
    Clock::Advance(9000);
    w.tmr1Timer();
    QCOMPARE(get<QLabel>(&w, "LTime")->text(), QStringLiteral("00:00:09"));
    get<TOptionBox>(&w, "CKB")->click();
    m_boxes->Answers = {true};
    w.BtnCompleteClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("交卷"), QStringLiteral("您还有1道题未作答，确定要交卷吗？"), TBsDlg::Icon::Question}}));
    // Scored against its questions, with no pass mark to pass or fail.
    QCOMPARE(m_result.value(QStringLiteral("LBPaperName")), QStringLiteral("收藏练习"));
    // The total is taken from the exam's own questions: 2 + 1.5 = 3.5. CKB on 301 is right, so the
    // score is 2.
    QCOMPARE(m_result.value(QStringLiteral("LBScore")), QStringLiteral("得分：2分 / 总分：3.5分"));
    QCOMPARE(m_result.value(QStringLiteral("LBPass")), QStringLiteral("<hidden>"));
    QCOMPARE(m_result.value(QStringLiteral("LBOffice")), QStringLiteral("<hidden>"));
    QCOMPARE(m_result.value(QStringLiteral("LBTime")), QStringLiteral("用时：00:00:09"));
    QVERIFY(w.ReviewMode());
    QCOMPARE(w.windowTitle(), QStringLiteral("一级MS--收藏练习   试题数量：2题  [已交卷]"));
}

void TestSubmit::upgradeKeepsEveryRow()
{
    // A bank of the first schema version, written before this program's
    // upgrades existed, holding an account, an exam with answers and a favourite.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    {
        // The old file is written over its own named Qt SQL connection, apart from the program's
        // own connection.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("v1"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        // The schema script is split into single statements, as exec runs one statement at a time.
        for (const QString& statement : Bank::SplitScript(Bank::SchemaText()))
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        for (const QString& statement : kBank)
            QVERIFY2(q.exec(statement), qPrintable(q.lastError().text()));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES (3,9,7,'2026-01-02T08:00:00')")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_ANSWER_ID,F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS,F_USER_ANSWER) "
                                      "VALUES (31,3,301,1,2,1,'B'),(32,3,302,2,0,1,'A'),(33,3,306,5,NULL,NULL,NULL)")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_USER_COLLECT (F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (11,303,7)")));
        // The schema table must still say version 1 before the program opens the file.
        QVERIFY(q.exec(QStringLiteral("SELECT MAX(F_VERSION) FROM T_SCHEMA_VERSION")) && q.next());
        QCOMPARE(q.value(0).toInt(), 1);
        // The query is finished, the database closed and its handle gone out of scope before
        // removeDatabase, which Qt expects when no copy of the connection is still in use.
        q.finish();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("v1"));

    // Opening the file through the program's embedded connection upgrades it to the latest schema,
    // as the version check below shows.
    auto connection = TDbConnection::Embedded(file);
    QString error;
    QVERIFY2(connection->Open(&error), qPrintable(error));
    auto rows = [&](const QString& sql) {
        TQuery q;
        QString e;
        // QVERIFY returns from the function it is in, which must return void, so it sits in a
        // lambda called at once. A failure marks the test failed and rows goes on to return what
        // it read.
        [&] { QVERIFY2(connection->Run(sql, true, q, &e), qPrintable(e)); }();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) {
            QStringList row;
            for (const QString& f : q.FieldNames())
                row << q.AsString(f);
            // Fields are joined with '|'; NULL fields come out empty.
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    QCOMPARE(rows(QStringLiteral("SELECT MAX(F_VERSION) FROM T_SCHEMA_VERSION")), QStringList{QString::number(Bank::LatestVersion())});
    QCOMPARE(rows(QStringLiteral("SELECT F_USER_ID,F_TEL_NO FROM T_USER")), QStringList{"7|139"});
    // The start time written with a 'T' is read back with a space.
    QCOMPARE(rows(QStringLiteral("SELECT F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,F_TOTAL_SCORE FROM T_EXAM")),
             QStringList{"3|9|7|2026-01-02 08:00:00|||"});
    QCOMPARE(rows(QStringLiteral("SELECT F_ANSWER_ID,F_QUESTION_ID,F_USER_SCORE,F_ANSWER_STATUS,F_USER_ANSWER FROM T_EXAM_ANSWER ORDER BY 1")),
             (QStringList{"31|301|2|1|B", "32|302|0|1|A", "33|306|||"}));
    QCOMPARE(rows(QStringLiteral("SELECT F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID FROM T_USER_COLLECT")), QStringList{"11|303|7"});
    QCOMPARE(rows(QStringLiteral("SELECT COUNT(*) FROM T_QUESTION")), QStringList{"5"});
    // The upgraded exam can be submitted.
    QCOMPARE(rows(QStringLiteral("EXEC P_SUBMIT_EXAM 3")), QStringList{"2|13.5|8|3|2|1|1|1|1|0|0|0"});
    connection->Close();
}

void TestSubmit::resultWindowLines_data()
{
    // right, partial, wrong, unanswered, self-assessed; Office questions, of them checked.
    QTest::addColumn<QList<int>>("counts");
    QTest::addColumn<QList<int>>("office");
    QTest::addColumn<QStringList>("lines"); // 答对, 部分得分, 答错, 未答, the Office line
    // With no partial answers and no Office questions, the partial line and the Office line are
    // hidden.
    QTest::newRow("choice questions only")
        << QList<int>{3, 0, 1, 1, 0} << QList<int>{0, 0}
        << QStringList{"答对：3题", "<hidden>", "答错：1题", "未答：1题", "<hidden>"};
    // Four Office questions, three of them checked automatically, and one self-assessed: the
    // Office line has both parts, joined by "；".
    QTest::newRow("every Office class")
        << QList<int>{2, 1, 1, 1, 1} << QList<int>{4, 3}
        << QStringList{"答对：2题", "部分得分：1题", "答错：1题", "未答：1题", "操作题3道，自动评分26.5/60分；操作题1道，请对照参考答案自评"};
    QTest::newRow("Office questions none of them partly right")
        << QList<int>{1, 0, 0, 2, 0} << QList<int>{2, 2}
        << QStringList{"答对：1题", "部分得分：0题", "答错：0题", "未答：2题", "操作题2道，自动评分26.5/60分"};
}

void TestSubmit::resultWindowLines()
{
    QFETCH(QList<int>, counts);
    QFETCH(QList<int>, office);
    QFETCH(QStringList, lines);
    // The result is filled in directly and shown with no exam behind it, so only the window's text
    // rules are tested.
    TExamResult r;
    r.Right = counts.at(0);
    r.Partial = counts.at(1);
    r.Wrong = counts.at(2);
    r.Unanswered = counts.at(3);
    r.SelfAssessed = counts.at(4);
    // The question count is the sum of the five counts, as an exam would give.
    r.QuestionCount = r.Right + r.Partial + r.Wrong + r.Unanswered + r.SelfAssessed;
    r.Office = office.at(0);
    r.OfficeChecked = office.at(1);
    r.OfficeGot = 26.5;
    r.OfficeScore = 60;
    TFrmResult w;
    w.ShowResult(QStringLiteral("模拟一"), r);
    QStringList shown;
    for (const char* name : {"LBRight", "LBPartial", "LBWrong", "LBUnanswered", "LBOffice"}) {
        auto* label = w.findChild<QLabel*>(QString::fromLatin1(name));
        QVERIFY(label);
        shown << (label->isVisibleTo(&w) ? label->text() : QStringLiteral("<hidden>"));
    }
    QCOMPARE(shown, lines);
}

QTEST_MAIN(TestSubmit)
#include "tst_submit.moc"
