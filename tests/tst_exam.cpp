// The exam window through its handlers, on a small bank and the loopback file
// server: exam creation, the sheet, choice questions, judging, navigation,
// marks, favourites and closing.

#include "Clock.h"
#include "exam/ExamWidgets.h"
#include "FileServer.h"
#include "RemoteFiles.h"
#include "TestSupport.h"
#include "exam/ChoicePage.h"
#include "exam/ExamKeys.h"
#include "exam/UnExam.h"
#include "explain/UnCorrect.h"
#include "explain/UnExplane.h"
#include "TestHooks.h"
#include "UnPictureView.h"

#include <QAction>
#include <QMenu>
#include <QWheelEvent>

#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QTextDocumentFragment>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>

namespace {

// Seed data for every test. There is user 7 and subject 11. Paper 5 holds questions 301–304 in
// order. Paper 6 holds only 301. Paper 7 holds 303 then 301. Question 302 scores 1.5, has seven
// options and answer "A|C". Question 304 has an empty correct answer and an option text that uses
// "#&#". The window titles asserted below show the paper columns as name, total score, pass score
// and minutes, e.g. 20, 12 and 90 for paper 5.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','pw','139')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'专题一',20,12,90),(6,11,1,2,'单题',2,1,1500),(7,11,2,1,'模拟',100,60,30)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),"
                   "(302,2,'多选题',1.5,'a|b|c|d|e|f|g','','A|C'),"
                   "(303,3,'判断题',2,'对|错','','A'),"
                   "(304,1,'空答案',3,'x#&#y|z','','')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,301,1),(5,302,2),(5,303,3),(5,304,4),(6,301,1),(7,303,1),(7,301,2)"),
};

// What a control shows of its text, as Qt draws it: a label taking its text as
// rich text shows the document's text; a button's single "&" marks a shortcut
// and is not drawn; the option box draws its text as it is.
QString shownText(const QWidget* w)
{
    // Plain text is Qt::PlainText, or Qt::AutoText where Qt::mightBeRichText finds no markup. Rich
    // text is turned into the document's plain text, so "<b>x</b>" compares as "x" and a row
    // expecting the tags back passes only if the label does not treat them as markup.
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        const bool rich = label->textFormat() == Qt::RichText
                          || (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        return rich ? QTextDocumentFragment::fromHtml(label->text()).toPlainText() : label->text();
    }
    // The option box is tested before the generic button path, so its "&" is compared as stored
    // and is not stripped as a shortcut marker.
    if (const auto* box = qobject_cast<const TOptionBox*>(w))
        return box->text();
    // Every control other than a label or option box reaching here is treated as a
    // QAbstractButton; the test rows only pass labels, option boxes and radio buttons.
    const QString text = qobject_cast<const QAbstractButton*>(w)->text();
    QString out;
    // Mnemonic rule as Qt draws it: "R&&D" becomes "R&D", while a lone "&" is dropped, so "R&D"
    // becomes "RD". A row expecting "格式&排版" therefore passes only if the button stores the text
    // with its ampersand doubled.
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            // The second "&" of a pair is copied and the index skips past it, so "&&&" yields "&"
            // followed by a dropped lone marker.
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&'))
                out += text.at(++i);
            continue;
        }
        out += text.at(i);
    }
    return out;
}

} // namespace

// QtTest runs each private slot as a test, with init before and cleanup after every one, so each
// test starts on a fresh bank, dialog recorder and file server.
class TestExam : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void startExamFillsSheetAndCaption();
    void startExamIconsFromStoredStatus();
    void startExamWithoutExamRow();
    void startExamFailedProcedure();
    void headerCountsReturnedRows();
    void navigationEnabledStates();
    void movesStoreExactUpdates();
    void skippingStoresOnlyTheQuestionLeft();
    void wrongAnswerBox();
    void emptyCorrectAnswerScoresFull();
    void choiceDisplay();
    void picturesPlaced();
    void picturesDoNotHoldTheQuestion_data();
    void picturesDoNotHoldTheQuestion();
    void pictureClicksActLikeBoxes();
    void pictureZoomArithmetic_data();
    void pictureZoomArithmetic();
    void picturesOpenLarge();
    void pictureViewZoomsAndFits();
    void wheelAndResize();
    void marks();
    void favourites();
    void favouriteFailures();
    void closingStoresQuestionOnScreen();
    void failedUpdateWarnsAndKeepsIcon();
    void clockRunsFromStart();
    void holdingNextOnSlowServer();
    void sheetIconsCrispAndDistinct();
    void bankTextShownAsIs_data();
    void bankTextShownAsIs();
    void reportStoresTheCategoryAsShown();
    void closingWithoutSelectionStoresTicks();
    void failedStoreDropsTheMark_data();
    void failedStoreDropsTheMark();
    void failedLoadKeepsSheetInStep_data();
    void failedLoadKeepsSheetInStep();
    void sevenOptionsAnswerSix();
    void openExistingExam_data();
    void openExistingExam();
    void openExistingExamFailures();
    void ticksSurviveAKill();
    void examKeyMapping_data();
    void examKeyMapping();
    void keysAnswerAsClicks();
    void keysFirstLastMarkCollect();
    void activationMaximises();
    void escapeKeepsTheExamOpen();

private:
    // Builds an exam window for the given paper and runs its start-up. This makes each test begin
    // where a candidate would after choosing the paper.
    std::unique_ptr<TFrmExam> open(int paper);
    // Waits until the pictures of the question on screen have arrived or failed.
    static bool picturesSettled(TFrmExam* w)
    {
        auto* page = w->findChild<TChoicePage*>();
        // Returns false when there is no choice page at all, or when the pictures are still
        // pending after 10 s, so a hung fetch fails the test instead of blocking it.
        return page && QTest::qWaitFor([page] { return !page->PicturesPending(); }, 10000);
    }
    // The answer sheet is the list widget named "Lv1". Its row order follows the answer ids, and
    // its current row is the question on screen.
    QListWidget* sheet(TFrmExam* w) { return get<QListWidget>(w, "Lv1"); }
    // Reads each sheet row's IconRole value. Judging by the expectations in these tests, 0 is
    // untouched, 1 answered, 2 current, 3 marked, 4 answered and marked, and 5 current and marked.
    QVector<int> icons(TFrmExam* w);
    // Only the statements that store an answer row are kept, so the loads, favourite checks and
    // wrong-answer-book statements around them do not disturb exact comparisons.
    QStringList updates() const;

    // Owns the database the window talks to. Its Statements list records every statement the
    // window issued, in order, and the tests clear it to measure a single step.
    std::unique_ptr<TBankFixture> m_bank;
    // Collects every message box the window would show instead of showing it. Take returns the
    // boxes collected so far and empties the list.
    std::unique_ptr<TBoxRecorder> m_boxes;
    // Loopback file server that serves the question pictures and counts the requests per name.
    std::unique_ptr<TFileServer> m_server;
};

// Builds the fixtures and the global settings that every test relies on before any window exists.
// Because the window reads the settings when it starts, these must be set before open is called.
void TestExam::init()
{
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_boxes = std::make_unique<TBoxRecorder>();
    m_server = std::make_unique<TFileServer>();
    // User 7 and subject 11 match the seeded rows. The favourite rows and the exam creation call
    // "EXEC P_CREATE_EXAM 5,7" are built from these values.
    Dm->UserID = 7;
    Dm->SubjectID = 11;
    Dm->SubjectName = QStringLiteral("一级MS");
    // Picture names from the bank are fetched relative to this URL, so every picture request goes
    // to the test server.
    Dm->FileBaseURL = m_server->BaseUrl();
    Http::SetTransferTimeout(3000);
    // The clock is frozen at a fixed moment. That lets EndTime be compared exactly with Now plus
    // the paper's minutes, and lets Clock::Advance step time without waiting.
    Clock::Set(QDateTime(QDate(2026, 12, 11), QTime(9, 0, 0)));
}

// Unfreezes the clock and releases the fixtures in the reverse order of init. The next test's init
// then builds them all again.
void TestExam::cleanup()
{
    Clock::Set(QDateTime());
    m_server.reset();
    m_boxes.reset();
    m_bank.reset();
}

// PaperID has to be set before StartExam, because StartExam creates the exam for that paper. For
// paper 5 and user 7 the first statement is "EXEC P_CREATE_EXAM 5,7".
std::unique_ptr<TFrmExam> TestExam::open(int paper)
{
    auto w = std::make_unique<TFrmExam>();
    w->PaperID = paper;
    w->StartExam();
    return w;
}

QVector<int> TestExam::icons(TFrmExam* w)
{
    QVector<int> out;
    for (int i = 0; i < sheet(w)->count(); ++i)
        out << sheet(w)->item(i)->data(TFrmExam::IconRole).toInt();
    return out;
}

QStringList TestExam::updates() const
{
    QStringList out;
    // Filters by prefix on the recorded statements, keeping their order, so a QCOMPARE against a
    // list checks both the text and the sequence of stores.
    for (const QString& s : m_bank->Statements) {
        if (s.startsWith(QLatin1String("UPDATE T_EXAM_ANSWER")))
            out << s;
    }
    return out;
}

// A fresh exam on paper 5 shows four sheet rows, and both the captions and the answer ids run 1 to
// 4. The title shows subject, paper name, score, pass score, count and minutes. Only row 0 has the
// current icon. The end time is 90 minutes after the frozen now, and nothing is stored or shown
// yet.
void TestExam::startExamFillsSheetAndCaption()
{
    auto w = open(5);
    QListWidget* lv = sheet(w.get());
    QCOMPARE(lv->count(), 4);
    QStringList captions, ids;
    for (int i = 0; i < lv->count(); ++i) {
        captions << lv->item(i)->text();
        ids << lv->item(i)->data(TFrmExam::AnswerIdRole).toString();
    }
    QCOMPARE(captions, (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(ids, (QStringList{"1", "2", "3", "4"}));
    QCOMPARE(w->windowTitle(), QStringLiteral("一级MS--试卷：专题一   总分：20分   通过分：12分   试题数量：4题   时长:90分钟"));
    QCOMPARE(icons(w.get()), (QVector<int>{2, 0, 0, 0}));
    QCOMPARE(w->CurQuestionID(), 301);
    QCOMPARE(w->ExamMinutes(), 90);
    QCOMPARE(w->EndTime(), Clock::Now().addSecs(90 * 60));
    QVERIFY(w->tmr1->isActive());
    QCOMPARE(w->AnswerStatusList(), (QStringList{"0", "0", "0", "0"}));
    QCOMPARE(w->JudgeFlagList().size(), 4);
    QCOMPARE(w->CompleteFlagList().size(), 4);
    QCOMPARE(m_bank->Statements.first(), QStringLiteral("EXEC P_CREATE_EXAM 5,7"));
    // Before the first tick the clock label still shows its initial "0:00:00". After a tick it
    // uses two-digit hours, as clockRunsFromStart shows.
    QCOMPARE(get<QLabel>(w.get(), "LTime")->text(), QStringLiteral("0:00:00"));
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestExam::startExamIconsFromStoredStatus()
{
    // The hook fires when the window issues its status query, so the stored statuses are changed
    // between exam creation and the sheet being filled. The icons then come from the bank, not
    // from defaults.
    m_bank->OnStatement = [this](const QString& sql) {
        if (sql.contains(QLatin1String("ISNULL(F_ANSWER_STATUS,0)"))) {
            m_bank->Exec(QStringLiteral("UPDATE T_EXAM_ANSWER SET F_ANSWER_STATUS=1,F_MARK_STATUS=1 WHERE F_ANSWER_ID=2"));
            m_bank->Exec(QStringLiteral("UPDATE T_EXAM_ANSWER SET F_ANSWER_STATUS=1 WHERE F_ANSWER_ID=3"));
            m_bank->Exec(QStringLiteral("UPDATE T_EXAM_ANSWER SET F_MARK_STATUS=1 WHERE F_ANSWER_ID=4"));
        }
    };
    auto w = open(5);
    // Row 0 is current (2). Row 1 is answered and marked (4), row 2 answered (1), row 3 marked
    // (3).
    QCOMPARE(icons(w.get()), (QVector<int>{2, 4, 1, 3}));
    QCOMPARE(w->MarkStatusList(), (QStringList{"0", "1", "0", "1"}));
    sheet(w.get())->setCurrentRow(1);
    // Leaving row 0 turns it back to 0, because it has no stored answer. Row 1 becomes current and
    // marked (5), and the mark button reflects the stored mark.
    QCOMPARE(icons(w.get()), (QVector<int>{0, 5, 1, 3}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnMark")->text(), QStringLiteral("已标记"));
}

void TestExam::startExamWithoutExamRow()
{
    // A paper the view lists but the procedure does not know: no exam row.
    m_bank->ChangeSchema({QStringLiteral("DROP VIEW V_SUBJECT_PAPER"),
                          QStringLiteral("CREATE VIEW V_SUBJECT_PAPER AS SELECT F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,"
                                         "F_PAPER_NAME,0 AS F_QUESTION_COUNT,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME FROM T_PAPER "
                                         "UNION ALL SELECT 77,11,1,9,'幽灵试卷',0,10,6,20")});
    // Paper 77 exists only in the view, so no exam row is created. The window carries on with exam
    // id 0: it queries answers for F_EXAM_ID=0, builds an empty sheet, still writes the title with
    // count 0 and still starts the timer.
    auto w = open(77);
    QCOMPARE(w->ExamID(), 0);
    QCOMPARE(sheet(w.get())->count(), 0);
    QVERIFY(m_bank->Statements.contains(QStringLiteral(
        "SELECT F_ANSWER_ID,ISNULL(F_ANSWER_STATUS,0) AS F_ANSWER_STATUS, ISNULL(F_MARK_STATUS,0) AS F_MARK_STATUS,ISNULL(F_JUGE_FLAG,0) AS "
        "F_JUGE_FLAG,ISNULL(F_COMPLETE_FLAG,0) AS F_COMPLETE_FLAG  FROM V_EXAM_ANSWER WHERE F_EXAM_ID=0")));
    QCOMPARE(w->windowTitle(), QStringLiteral("一级MS--试卷：幽灵试卷   总分：10分   通过分：6分   试题数量：0题   时长:20分钟"));
    QVERIFY(w->tmr1->isActive());
}

void TestExam::startExamFailedProcedure()
{
    // When exam creation fails the window stops at once. The failing call is the only statement,
    // the title stays empty, the timer stays off, and no message box is shown.
    m_bank->FailWhenContains = QStringLiteral("P_CREATE_EXAM");
    auto w = open(5);
    QCOMPARE(sheet(w.get())->count(), 0);
    QCOMPARE(w->windowTitle(), QString());
    QVERIFY(!w->tmr1->isActive());
    QCOMPARE(m_bank->Statements.size(), 1);
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestExam::headerCountsReturnedRows()
{
    // Deleting answer row 4 just as the statuses are read leaves three rows. The title's count of
    // 3 shows it is taken from the rows returned, not from the paper's four questions.
    m_bank->OnStatement = [this](const QString& sql) {
        if (sql.contains(QLatin1String("ISNULL(F_ANSWER_STATUS,0)")))
            m_bank->Exec(QStringLiteral("DELETE FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=4"));
    };
    auto w = open(5);
    QCOMPARE(sheet(w.get())->count(), 3);
    QVERIFY(w->windowTitle().contains(QStringLiteral("试题数量：3题")));
}

void TestExam::navigationEnabledStates()
{
    auto w = open(5);
    // Digits in the order BtnPre, BtnPreEX, BtnNext, BtnNextEx, 1 for enabled. "0011" therefore
    // means only the forward pair works.
    auto enabled = [&] {
        return QString::fromLatin1("%1%2%3%4")
            .arg(int(get<QPushButton>(w.get(), "BtnPre")->isEnabled()))
            .arg(int(get<QPushButton>(w.get(), "BtnPreEX")->isEnabled()))
            .arg(int(get<QPushButton>(w.get(), "BtnNext")->isEnabled()))
            .arg(int(get<QPushButton>(w.get(), "BtnNextEx")->isEnabled()));
    };
    QCOMPARE(enabled(), QStringLiteral("0011"));
    w->BtnNextClick();
    QCOMPARE(enabled(), QStringLiteral("1111"));
    QCOMPARE(sheet(w.get())->currentRow(), 1);
    // Selecting row 3 directly is enough to update the buttons. At the last row only the backward
    // pair is enabled, and BtnNextClick leaves the row where it is.
    sheet(w.get())->setCurrentRow(3);
    QCOMPARE(enabled(), QStringLiteral("1100"));
    w->BtnNextClick(); // at the end: nothing
    QCOMPARE(sheet(w.get())->currentRow(), 3);
    w->BtnPreClick();
    QCOMPARE(sheet(w.get())->currentRow(), 2);
    get<QPushButton>(w.get(), "BtnPreEX")->click();
    QCOMPARE(sheet(w.get())->currentRow(), 1);
    QCOMPARE(w->CurItemIndex(), 1);

    // With a one-question paper the first row is also the last, so all four buttons are off.
    auto single = open(6);
    QCOMPARE(sheet(single.get())->count(), 1);
    QCOMPARE(QString::fromLatin1("%1%2%3%4")
                 .arg(int(get<QPushButton>(single.get(), "BtnPre")->isEnabled()))
                 .arg(int(get<QPushButton>(single.get(), "BtnPreEX")->isEnabled()))
                 .arg(int(get<QPushButton>(single.get(), "BtnNext")->isEnabled()))
                 .arg(int(get<QPushButton>(single.get(), "BtnNextEx")->isEnabled())),
             QStringLiteral("0000"));
}

void TestExam::movesStoreExactUpdates()
{
    auto w = open(5);
    // Clearing the log here means only the statements caused by the walk below are counted.
    m_bank->Statements.clear();
    // Question 301's answer is B, so ticking B scores its full 2 points. On 303 the answer is A,
    // so ticking B scores 0 but still stores answer status 1.
    get<TOptionBox>(w.get(), "CKB")->click(); // right
    w->BtnNextClick();
    get<TOptionBox>(w.get(), "CKA")->click();
    get<TOptionBox>(w.get(), "CKC")->click(); // right: A|C of 1.5 points
    get<QPushButton>(w.get(), "BtnNextEx")->click();
    get<TOptionBox>(w.get(), "CKB")->click(); // wrong
    w->BtnPreClick();
    QCOMPARE(updates(), (QStringList{
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=2,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='B' WHERE F_ANSWER_ID=1",
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=1.5,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='A|C' WHERE F_ANSWER_ID=2",
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='B' WHERE F_ANSWER_ID=3",
    }));
    // Per move: the update, the answer row and the favourite test; the
    // wrong-answer book adds at most one (its states read at the first
    // answer, the one wrong answer recorded).
    const qsizetype review = m_bank->Statements.filter(QStringLiteral("T_QUESTION_REVIEW")).size();
    // Three moves at three statements each give 9. The walk leaves rows 1 and 3 and arrives on row
    // 2, so the count covers those three moves only.
    QCOMPARE(m_bank->Statements.size() - review, 9);
    QCOMPARE(review, 2);
    // The last move goes back to row 1, making it current (2). Rows 0 and 2 were stored as
    // answered (1), and row 3 was never visited (0).
    QCOMPARE(icons(w.get()), (QVector<int>{1, 2, 1, 0}));
    // The stored answer is ticked again when the question comes back.
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked());
    QVERIFY(get<TOptionBox>(w.get(), "CKC")->isChecked());
    QVERIFY(!get<TOptionBox>(w.get(), "CKB")->isChecked());
    // Row 4 was never stored, so all three columns are still NULL. That shows the window writes
    // only the rows it leaves.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_USER_SCORE,F_ANSWER_STATUS,F_USER_ANSWER FROM T_EXAM_ANSWER ORDER BY F_ANSWER_ID")),
             (QVector<QStringList>{{"2", "1", "B"}, {"1.5", "1", "A|C"}, {"0", "1", "B"}, {"NULL", "NULL", "NULL"}}));
}

void TestExam::skippingStoresOnlyTheQuestionLeft()
{
    auto w = open(5);
    m_bank->Statements.clear();
    // Jumping from row 0 to row 3 stores just question 1, with score 0, answer status 0 and an
    // empty answer. The skipped rows 1 and 2 get no update.
    sheet(w.get())->setCurrentRow(3);
    QCOMPARE(updates(), (QStringList{"UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=0,F_MARK_STATUS=0,F_USER_ANSWER='' WHERE F_ANSWER_ID=1"}));
    QCOMPARE(w->CurQuestionID(), 304);
}

void TestExam::wrongAnswerBox()
{
    auto w = open(5);
    w->BtnNextClick();
    get<TOptionBox>(w.get(), "CKA")->click();
    // The hint is read when the question is left. A wrong A on 302, whose answer is "A|C",
    // produces one information box with an empty title, showing the right answer with the
    // separator removed ("AC").
    get<QCheckBox>(w.get(), "CKShowAnswer")->setChecked(true);
    w->BtnNextClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QString(), QStringLiteral("答案错误，正确答案是AC"), TBsDlg::Icon::Information}}));
    // Nothing ticked: no box even with the hint on.
    w->BtnNextClick();
    QVERIFY(m_boxes->Take().isEmpty());
    // With the hint off a wrong answer is stored silently.
    get<QCheckBox>(w.get(), "CKShowAnswer")->setChecked(false);
    sheet(w.get())->setCurrentRow(0);
    get<TOptionBox>(w.get(), "CKA")->click();
    w->BtnNextClick();
    QVERIFY(m_boxes->Take().isEmpty());
    // With the hint off the same kind of wrong answer is stored just the same, here 'A' for answer
    // row 1.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("A"));
}

void TestExam::emptyCorrectAnswerScoresFull()
{
    auto w = open(5);
    // Question 304's correct answer is empty, and nothing ticked also compares as empty. Leaving
    // it stores the full 3 points while the answer status stays 0.
    sheet(w.get())->setCurrentRow(3);
    m_bank->Statements.clear();
    w->BtnPreClick();
    QCOMPARE(updates().value(0), QStringLiteral("UPDATE T_EXAM_ANSWER SET F_USER_SCORE=3,F_ANSWER_STATUS=0,F_MARK_STATUS=0,F_USER_ANSWER='' WHERE F_ANSWER_ID=4"));
}

void TestExam::choiceDisplay()
{
    auto w = open(5);
    // Single choice: radio mode, one ticked at most, a ticked box stays ticked.
    auto* a = get<TOptionBox>(w.get(), "CKA");
    auto* b = get<TOptionBox>(w.get(), "CKB");
    // Type 1 questions use radio mode. A second click on the ticked box keeps it ticked, and
    // ticking B clears A.
    QVERIFY(a->RadioMode());
    QCOMPARE(a->text(), QStringLiteral("A.甲"));
    QCOMPARE(get<QLabel>(w.get(), "LBTitle")->text(), QStringLiteral("1，(301)单选题(2分)"));
    a->click();
    b->click();
    QVERIFY(!a->isChecked() && b->isChecked());
    b->click();
    QVERIFY(b->isChecked());
    // Four options show boxes A–D and hide E onwards.
    QVERIFY(get<TOptionBox>(w.get(), "CKD")->isVisibleTo(w.get()));
    QVERIFY(!get<TOptionBox>(w.get(), "CKE")->isVisibleTo(w.get()));
    QCOMPARE(get<TOptionBox>(w.get(), "CKD")->y(), 180);

    // Multiple choice: check mode, seven options show six.
    w->BtnNextClick();
    // Type 2 switches the same boxes to check mode, where each click toggles and several can be
    // ticked together.
    QVERIFY(!a->RadioMode());
    a->click();
    get<TOptionBox>(w.get(), "CKC")->click();
    QVERIFY(a->isChecked() && get<TOptionBox>(w.get(), "CKC")->isChecked());
    a->click();
    QVERIFY(!a->isChecked());
    // Question 302 has seven options, but only up to F is shown. sevenOptionsAnswerSix checks that
    // no seventh box appears.
    QVERIFY(get<TOptionBox>(w.get(), "CKF")->isVisibleTo(w.get()));
    QCOMPARE(get<TOptionBox>(w.get(), "CKF")->text(), QStringLiteral("F.f"));
    QCOMPARE(get<TOptionBox>(w.get(), "CKF")->y(), 310);
    QCOMPARE(get<QLabel>(w.get(), "LBTitle")->text(), QStringLiteral("2，(302)多选题(1.5分)"));

    // Judgement: bare captions, two boxes.
    w->BtnNextClick();
    // Type 3 shows the option texts without the "A." prefix and only two boxes. It also goes back
    // to radio mode.
    QCOMPARE(a->text(), QStringLiteral("对"));
    QCOMPARE(b->text(), QStringLiteral("错"));
    QVERIFY(a->RadioMode());
    QVERIFY(!get<TOptionBox>(w.get(), "CKC")->isVisibleTo(w.get()));

    // "#&#" shows as "|".
    w->BtnNextClick();
    // The option text "x#&#y" shows as "x|y", so "|" can appear inside an option even though "|"
    // separates the options.
    QCOMPARE(a->text(), QStringLiteral("A.x|y"));
    QCOMPARE(get<QTabWidget>(w.get(), "PGMain")->currentIndex(), 0);
    QVERIFY(!get<QPushButton>(w.get(), "BtnUserDir")->isVisibleTo(w.get()));
}

void TestExam::picturesPlaced()
{
    // Three cases in one question: t.png decodes, bad.jpg is served but is not an image, and x.gif
    // is never put on the server. Question 303 gets a picture under its second option only.
    m_server->Put(QStringLiteral("t.png"), TestPicture("PNG", 50, 100));
    m_server->Put(QStringLiteral("a.PNG"), TestPicture("PNG", 40, 60));
    m_server->Put(QStringLiteral("bad.jpg"), "not a jpeg");
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='t.png', F_OPTION_IMG='a.PNG|bad.jpg|x.gif' WHERE F_QUESTION_ID=301"));
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_OPTION_IMG='|a.PNG' WHERE F_QUESTION_ID=303"));
    auto w = open(5);
    QVERIFY(picturesSettled(w.get()));
    QCOMPARE(get<TImage>(w.get(), "ImgTitle")->y(), 45);
    QCOMPARE(get<TImage>(w.get(), "ImgTitle")->height(), 100);
    QCOMPARE(get<QFrame>(w.get(), "LevelTitle")->y(), 147);
    QCOMPARE(get<TOptionBox>(w.get(), "CKA")->y(), 155);
    QCOMPARE(get<TImage>(w.get(), "ImgA")->y(), 200);
    QCOMPARE(get<QFrame>(w.get(), "LevelA")->y(), 262);
    QCOMPARE(get<TOptionBox>(w.get(), "CKB")->y(), 270);
    // An undecodable picture says so in its place and moves what follows by its line.
    auto* imgB = get<TImage>(w.get(), "ImgB");
    QVERIFY(imgB->Failed());
    QCOMPARE(imgB->text(), QStringLiteral("图片加载失败，点击重试"));
    const int line = imgB->height();
    QVERIFY(line > 0);
    // The failed picture's slot takes the height of its message, and everything after it is pushed
    // down by that height.
    QCOMPARE(get<QFrame>(w.get(), "LevelB")->y(), 312 + line);
    QCOMPARE(get<TOptionBox>(w.get(), "CKC")->y(), 320 + line);
    // A name of another kind is never fetched: a zero-height slot with its line.
    QCOMPARE(get<TImage>(w.get(), "ImgC")->height(), 0);
    QVERIFY(get<TImage>(w.get(), "ImgC")->text().isEmpty());
    QCOMPARE(get<QFrame>(w.get(), "LevelC")->y(), 367 + line);
    QCOMPARE(get<TOptionBox>(w.get(), "CKD")->y(), 375 + line);
    QCOMPARE(m_server->Requests(QStringLiteral("x.gif")), 0);
    QCOMPARE(m_server->Requests(QStringLiteral("t.png")), 1);
    // Judgement with a picture under B only.
    sheet(w.get())->setCurrentRow(2);
    QVERIFY(picturesSettled(w.get()));
    QVERIFY(!get<TImage>(w.get(), "ImgA")->isVisibleTo(w.get()));
    QVERIFY(!get<TImage>(w.get(), "ImgTitle")->isVisibleTo(w.get()));
    QCOMPARE(get<TImage>(w.get(), "ImgB")->y(), 135);
    QCOMPARE(get<TImage>(w.get(), "ImgB")->height(), 60);
    // A picture seen before comes from memory: back on question 1 the title's
    // picture is there at once, with no new request; the failed one is tried again.
    sheet(w.get())->setCurrentRow(0);
    QCOMPARE(get<TImage>(w.get(), "ImgTitle")->height(), 100);
    // The failed picture shows the loading text again on return. The recorded request counts, one
    // for t.png and two for bad.jpg, show that only the failed picture is fetched again.
    QCOMPARE(get<TImage>(w.get(), "ImgB")->text(), QStringLiteral("图片加载中…"));
    QVERIFY(picturesSettled(w.get()));
    QCOMPARE(m_server->Requests(QStringLiteral("t.png")), 1);
    QCOMPARE(m_server->Requests(QStringLiteral("bad.jpg")), 2);
}

void TestExam::picturesDoNotHoldTheQuestion_data()
{
    // The columns are: the server's behaviour for the picture, whether it should end up shown,
    // whether the fetch takes long enough to check that the event loop kept running, the server's
    // delay in milliseconds, and an optional body served instead of a picture.
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("arrives");
    QTest::addColumn<bool>("slow");
    QTest::addColumn<int>("delay");
    QTest::addColumn<QByteArray>("body"); // empty: a picture
    QTest::newRow("slow server") << int(TFileServer::Mode::Slow) << true << true << 700 << QByteArray();
    QTest::newRow("never answering") << int(TFileServer::Mode::Slow) << false << true << 20000 << QByteArray();
    QTest::newRow("not found") << int(TFileServer::Mode::NotFound) << false << false << 0 << QByteArray();
    QTest::newRow("server error") << int(TFileServer::Mode::ServerError) << false << false << 0 << QByteArray();
    QTest::newRow("cut short") << int(TFileServer::Mode::CutShort) << false << false << 0 << QByteArray();
    QTest::newRow("trickle past the deadline") << int(TFileServer::Mode::Trickle) << false << true << 300 << QByteArray();
    QTest::newRow("endless body") << int(TFileServer::Mode::Endless) << false << false << 0 << QByteArray();
    QTest::newRow("HTML page with 200") << int(TFileServer::Mode::Normal) << false << false << 0
                                        << QByteArray("<html><body>502 Bad Gateway</body></html>");
}

void TestExam::picturesDoNotHoldTheQuestion()
{
    QFETCH(int, mode);
    QFETCH(bool, arrives);
    QFETCH(bool, slow);
    QFETCH(int, delay);
    QFETCH(QByteArray, body);
    // Names of their own: a picture seen by an earlier case would come from memory.
    static int cases = 0;
    const QString name = QStringLiteral("wait%1.png").arg(++cases);
    m_server->Put(name, body.isEmpty() ? TestPicture("PNG", 50, 80) : body);
    m_server->SetMode(name, TFileServer::Mode(mode));
    m_server->SetSlowDelay(delay);
    // The scope guard resets the limits however the test ends. That includes an early return from
    // a failed QVERIFY, so later tests never run with these limits.
    Http::SetLimits({1024 * 1024, 1500}, {});
    const auto limits = qScopeGuard([] { Http::SetLimits({}, {}); });
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='%1' WHERE F_QUESTION_ID=301").arg(name));
    auto w = open(5);
    // The question is there at once, the picture's place says it is coming.
    QVERIFY(get<QLabel>(w.get(), "LBTitle")->text().startsWith(QStringLiteral("1，(301)")));
    auto* title = get<TImage>(w.get(), "ImgTitle");
    QCOMPARE(title->text(), QStringLiteral("图片加载中…"));
    // The options are laid out below the placeholder at once, without waiting for the picture's
    // real height.
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->y() > title->y() + title->height());
    // The window's loop runs meanwhile: a timer keeps firing, a tick is taken.
    int ticks = 0;
    QTimer timer;
    connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(50);
    // A click can be taken while the picture is still pending, which shows the window does not
    // block on the fetch.
    w->ImgClick(0);
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked());
    QVERIFY(picturesSettled(w.get()));
    if (slow)
        QVERIFY2(ticks >= 5, qPrintable(QString::number(ticks)));
    QCOMPARE(title->Failed(), !arrives);
    // A failed fetch leaves no pixmap behind, so a half-received body is never drawn.
    QCOMPARE(title->pixmap().isNull(), !arrives);
    if (arrives) {
        QCOMPARE(title->height(), 80);
        return;
    }
    QCOMPARE(title->text(), QStringLiteral("图片加载失败，点击重试"));
    // A click on the failed picture fetches it again (and ticks nothing).
    m_server->SetMode(name, TFileServer::Mode::Normal);
    m_server->Put(name, TestPicture("PNG", 50, 80));
    const int requests = m_server->Requests(name);
    // A click on the failed title picture retries the fetch. It does not tick an option, and it
    // switches the text back to loading at once.
    QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(3, 3));
    QCOMPARE(title->text(), QStringLiteral("图片加载中…"));
    QVERIFY(picturesSettled(w.get()));
    QCOMPARE(m_server->Requests(name), requests + 1);
    QCOMPARE(title->height(), 80);
    QVERIFY(!title->Failed());
}

void TestExam::pictureClicksActLikeBoxes()
{
    m_server->Put(QStringLiteral("p.png"), TestPicture("PNG", 30, 20));
    // All three option pictures use the same file, on both the single-choice and multiple-choice
    // question.
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_OPTION_IMG='p.png|p.png|p.png' WHERE F_QUESTION_ID IN (301,302)"));
    auto w = open(5);
    QVERIFY(picturesSettled(w.get()));
    auto* imgA = get<TImage>(w.get(), "ImgA");
    // ImgClick(i) acts like a click on box i, and emitting the picture's clicked signal does the
    // same. In radio mode a second click keeps A ticked, and picture 1 moves the tick to B.
    w->ImgClick(0);
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked());
    emit imgA->clicked();
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked()); // radio: stays ticked
    w->ImgClick(1);
    QVERIFY(!get<TOptionBox>(w.get(), "CKA")->isChecked());
    w->BtnNextClick();
    // On 302 the clicks toggle: A on, C on, A off, which leaves only C ticked.
    w->ImgClick(0);
    w->ImgClick(2);
    w->ImgClick(0);
    QVERIFY(!get<TOptionBox>(w.get(), "CKA")->isChecked());
    QVERIFY(get<TOptionBox>(w.get(), "CKC")->isChecked());
}

void TestExam::pictureZoomArithmetic_data()
{
    QTest::addColumn<QString>("op");
    QTest::addColumn<double>("zoom");
    QTest::addColumn<int>("arg");
    QTest::addColumn<QSize>("picture");
    QTest::addColumn<QSize>("area");
    QTest::addColumn<double>("expected");
    // The wheel rows expect one 120-unit notch to multiply by 1.25 and a negative one to divide by
    // it: 240 gives 1.25² = 1.5625. The result is clamped to 0.1–8, so 7.9 × 1.25 = 9.875 becomes
    // 8 and 0.11 × 0.8 = 0.088 becomes 0.1.
    QTest::newRow("wheel up one notch") << "wheel" << 1.0 << 120 << QSize() << QSize() << 1.25;
    QTest::newRow("wheel down one notch") << "wheel" << 1.0 << -120 << QSize() << QSize() << 0.8;
    QTest::newRow("wheel up two notches") << "wheel" << 1.0 << 240 << QSize() << QSize() << 1.5625;
    QTest::newRow("wheel stops at the largest") << "wheel" << 7.9 << 120 << QSize() << QSize() << 8.0;
    QTest::newRow("wheel stops at the smallest") << "wheel" << 0.11 << -120 << QSize() << QSize() << 0.1;
    // The fit rows expect the smaller of width ratio and height ratio, never above 1. For example
    // min(1000/2000, 1000/500) = 0.5 and min(1000/400, 1000/4000) = 0.25. A 100-pixel picture
    // would give 10, capped at 1, and an empty size also gives 1.
    QTest::newRow("fit: wide picture") << "fit" << 0.0 << 0 << QSize(2000, 500) << QSize(1000, 1000) << 0.5;
    QTest::newRow("fit: tall picture") << "fit" << 0.0 << 0 << QSize(400, 4000) << QSize(1000, 1000) << 0.25;
    QTest::newRow("fit: small picture stays full size") << "fit" << 0.0 << 0 << QSize(100, 100) << QSize(1000, 1000) << 1.0;
    QTest::newRow("fit: no picture") << "fit" << 0.0 << 0 << QSize() << QSize(1000, 1000) << 1.0;
}

void TestExam::pictureZoomArithmetic()
{
    QFETCH(QString, op);
    QFETCH(double, zoom);
    QFETCH(int, arg);
    QFETCH(QSize, picture);
    QFETCH(QSize, area);
    QFETCH(double, expected);
    const double got = op == QLatin1String("wheel") ? PictureZoom::AfterWheel(zoom, arg) : PictureZoom::Fit(picture, area);
    // The result is compared within 1e-9, because 1.25 × 1.25 and similar products need not be
    // exact in floating point.
    QVERIFY2(qAbs(got - expected) < 1e-9, qPrintable(QString::number(got)));
}

void TestExam::picturesOpenLarge()
{
    m_server->Put(QStringLiteral("t.png"), TestPicture("PNG", 1600, 1200, Qt::red));
    m_server->Put(QStringLiteral("a.png"), TestPicture("PNG", 40, 60, Qt::blue));
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='t.png', F_OPTION_IMG='a.png' WHERE F_QUESTION_ID=301"));
    QVector<QSize> shown;
    // The hook receives each modal dialog in place of running it, and returning 0 ends it at once.
    // Only picture views titled "查看大图" opening at zoom 1.0 are recorded, by the size of their
    // picture label.
    TestHooks::ModalWindow.Set([&](QDialog* d) {
        auto* view = qobject_cast<TFrmPictureView*>(d);
        if (view && view->windowTitle() == QStringLiteral("查看大图") && view->Zoom() == 1.0)
            shown << get<QLabel>(view, "ImgPicture")->size();
        return 0;
    });
    auto w = open(5);
    QVERIFY(picturesSettled(w.get()));
    // The title picture opens on a click.
    emit get<TImage>(w.get(), "ImgTitle")->clicked();
    // The 1600×1200 title picture opens at its own size, not at the size it is drawn in the
    // question.
    QCOMPARE(shown, QVector<QSize>{QSize(1600, 1200)});
    // An option picture opens from its menu; a click still ticks the option.
    auto* imgA = get<TImage>(w.get(), "ImgA");
    emit imgA->clicked();
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked());
    QCOMPARE(shown.size(), 1);
    // An option picture's context menu holds a single action, and triggering it opens the view
    // that a click on the picture does not open.
    auto menu = imgA->MakeContextMenu();
    QVERIFY(menu);
    QCOMPARE(menu->actions().size(), 1);
    QCOMPARE(menu->actions().first()->text(), QStringLiteral("查看大图"));
    menu->actions().first()->trigger();
    QCOMPARE(shown, (QVector<QSize>{QSize(1600, 1200), QSize(40, 60)}));
    // Without a picture there is nothing to open.
    QVERIFY(!get<TImage>(w.get(), "ImgB")->MakeContextMenu());
    TestHooks::ModalWindow.Set({});
}

void TestExam::pictureViewZoomsAndFits()
{
    QPixmap picture(1600, 1200);
    picture.fill(Qt::darkGreen);
    TFrmPictureView view(picture);
    view.resize(640, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    // The view's picture label lives inside this scroll area. At zoom 1 the label is the full
    // picture size, so the area must scroll.
    auto* scroll = get<QScrollArea>(&view, "ScrPicture");
    auto* image = get<QLabel>(&view, "ImgPicture");
    QCOMPARE(image->size(), QSize(1600, 1200));
    QVERIFY(scroll->horizontalScrollBar()->maximum() > 0); // full size scrolls
    // A wheel without Ctrl scrolls; with Ctrl it zooms.
    QWheelEvent plain(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // The wheel event is sent to the viewport, where the scroll area handles it. Without Ctrl the
    // zoom stays at 1.0.
    QApplication::sendEvent(scroll->viewport(), &plain);
    QCOMPARE(view.Zoom(), 1.0);
    QWheelEvent ctrl(QPointF(10, 10), scroll->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120),
                     Qt::NoButton, Qt::ControlModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &ctrl);
    // One notch down with Ctrl gives 1 / 1.25 = 0.8, and the label resizes to 1600 × 0.8 by 1200 ×
    // 0.8 = 1280×960.
    QCOMPARE(view.Zoom(), 0.8);
    QCOMPARE(image->size(), QSize(1280, 960));
    get<QPushButton>(&view, "BtnFit")->click();
    const QSize area = scroll->viewport()->size();
    // After fitting, the picture lies inside the viewport and touches it on at least one side,
    // allowing 1 pixel for rounding. The zoom label shows the rounded percentage.
    QVERIFY(image->width() <= area.width() && image->height() <= area.height());
    QVERIFY(image->width() == area.width() || image->height() == area.height() || qAbs(image->width() - area.width()) <= 1
            || qAbs(image->height() - area.height()) <= 1);
    QCOMPARE(get<QLabel>(&view, "LBZoom")->text(), QStringLiteral("%1%").arg(qRound(view.Zoom() * 100)));
    get<QPushButton>(&view, "BtnActual")->click();
    QCOMPARE(image->size(), QSize(1600, 1200));
}

void TestExam::wheelAndResize()
{
    // A 2000-pixel-tall title picture makes the question taller than the window, so the vertical
    // bar has room to move in both directions.
    m_server->Put(QStringLiteral("tall.png"), TestPicture("PNG", 30, 2000));
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='tall.png' WHERE F_QUESTION_ID=301"));
    auto w = open(5);
    QVERIFY(picturesSettled(w.get()));
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    auto* scroll = get<QScrollArea>(w.get(), "PanScall");
    QScrollBar* bar = scroll->verticalScrollBar();
    QCOMPARE(bar->objectName(), QStringLiteral("DevScorbar"));
    bar->setValue(40);
    QWheelEvent down(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -360),
                     Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &down);
    // Three notches down and then a 15-unit nudge up each move the bar by 8, so the expected step
    // does not grow with the wheel delta.
    QCOMPARE(bar->value(), 48);
    QWheelEvent up(QPointF(50, 50), scroll->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, 15),
                   Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(scroll->viewport(), &up);
    QCOMPARE(bar->value(), 40);

    // The window opens on the whole work area; a narrower one narrows the title and lines only.
    const int before = get<QLabel>(w.get(), "LBTitle")->width();
    // After a 150-pixel narrower window the title and divider lines follow the viewport width,
    // while the option boxes keep their 838-pixel width. QTRY waits for the resize to be laid out.
    w->resize(w->width() - 150, w->height());
    QTRY_VERIFY(get<QLabel>(w.get(), "LBTitle")->width() < before);
    const int width = scroll->viewport()->width();
    QCOMPARE(get<QLabel>(w.get(), "LBTitle")->width(), width);
    QCOMPARE(get<QFrame>(w.get(), "LevelTitle")->width(), width);
    QCOMPARE(get<QFrame>(w.get(), "LevelC")->width(), width);
    QCOMPARE(get<TOptionBox>(w.get(), "CKA")->width(), 838);
    w->hide();
}

void TestExam::marks()
{
    auto w = open(5);
    // Marking shows a box and turns the current icon from 2 to 5. Marking again undoes both.
    // Neither step issues an answer update, because the mark is stored with the answer when the
    // question is left.
    w->BtnMarkClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("标记成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnMark")->text(), QStringLiteral("已标记"));
    QCOMPARE(icons(w.get()).first(), 5);
    w->BtnMarkClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("取消标记成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(icons(w.get()).first(), 2);
    QCOMPARE(get<QPushButton>(w.get(), "BtnMark")->text(), QStringLiteral("标记"));
    w->BtnMarkClick();
    m_bank->Statements.clear();
    w->BtnNextClick();
    // Leaving a marked question that has no answer stores mark status 1 with answer status 0. Its
    // row then shows the marked icon (3) while row 1 becomes current.
    QCOMPARE(updates().value(0), QStringLiteral("UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=0,F_MARK_STATUS=1,F_USER_ANSWER='' WHERE F_ANSWER_ID=1"));
    QCOMPARE(icons(w.get()), (QVector<int>{3, 2, 0, 0}));
    // No selected item: the mark button does nothing.
    sheet(w.get())->clearSelection();
    m_boxes->Take();
    w->BtnMarkClick();
    QVERIFY(m_boxes->Boxes.isEmpty());
}

void TestExam::favourites()
{
    auto w = open(5);
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("收藏"));
    w->BtnCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("收藏成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("已收藏"));
    // A favourite row holds subject, question and user: 11, 301, 7 here.
    QCOMPARE(m_bank->Rows(QStringLiteral("SELECT F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID FROM T_USER_COLLECT")),
             (QVector<QStringList>{{"11", "301", "7"}}));
    // Closing the first window before opening the next one keeps the two windows from overlapping
    // in this test.
    w->reject();

    // Another paper of the subject shows the favourite; a second row from elsewhere goes with one click.
    auto other = open(7);
    // Paper 7's second question is also 301, so the favourite is found by question and subject,
    // not by paper.
    sheet(other.get())->setCurrentRow(1);
    QCOMPARE(other->CurQuestionID(), 301);
    QCOMPARE(get<QPushButton>(other.get(), "BtnCollect")->text(), QStringLiteral("已收藏"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT (F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (11,301,7)"));
    other->BtnCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("取消收藏成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(get<QPushButton>(other.get(), "BtnCollect")->text(), QStringLiteral("收藏"));
    // One removal clears both duplicate rows, which brings the table's count back to 0.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT")), QStringLiteral("0"));
    QVERIFY(!other->Collected());
}

void TestExam::favouriteFailures()
{
    auto w = open(5);
    // Any statement touching the favourites table now fails. The add reports a warning and the
    // button keeps its old text.
    m_bank->FailWhenContains = QStringLiteral("T_USER_COLLECT");
    w->BtnCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("收藏失败！"), TBsDlg::Icon::Warning}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("收藏"));
    // A question that is collected, shown again: taking it out fails too.
    m_bank->FailWhenContains.clear();
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT (F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (11,%1,7)").arg(w->CurQuestionID()));
    // Moving away and back reloads the question, which re-reads the favourite row inserted
    // directly above.
    w->BtnNextClick();
    w->BtnPreClick();
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("已收藏"));
    m_bank->FailWhenContains = QStringLiteral("T_USER_COLLECT");
    w->BtnCollectClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("取消收藏失败！"), TBsDlg::Icon::Warning}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("已收藏"));
    // The collect test failing shows "收藏".
    m_bank->FailWhenContains = QStringLiteral("SELECT F_COLLECT_ID");
    m_bank->Exec(QStringLiteral("INSERT INTO T_USER_COLLECT (F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES (11,302,7)"));
    w->BtnNextClick();
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("收藏"));
}

void TestExam::closingStoresQuestionOnScreen()
{
    auto w = open(5);
    w->BtnNextClick();
    get<TOptionBox>(w.get(), "CKC")->click();
    w->BtnMarkClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("标记成功！"), TBsDlg::Icon::Information}}));
    m_bank->Statements.clear();
    // Closing stores the question still on screen, including the tick and the pending mark. C
    // alone is wrong for 302, so the score is 0. Closing also stops the timer.
    w->reject();
    QCOMPARE(updates(), (QStringList{"UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=1,F_MARK_STATUS=1,F_USER_ANSWER='C' WHERE F_ANSWER_ID=2"}));
    QVERIFY(!w->tmr1->isActive());
    // Closing again stores nothing twice.
    m_bank->Statements.clear();
    w->reject();
    QVERIFY(m_bank->Statements.isEmpty());
}

void TestExam::failedUpdateWarnsAndKeepsIcon()
{
    auto w = open(5);
    get<TOptionBox>(w.get(), "CKA")->click();
    // The answer update fails. The window still moves to 302, shows a warning, and leaves row 0's
    // status at 0 with the untouched icon.
    m_bank->FailWhenContains = QStringLiteral("UPDATE T_EXAM_ANSWER");
    w->BtnNextClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("答案保存失败，请检查网络连接！"), TBsDlg::Icon::Warning}}));
    QCOMPARE(w->AnswerStatusList().first(), QStringLiteral("0"));
    QCOMPARE(icons(w.get()).first(), 0);
    QCOMPARE(w->CurQuestionID(), 302);
    m_bank->FailWhenContains.clear();
    // Once the statement succeeds again, answering and leaving question 1 sets its icon to
    // answered (1).
    w->BtnPreClick();
    get<TOptionBox>(w.get(), "CKA")->click();
    w->BtnNextClick();
    QCOMPARE(icons(w.get()).first(), 1);
}

void TestExam::clockRunsFromStart()
{
    auto w = open(5);
    // Each tick reads the frozen clock, so one second later a 90-minute paper shows 5400 − 1 =
    // 5399 s as 01:29:59.
    Clock::Advance(1000);
    w->tmr1Timer();
    QCOMPARE(get<QLabel>(w.get(), "LTime")->text(), QStringLiteral("01:29:59"));
    Clock::Advance((90 * 60 - 1) * 1000);
    w->tmr1Timer();
    // After exactly 90 minutes the display reaches 00:00:00. Sixty seconds later it shows
    // 00:01:00, so past the end the clock counts the overrun upward instead of going negative.
    QCOMPARE(get<QLabel>(w.get(), "LTime")->text(), QStringLiteral("00:00:00"));
    Clock::Advance(60 * 1000);
    w->tmr1Timer();
    QCOMPARE(get<QLabel>(w.get(), "LTime")->text(), QStringLiteral("00:01:00"));
    auto day = open(6);
    Clock::Advance(1000);
    day->tmr1Timer();
    // Paper 6 allows 1500 minutes, so one second in leaves 89999 s = 24:59:59. The expected
    // "00:59:59" drops the whole day.
    QCOMPARE(get<QLabel>(day.get(), "LTime")->text(), QStringLiteral("00:59:59"));
}

void TestExam::holdingNextOnSlowServer()
{
    // Every question has a picture from a slow server; the held button repeats
    // every 100 ms, much faster than a question loads.
    m_server->Put(QStringLiteral("slow.png"), TestPicture("PNG", 20, 20));
    // The slow mode delays each response by 350 ms, against the 100 ms repeat of the held button.
    m_server->SetMode(QStringLiteral("slow.png"), TFileServer::Mode::Slow);
    m_server->SetSlowDelay(350);
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_QUESTION_TIMG='slow.png'"));
    auto w = open(5);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    m_bank->Statements.clear();
    auto* next = get<QPushButton>(w.get(), "BtnNext");
    QTest::mousePress(next, Qt::LeftButton);
    // Holding the button must still end on row 3, the last one, within 10 s, even though every
    // load waits on a picture.
    QTRY_COMPARE_WITH_TIMEOUT(sheet(w.get())->currentRow(), 3, 10000);
    QTest::mouseRelease(next, Qt::LeftButton);
    QStringList rows;
    // Each recorded update or answer load is reduced to a U or L plus the text after its last "=",
    // which is the answer id.
    for (const QString& s : std::as_const(m_bank->Statements)) {
        if (s.startsWith(QLatin1String("UPDATE")))
            rows << QStringLiteral("U") + s.section(QLatin1Char('='), -1);
        else if (s.startsWith(QLatin1String("SELECT * FROM V_EXAM_ANSWER")))
            rows << QStringLiteral("L") + s.section(QLatin1Char('='), -1);
    }
    // One question judged, stored and loaded per step, in order, none twice.
    QCOMPARE(rows, (QStringList{"U1", "L2", "U2", "L3", "U3", "L4"}));
    // One picture request per question reached, four in all.
    QCOMPARE(m_server->Requests(QStringLiteral("slow.png")), 4);
    w->hide();
}

void TestExam::sheetIconsCrispAndDistinct()
{
    QSet<QByteArray> seen;
    // Icon codes 0 to 5 each provide a 24-pixel size, a 48-pixel pixmap at device pixel ratio 2,
    // and raw pixels different from every other code's.
    for (int i = 0; i < 6; ++i) {
        const QIcon icon = SheetIcons::Icon(i);
        QVERIFY(icon.availableSizes().contains(QSize(24, 24)));
        // Drawn for high-density screens too, not scaled up from 24 pixels.
        QCOMPARE(icon.pixmap(QSize(24, 24), 2.0).size(), QSize(48, 48));
        const QImage img = icon.pixmap(QSize(24, 24), 1.0).toImage();
        seen.insert(QByteArray(reinterpret_cast<const char*>(img.constBits()), img.sizeInBytes()));
    }
    QCOMPARE(seen.size(), 6);
}

void TestExam::examKeyMapping_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("action");
    QTest::addColumn<int>("option");
    // The letters A–F and the digits 1–6 both tick options 0–5. G, 7 and 0 do nothing, and Up is
    // left to the sheet.
    QTest::newRow("A") << int(Qt::Key_A) << int(ExamKeyAction::Tick) << 0;
    QTest::newRow("F") << int(Qt::Key_F) << int(ExamKeyAction::Tick) << 5;
    QTest::newRow("G: no seventh option") << int(Qt::Key_G) << int(ExamKeyAction::None) << -1;
    QTest::newRow("1") << int(Qt::Key_1) << int(ExamKeyAction::Tick) << 0;
    QTest::newRow("6") << int(Qt::Key_6) << int(ExamKeyAction::Tick) << 5;
    QTest::newRow("7") << int(Qt::Key_7) << int(ExamKeyAction::None) << -1;
    QTest::newRow("0") << int(Qt::Key_0) << int(ExamKeyAction::None) << -1;
    QTest::newRow("left") << int(Qt::Key_Left) << int(ExamKeyAction::Previous) << -1;
    QTest::newRow("page up") << int(Qt::Key_PageUp) << int(ExamKeyAction::Previous) << -1;
    QTest::newRow("right") << int(Qt::Key_Right) << int(ExamKeyAction::Next) << -1;
    QTest::newRow("page down") << int(Qt::Key_PageDown) << int(ExamKeyAction::Next) << -1;
    QTest::newRow("home") << int(Qt::Key_Home) << int(ExamKeyAction::First) << -1;
    QTest::newRow("end") << int(Qt::Key_End) << int(ExamKeyAction::Last) << -1;
    QTest::newRow("M") << int(Qt::Key_M) << int(ExamKeyAction::Mark) << -1;
    QTest::newRow("S") << int(Qt::Key_S) << int(ExamKeyAction::Collect) << -1;
    QTest::newRow("up: the sheet's own") << int(Qt::Key_Up) << int(ExamKeyAction::None) << -1;
}

void TestExam::examKeyMapping()
{
    QFETCH(int, key);
    QFETCH(int, action);
    QFETCH(int, option);
    // ExamKeyFor maps a key code to an action and option index, with −1 when no option is
    // involved. The mapping is checked here without a window.
    QCOMPARE(ExamKeyFor(key), (TExamKey{ExamKeyAction(action), option}));
}

void TestExam::keysAnswerAsClicks()
{
    // The walk of movesStoreExactUpdates, by keyboard: the same statements.
    auto w = open(5);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // The focus is put on the sheet on purpose. The keys below are sent to the window, yet they
    // still answer.
    sheet(w.get())->setFocus(); // keys work wherever the focus is in the window
    m_bank->Statements.clear();
    QTest::keyClick(w.get(), Qt::Key_B);
    QTest::keyClick(w.get(), Qt::Key_Right);
    QTest::keyClick(w.get(), Qt::Key_A);
    // On the multiple-choice question "3" ticks C. Together with A it gives "A|C", the same as the
    // click walk.
    QTest::keyClick(w.get(), Qt::Key_3);
    QTest::keyClick(w.get(), Qt::Key_PageDown);
    // Key_E finds no fifth box on the judgement question, so only "2" ticks B, which is wrong
    // there.
    QTest::keyClick(w.get(), Qt::Key_E); // a true/false question has no option E
    QTest::keyClick(w.get(), Qt::Key_2);
    QTest::keyClick(w.get(), Qt::Key_Left);
    QCOMPARE(updates(), (QStringList{
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=2,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='B' WHERE F_ANSWER_ID=1",
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=1.5,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='A|C' WHERE F_ANSWER_ID=2",
        "UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='B' WHERE F_ANSWER_ID=3",
    }));
    // The count excluding wrong-answer-book statements matches the click walk's 9, showing the
    // keys go through the same handlers.
    QCOMPARE(m_bank->Statements.size() - m_bank->Statements.filter(QStringLiteral("T_QUESTION_REVIEW")).size(), 9);
    QCOMPARE(w->CurItemIndex(), 1);
    // A multiple-choice key toggles, as a click does.
    QVERIFY(get<TOptionBox>(w.get(), "CKA")->isChecked());
    QTest::keyClick(w.get(), Qt::Key_A);
    QVERIFY(!get<TOptionBox>(w.get(), "CKA")->isChecked());
    // Keys with a modifier are not answers.
    QTest::keyClick(w.get(), Qt::Key_A, Qt::ControlModifier);
    QVERIFY(!get<TOptionBox>(w.get(), "CKA")->isChecked());
    w->hide();
}

void TestExam::keysFirstLastMarkCollect()
{
    auto w = open(5);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Home on the first question and Right on the last leave the index unchanged. End and Home
    // jump straight to the last and first.
    QTest::keyClick(w.get(), Qt::Key_Home); // already first: nothing happens
    QCOMPARE(w->CurItemIndex(), 0);
    QTest::keyClick(w.get(), Qt::Key_End);
    QCOMPARE(w->CurItemIndex(), 3);
    QVERIFY(!get<QPushButton>(w.get(), "BtnNext")->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_Right); // already last
    QCOMPARE(w->CurItemIndex(), 3);
    QTest::keyClick(w.get(), Qt::Key_Home);
    QCOMPARE(w->CurItemIndex(), 0);
    QVERIFY(!get<QPushButton>(w.get(), "BtnPre")->isEnabled());
    QTest::keyClick(w.get(), Qt::Key_M);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("标记成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnMark")->text(), QStringLiteral("已标记"));
    QTest::keyClick(w.get(), Qt::Key_S);
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("收藏成功！"), TBsDlg::Icon::Information}}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnCollect")->text(), QStringLiteral("已收藏"));
    // The keys are in the tooltips.
    QVERIFY(get<QPushButton>(w.get(), "BtnNext")->toolTip().contains(QLatin1String("PageDown")));
    QVERIFY(get<QPushButton>(w.get(), "BtnPre")->toolTip().contains(QLatin1String("PageUp")));
    QVERIFY(get<QPushButton>(w.get(), "BtnMark")->toolTip().contains(QLatin1String("M")));
    QVERIFY(get<QPushButton>(w.get(), "BtnCollect")->toolTip().contains(QLatin1String("S")));
    QVERIFY(get<TOptionBox>(w.get(), "CKC")->toolTip().contains(QLatin1String("3")));
    w->hide();
}

void TestExam::activationMaximises()
{
    // Where the frame lands is the window manager's part: tst_desktop looks at it under one.
    auto w = open(5);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    w->showNormal();
    w->setGeometry(40, 40, 500, 400);
    QVERIFY(!w->isMaximized());
    QEvent activation(QEvent::ActivationChange);
    w->activateWindow();
    QTRY_VERIFY(w->isActiveWindow());
    QApplication::sendEvent(w.get(), &activation);
    QTRY_VERIFY(w->isMaximized());
    w->hide();
}

void TestExam::escapeKeepsTheExamOpen()
{
    auto w = open(5);
    w->show();
    QVERIFY(QTest::qWaitForWindowActive(w.get()));
    // Escape is sent once to the focused widget and once to the window, because either could
    // handle it. The window must stay open and show no box.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : w.get(), Qt::Key_Escape);
    QTest::keyClick(w.get(), Qt::Key_Escape);
    QVERIFY(w->isVisible());
    QVERIFY(m_boxes->Boxes.isEmpty());
    w->hide();
}

void TestExam::bankTextShownAsIs_data()
{
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("shown");
    // Each row names a window, a control and the text it must show. The bank strings contain tags
    // and ampersands, and each must appear exactly as stored.
    QTest::newRow("question title with tags") << "exam" << "LBTitle" << "1，(305)HTML中表示换行的标签是<br>还是<p>？(2分)";
    QTest::newRow("option with tags") << "exam" << "CKA" << "A.<b>粗体</b>";
    QTest::newRow("option with an ampersand") << "exam" << "CKB" << "B.R&D";
    QTest::newRow("correct answer in the explanation") << "explanation" << "LBAnswer" << "正确答案：<u>A</u>";
    // For the report rows the control is the index of the radio button in the category group.
    QTest::newRow("error category with an ampersand") << "report" << "0" << "格式&排版";
    QTest::newRow("error category with tags") << "report" << "1" << "<i>错别字</i>";
}

void TestExam::bankTextShownAsIs()
{
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QString, shown);
    // Paper 8 holds only question 305, whose title and options carry markup and an ampersand. Its
    // answer is stored as "<u>A</u>". The two error categories go into the dictionary.
    m_bank->Exec(QStringLiteral("INSERT INTO T_PAPER VALUES (8,11,1,3,'标签',2,1,10)"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES "
                                "(305,1,'HTML中表示换行的标签是<br>还是<p>？',2,'<b>粗体</b>|R&D','<u>A</u>')"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (8,305,1)"));
    m_bank->Exec(QStringLiteral("INSERT INTO T_DICT_CORRECT VALUES (1,'格式&排版'),(2,'<i>错别字</i>')"));
    if (window == QLatin1String("exam")) {
        auto w = open(8);
        QCOMPARE(shownText(w->findChild<QWidget*>(control)), shown);
    } else if (window == QLatin1String("explanation")) {
        TFrmExplan w;
        w.QuestionID = 305;
        // The explanation window needs QuestionID before LoadExplanation, which fills its labels
        // from the bank.
        w.LoadExplanation();
        QCOMPARE(shownText(w.findChild<QWidget*>(control)), shown);
    } else {
        TFrmCorrect w;
        const QList<QRadioButton*> kinds = get<QGroupBox>(&w, "ListCorrect")->findChildren<QRadioButton*>();
        QCOMPARE(kinds.size(), 2);
        QCOMPARE(shownText(kinds.at(control.toInt())), shown);
    }
}

void TestExam::reportStoresTheCategoryAsShown()
{
    m_bank->Exec(QStringLiteral("INSERT INTO T_DICT_CORRECT VALUES (1,'格式&排版')"));
    TFrmCorrect w;
    w.QuestionID = 301;
    // Clicking the first category, with its ampersand, and saving must store the category text
    // with the ampersand kept. A shown box is discarded unchecked.
    get<QGroupBox>(&w, "ListCorrect")->findChild<QRadioButton*>()->click();
    w.BtnSaveClick();
    m_boxes->Take();
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_CORRECT_TITLE FROM T_USER_CORRECT")), QStringLiteral("格式&排版"));
}

void TestExam::closingWithoutSelectionStoresTicks()
{
    auto w = open(5);
    get<TOptionBox>(w.get(), "CKB")->click();
    // With no row selected, closing must still store the ticked B for question 1, because the
    // window keeps its own index of the question on screen.
    sheet(w.get())->clearSelection(); // a click into the sheet's empty space
    m_bank->Statements.clear();
    w->reject();
    QCOMPARE(updates(), (QStringList{"UPDATE T_EXAM_ANSWER SET F_USER_SCORE=2,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='B' WHERE F_ANSWER_ID=1"}));
}

void TestExam::failedStoreDropsTheMark_data()
{
    QTest::addColumn<bool>("loadFailsToo");
    QTest::newRow("the move goes on") << false;
    QTest::newRow("the next question does not load either") << true;
}

void TestExam::failedStoreDropsTheMark()
{
    QFETCH(bool, loadFailsToo);
    auto w = open(5);
    w->BtnMarkClick();
    QCOMPARE(m_boxes->Take().size(), 1);
    get<TOptionBox>(w.get(), "CKA")->click();
    // The hook sees each statement and arms the failure for exactly that statement when it is an
    // answer update. When loadFailsToo is set it also arms it for anything naming answer id 2, so
    // in that case the next question's load fails as well.
    m_bank->OnStatement = [&](const QString& sql) {
        m_bank->FailWhenContains = sql.startsWith(QLatin1String("UPDATE T_EXAM_ANSWER")) || (loadFailsToo && sql.contains(QLatin1String("F_ANSWER_ID=2")))
                                       ? sql
                                       : QString();
    };
    w->BtnNextClick();
    m_bank->OnStatement = nullptr;
    m_bank->FailWhenContains.clear();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("答案保存失败，请检查网络连接！"), TBsDlg::Icon::Warning}}));
    // The database holds no mark, and neither does anything on screen.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT IFNULL(F_MARK_STATUS,0) FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("0"));
    QCOMPARE(w->MarkStatusList().first(), QStringLiteral("0"));
    // If the load also failed, row 0 stays current (2). Otherwise the window moved on and row 0
    // shows as untouched (0), so the test goes back before checking the button.
    QCOMPARE(icons(w.get()).first(), loadFailsToo ? 2 : 0);
    if (!loadFailsToo)
        w->BtnPreClick();
    QCOMPARE(w->CurItemIndex(), 0);
    QCOMPARE(get<QPushButton>(w.get(), "BtnMark")->text(), QStringLiteral("标记"));
    w->BtnMarkClick();
    QCOMPARE(m_boxes->Take(), (QVector<TBox>{{QStringLiteral("提示信息"), QStringLiteral("标记成功！"), TBsDlg::Icon::Information}}));
}

void TestExam::failedLoadKeepsSheetInStep_data()
{
    QTest::addColumn<bool>("bySheet");
    QTest::newRow("next button") << false;
    QTest::newRow("click into the sheet") << true;
}

void TestExam::failedLoadKeepsSheetInStep()
{
    QFETCH(bool, bySheet);
    auto w = open(5);
    get<TOptionBox>(w.get(), "CKB")->click();
    // Only the load of answer 2 fails. The store of answer 1 before it succeeds.
    m_bank->FailWhenContains = QStringLiteral("AND F_ANSWER_ID=2");
    if (bySheet)
        sheet(w.get())->setCurrentRow(1);
    else
        w->BtnNextClick();
    m_bank->FailWhenContains.clear();
    // Question 1 stays on screen, and the sheet and the index stay with it.
    QCOMPARE(w->CurQuestionID(), 301);
    QCOMPARE(w->CurItemIndex(), 0);
    QCOMPARE(sheet(w.get())->currentRow(), 0);
    QVERIFY(sheet(w.get())->item(0)->isSelected());
    // The failed load leaves the sheet, the index and the Previous button exactly as they were on
    // question 1. Only the icons show the state, and row 0 is still current.
    QCOMPARE(icons(w.get()), (QVector<int>{2, 0, 0, 0}));
    QCOMPARE(get<QPushButton>(w.get(), "BtnPre")->isEnabled(), false);
    // The next store writes question 1 and colours item 1 of the sheet.
    get<TOptionBox>(w.get(), "CKA")->click();
    m_bank->Statements.clear();
    w->BtnNextClick();
    // The new A replaces the earlier B in the single store for answer 1. Only then does the sheet
    // move to row 1.
    QCOMPARE(updates(), (QStringList{"UPDATE T_EXAM_ANSWER SET F_USER_SCORE=0,F_ANSWER_STATUS=1,F_MARK_STATUS=0,F_USER_ANSWER='A' WHERE F_ANSWER_ID=1"}));
    QCOMPARE(w->AnswerStatusList(), (QStringList{"1", "0", "0", "0"}));
    QCOMPARE(icons(w.get()), (QVector<int>{1, 2, 0, 0}));
}

void TestExam::sevenOptionsAnswerSix()
{
    // The window shows six options and fetches no picture of a seventh.
    for (const char* name : {"1.png", "2.png", "3.png", "4.png", "5.png", "6.png", "7.png"})
        m_server->Put(QString::fromLatin1(name), TestPicture("PNG", 10, 10));
    // Question 302 lists seven option pictures. Only the first six are requested, one each, and
    // exactly six boxes are visible.
    m_bank->Exec(QStringLiteral("UPDATE T_QUESTION SET F_OPTION_IMG='1.png|2.png|3.png|4.png|5.png|6.png|7.png' WHERE F_QUESTION_ID=302"));
    auto w = open(5);
    w->BtnNextClick();
    QVERIFY(picturesSettled(w.get()));
    QCOMPARE(w->CurQuestionID(), 302);
    QVERIFY(get<TOptionBox>(w.get(), "CKF")->isVisibleTo(w.get()));
    QVERIFY(get<TImage>(w.get(), "ImgF")->isVisibleTo(w.get()));
    QCOMPARE(m_server->Requests(QStringLiteral("6.png")), 1);
    QCOMPARE(m_server->Requests(QStringLiteral("7.png")), 0);
    int boxes = 0;
    for (TOptionBox* box : w->findChildren<TOptionBox*>())
        boxes += box->isVisibleTo(w.get()) ? 1 : 0;
    QCOMPARE(boxes, 6);
}

void TestExam::openExistingExam_data()
{
    QTest::addColumn<int>("limitSeconds");
    QTest::addColumn<QString>("clockAfterFiveSeconds");
    // The exam is reopened after 100 s of use plus 5 s of ticking. With a 5400 s limit, 5400 − 105
    // = 5295 s shows as 01:28:15. With no limit it counts up, and 105 s shows as 00:01:45.
    QTest::newRow("paper of 90 minutes: the time left") << 90 * 60 << "01:28:15";
    QTest::newRow("no time limit: counts up from the time used") << 0 << "00:01:45";
}

void TestExam::openExistingExam()
{
    QFETCH(int, limitSeconds);
    QFETCH(QString, clockAfterFiveSeconds);
    int examId = 0;
    {
        // The first window answers question 1, skips question 2 and closes on question 3 after 100
        // s. That stores the time used, and the scope destroys the window before the reopen.
        auto first = open(5);
        examId = first->ExamID();
        get<TOptionBox>(first.get(), "CKB")->click();
        first->BtnNextClick(); // question 1 answered
        first->BtnNextClick(); // question 2 left without an answer
        Clock::Advance(100 * 1000);
        first->reject();
    }
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=%1").arg(examId)), QStringLiteral("100"));
    m_bank->Statements.clear();

    TFrmExam w;
    // Reopening creates no new exam. It takes its title from the caller and restores the stored
    // place, row 2 (question 303). Row 0 shows as answered and row 1 as untouched.
    QVERIFY(w.OpenExistingExam(examId, QStringLiteral("一级MS--继续"), QStringLiteral("继续"), limitSeconds));
    QVERIFY(!m_bank->Statements.join(QLatin1Char('\n')).contains(QLatin1String("P_CREATE_EXAM")));
    QCOMPARE(w.windowTitle(), QStringLiteral("一级MS--继续"));
    QCOMPARE(w.ExamID(), examId);
    QCOMPARE(sheet(&w)->count(), 4);
    // The question the candidate left is on screen and selected.
    QCOMPARE(w.CurItemIndex(), 2);
    QCOMPARE(sheet(&w)->currentRow(), 2);
    QCOMPARE(w.CurQuestionID(), 303);
    QCOMPARE(icons(&w), (QVector<int>{1, 0, 2, 0}));
    QVERIFY(!w.ReviewMode());
    QVERIFY(w.tmr1->isActive());
    Clock::Advance(5000);
    w.tmr1Timer();
    QCOMPARE(get<QLabel>(&w, "LTime")->text(), clockAfterFiveSeconds);
    // Answers go into the same exam's rows; closing keeps adding up the time.
    get<TOptionBox>(&w, "CKA")->click();
    w.BtnNextClick();
    Clock::Advance(20 * 1000);
    w.reject();
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=3")), QStringLiteral("A"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_EXAM")), QStringLiteral("1"));
    // Closing again adds the 20 s to the stored 100 s, giving 125. It stores answer 4 as the
    // current place, because question 4 was on screen when the window closed.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USED_SECONDS FROM T_EXAM WHERE F_EXAM_ID=%1").arg(examId)), QStringLiteral("125"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_CURRENT_ANSWER_ID FROM T_EXAM WHERE F_EXAM_ID=%1").arg(examId)), QStringLiteral("4"));
    // Without a stored place (a killed program, an older bank) the first
    // question not answered yet is shown.
    m_bank->Exec(QStringLiteral("UPDATE T_EXAM SET F_CURRENT_ANSWER_ID=NULL"));
    TFrmExam fallback;
    QVERIFY(fallback.OpenExistingExam(examId, QStringLiteral("一级MS--继续"), QStringLiteral("继续"), limitSeconds));
    QCOMPARE(fallback.CurItemIndex(), 1);
    QCOMPARE(fallback.CurQuestionID(), 302);
}

void TestExam::ticksSurviveAKill()
{
    int examId = 0;
    {
        // The window is destroyed without reject, so the answer row for question 1 is never
        // written; it still reads '-'.
        auto w = open(5);
        examId = w->ExamID();
        get<TOptionBox>(w.get(), "CKC")->click(); // question 1, not left yet
        // The window goes without being closed, as a killed program's does.
    }
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT IFNULL(F_USER_ANSWER,'-') FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("-"));
    TFrmExam w;
    QVERIFY(w.OpenExistingExam(examId, QStringLiteral("一级MS--继续"), QStringLiteral("继续"), 90 * 60));
    QCOMPARE(w.CurItemIndex(), 0);
    // The reopened window still shows C ticked, so the tick is kept somewhere other than the
    // answer row checked above. Leaving the question then writes 'C' to the row as a normal move
    // would.
    QVERIFY(get<TOptionBox>(&w, "CKC")->isChecked());
    QVERIFY(!get<TOptionBox>(&w, "CKB")->isChecked());
    // Still not judged: leaving the question stores it as usual.
    w.BtnNextClick();
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1")), QStringLiteral("C"));
    w.BtnPreClick();
    QVERIFY(get<TOptionBox>(&w, "CKC")->isChecked());
}

void TestExam::openExistingExamFailures()
{
    TFrmExam missing;
    // An unknown exam id makes OpenExistingExam return false, with an empty sheet and the timer
    // off.
    QVERIFY(!missing.OpenExistingExam(99, QStringLiteral("x"), QStringLiteral("x"), 60));
    QCOMPARE(sheet(&missing)->count(), 0);
    QVERIFY(!missing.tmr1->isActive());

    // The temporary window is destroyed at the end of this statement without reject, so the exam's
    // used seconds stay NULL.
    int examId = open(5)->ExamID();
    // Another user's exam does not open.
    Dm->UserID = 8;
    TFrmExam foreign;
    QVERIFY(!foreign.OpenExistingExam(examId, QStringLiteral("x"), QStringLiteral("x"), 60));
    QCOMPARE(sheet(&foreign)->count(), 0);
    Dm->UserID = 7;
    // A failing status query also makes the open fail. Rejecting that window must not write the
    // time: IFNULL reading −1 shows F_USED_SECONDS is still NULL.
    m_bank->FailWhenContains = QStringLiteral("ISNULL(F_ANSWER_STATUS,0)");
    TFrmExam failing;
    QVERIFY(!failing.OpenExistingExam(examId, QStringLiteral("x"), QStringLiteral("x"), 60));
    QCOMPARE(sheet(&failing)->count(), 0);
    QVERIFY(!failing.tmr1->isActive());
    failing.reject(); // nothing to store for an exam that did not open
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT IFNULL(F_USED_SECONDS,-1) FROM T_EXAM WHERE F_EXAM_ID=%1").arg(examId)),
             QStringLiteral("-1"));
}

// Creates the application object that the widgets need and runs every private slot of TestExam in
// declaration order.
QTEST_MAIN(TestExam)
#include "tst_exam.moc"
