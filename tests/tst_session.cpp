// The exam session without a window, on a small bank: start and open, stores
// and their failures, marks and favourites, submission and review.

#include "Clock.h"
#include "ExamSession.h"
#include "OfficeQuestion.h"
#include "ReviewBook.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

namespace {

// The bank every test starts from: users 7 and 8, subject 11, paper 5 and its three questions in
// order 1 to 3. These are single choice 301 (2 points, answer B), multiple choice 302 (1.5 points,
// answer A|C) and judgement 303 (2 points, answer A). The tests read 5.5 back as the paper score,
// 3 as the pass score and 90 as the minutes, and 5.5 is the sum 2 + 1.5 + 2.
const QStringList kBank = {
    QStringLiteral("INSERT INTO T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO) VALUES (7,'139','pw','139'),(8,'138','pw','138')"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT VALUES (11,'一级MS',1,1)"),
    QStringLiteral("INSERT INTO T_PAPER VALUES (5,11,1,1,'专题一',5.5,3,90)"),
    QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_OPTION_IMG,F_ANSWER) VALUES "
                   "(301,1,'单选题',2,'甲|乙|丙|丁','','B'),"
                   "(302,2,'多选题',1.5,'a|b|c|d','','A|C'),"
                   "(303,3,'判断题',2,'对|错','','A')"),
    QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (5,301,1),(5,302,2),(5,303,3)"),
};

// One file name serves for the material, the reference and the attempt's work; only the folder
// each copy is written to tells them apart.
const QString kWord = QStringLiteral("计算机发展简史.docx");

// Returns the bytes of a demo document below the DEMO_OFFICE folder. The path is relative to that
// folder, for example "word01/answer/" plus kWord for the reference.
QByteArray demoFile(const QString& path)
{
    QFile file(QStringLiteral(DEMO_OFFICE "/") + path);
    // qFatal aborts the whole run, so a missing demo document stops every test rather than failing
    // one of them with empty bytes.
    if (!file.open(QIODevice::ReadOnly))
        qFatal("demo file missing: %s", qPrintable(path));
    return file.readAll();
}

} // namespace

// Drives TExamSession against a fresh TBankFixture for each test, with the clock fixed by
// Clock::Set and moved only by Clock::Advance.
class TestSession : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void startReadsSheetAndHeader();
    void openOnlyTheUsersExam();
    void saveChoiceJudges_data();
    void saveChoiceJudges();
    void failedStoreKeepsWhatTheBankHolds();
    void markWithTheAnswerAndOnItsOwn();
    void collectAndUncollect();
    void usedSecondsFollowTheClock();
    void submitAndReview();
    void answersReachTheReviewBook();
    void timeKeptEvery30Seconds();
    void officeQuestionsCount_data();
    void officeQuestionsCount();
    void submissionFetchesMissingReferences();
    void storedCheckSurvivesAReader();

private:
    // Paper 6: the choice question 301, then the Word question 501 (20 points,
    // its material and reference named by their paths on the file server).
    void addWordPaper()
    {
        m_bank->Exec(QStringLiteral("INSERT INTO T_PAPER VALUES (6,11,2,2,'模拟一',22,12,90)"));
        m_bank->Exec(QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE) VALUES "
                                    "(501,4,'Word 题',20,'','office/word01/answer/计算机发展简史.docx','office/word01/计算机发展简史.docx')"));
        m_bank->Exec(QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (6,301,1),(6,501,2)"));
    }
    // Recreated from kBank in init and dropped in cleanup, so no row written by one test is seen
    // by the next.
    std::unique_ptr<TBankFixture> m_bank;
};

// Every test runs as user 7 on subject 11, the ids kBank's rows and the review and collect queries
// use.
void TestSession::init()
{
    ReviewBook::Forget(); // states kept for another test's bank
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_bank->Module->UserID = 7;
    m_bank->Module->SubjectID = 11;
    // A fixed start time makes EndTime and UsedSeconds depend only on the Clock::Advance calls a
    // test makes.
    Clock::Set(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
}

void TestSession::cleanup()
{
    // An empty QDateTime clears the fixed time before the fixture goes, so later code reads the
    // real clock again.
    Clock::Set(QDateTime());
    m_bank.reset();
}

void TestSession::startReadsSheetAndHeader()
{
    TExamSession s;
    QString error;
    QVERIFY2(s.Start(5, &error), qPrintable(error));
    QVERIFY(s.ExamID() > 0);
    // A fresh exam has one sheet item per paper question, none of them answered yet.
    QCOMPARE(s.Sheet().Count(), 3);
    QCOMPARE(s.Sheet().Unanswered(), 3);
    TPaperHeader header;
    QVERIFY(s.ReadPaperHeader(&header, &error));
    QCOMPARE(header.Name, QStringLiteral("专题一"));
    QCOMPARE(header.ScoreText, QStringLiteral("5.5"));
    QCOMPARE(header.Minutes, 90);
    // The index is the zero-based position on the sheet, so 1 is the paper's second question, 302.
    // Its options are the '|'-separated parts of the option text.
    QVERIFY(s.LoadQuestion(1, &error));
    QCOMPARE(s.Question().QuestionID, 302);
    QCOMPARE(s.Question().Options, (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(s.Question().CorrectAnswer, QStringLiteral("A|C"));
    QCOMPARE(s.Sheet().Current(), 1);
    // A row that cannot be read leaves the question on screen.
    m_bank->FailWhenContains = QStringLiteral("V_EXAM_ANSWER WHERE F_EXAM_ID");
    // FailWhenContains makes a statement containing that text fail with "simulated failure"; here
    // it hits the read of the answer row for index 2.
    QVERIFY(!s.LoadQuestion(2, &error));
    QCOMPARE(error, QStringLiteral("simulated failure"));
    QCOMPARE(s.Question().QuestionID, 302);
    QCOMPARE(s.Sheet().Current(), 1);
}

void TestSession::openOnlyTheUsersExam()
{
    TExamSession mine;
    QString error;
    QVERIFY(mine.Start(5, &error));
    // User 8 now asks for user 7's exam, which Open has to refuse.
    m_bank->Module->UserID = 8;
    TExamSession other;
    QVERIFY(!other.Open(mine.ExamID(), &error));
    // A refused Open leaves the session empty: no exam id and no sheet items.
    QCOMPARE(other.ExamID(), 0);
    QCOMPARE(other.Sheet().Count(), 0);
    m_bank->Module->UserID = 7;
    // The same object opens the exam once the user is its owner again, so a failed Open leaves
    // nothing behind that blocks a later one.
    QVERIFY2(other.Open(mine.ExamID(), &error), qPrintable(error));
    QCOMPARE(other.Sheet().Count(), 3);
}

void TestSession::saveChoiceJudges_data()
{
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<double>("score");
    QTest::addColumn<int>("status");
    QTest::newRow("single, right") << 0 << "B" << 2.0 << 1;
    QTest::newRow("single, wrong") << 0 << "A" << 0.0 << 1;
    QTest::newRow("multiple, right") << 1 << "A|C" << 1.5 << 1;
    // A multiple choice answer with only part of the right options scores 0, not a share of the
    // 1.5 points.
    QTest::newRow("multiple, part of it") << 1 << "A" << 0.0 << 1;
    // An empty answer counts as not answered, which is status 0 with no score, whatever the
    // question type.
    QTest::newRow("judgement, nothing ticked") << 2 << "" << 0.0 << 0;
}

void TestSession::saveChoiceJudges()
{
    QFETCH(int, index);
    QFETCH(QString, answer);
    QFETCH(double, score);
    QFETCH(int, status);
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    QVERIFY(s.LoadQuestion(index, &error));
    // Starting at -1 shows that SaveChoice wrote the score, since every expected score is 0 or
    // more.
    double got = -1;
    QVERIFY2(s.SaveChoice(answer, &got, &error), qPrintable(error));
    QCOMPARE(got, score);
    QCOMPARE(s.Sheet().Item(index).Status, status);
    QCOMPARE(s.Sheet().Item(index).UserAnswer, answer);
    // Reads a column of the answer row for the question on screen. This checks that the bank holds
    // the same answer, score and status as the sheet.
    const auto stored = [&](const char* column) {
        return m_bank->Scalar(QStringLiteral("SELECT %1 FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%2")
                                  .arg(QLatin1String(column), QString::number(s.Question().AnswerID)));
    };
    QCOMPARE(stored("F_USER_ANSWER"), answer);
    QCOMPARE(stored("F_USER_SCORE").toDouble(), score);
    QCOMPARE(stored("F_ANSWER_STATUS").toInt(), status);
}

void TestSession::failedStoreKeepsWhatTheBankHolds()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(s.SaveChoice(QStringLiteral("B"), nullptr, &error));
    // A pending mark is set before the failing store to show that it is rolled back too.
    s.Sheet().SetPendingMark(1);
    m_bank->FailWhenContains = QStringLiteral("UPDATE T_EXAM_ANSWER");
    QVERIFY(!s.SaveChoice(QStringLiteral("A"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("simulated failure"));
    // The sheet shows what the bank holds: the first answer, no mark.
    QCOMPARE(s.Sheet().Item(0).UserAnswer, QStringLiteral("B"));
    // After the failure the pending mark is back at 0, the mark the bank holds for this answer.
    QCOMPARE(s.Sheet().PendingMark(), 0);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(s.Question().AnswerID)),
             QStringLiteral("B"));
}

void TestSession::markWithTheAnswerAndOnItsOwn()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    QVERIFY(s.LoadQuestion(2, &error));
    s.Sheet().SetPendingMark(1);
    // The pending mark set just before goes into the bank with the answer, in the same SaveChoice.
    QVERIFY(s.SaveChoice(QStringLiteral("A"), nullptr, &error));
    QCOMPARE(s.Sheet().Item(2).Mark, 1);
    const QString mark = QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(s.Question().AnswerID);
    QCOMPARE(m_bank->Scalar(mark), QStringLiteral("1"));
    // A mark alone (as an Office question keeps it) is stored only when it changed.
    const int sent = m_bank->Sent;
    // The mark equals the stored one, so SaveMark succeeds and Sent must stay unchanged.
    QVERIFY(s.SaveMark(&error));
    QCOMPARE(m_bank->Sent, sent);
    s.Sheet().SetPendingMark(0);
    QVERIFY(s.SaveMark(&error));
    QCOMPARE(m_bank->Scalar(mark), QStringLiteral("0"));
    s.Sheet().SetPendingMark(1);
    m_bank->FailWhenContains = QStringLiteral("F_MARK_STATUS=");
    // A failed SaveMark puts the pending mark back to the stored 0 instead of keeping the 1 that
    // did not reach the bank.
    QVERIFY(!s.SaveMark(&error));
    QCOMPARE(s.Sheet().PendingMark(), 0);
}

void TestSession::collectAndUncollect()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(!s.Collected());
    QVERIFY(s.SetCollected(true, &error));
    QVERIFY(s.Collected());
    // The favourite is one row keyed by question, user and subject.
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=301 AND F_USER_ID=7 AND F_SUBJECT_ID=11")),
             QStringLiteral("1"));
    QVERIFY(s.LoadQuestion(1, &error));
    // LoadQuestion reads the favourite state again for each question: 302 is not collected, and
    // going back to 301 shows it collected once more.
    QVERIFY(!s.Collected());
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(s.Collected());
    // The text must appear in the statement exactly, double space included, for the failure to be
    // injected.
    m_bank->FailWhenContains = QStringLiteral("DELETE FROM  T_USER_COLLECT");
    QVERIFY(!s.SetCollected(false, &error));
    // The failed removal leaves the session reporting the question as collected, matching the
    // bank.
    QVERIFY(s.Collected());
}

void TestSession::usedSecondsFollowTheClock()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    // The first argument is the time already used and the second the limit in seconds. With 0 used
    // and 5400 seconds, EndTime is 5400 seconds after now.
    s.StartClock(0, 90 * 60);
    QCOMPARE(s.EndTime(), Clock::Now().addSecs(90 * 60));
    // Clock::Advance takes milliseconds: 125000 ms is the 125 seconds UsedSeconds reports.
    Clock::Advance(125 * 1000);
    QCOMPARE(s.UsedSeconds(), 125);
    QVERIFY(s.StoreUsedSeconds(&error));
    TExamSession again;
    // Opening the exam again reads the stored 125 seconds as the time used before.
    QVERIFY(again.Open(s.ExamID(), &error));
    QCOMPARE(again.UsedBefore(), 125);
    // Without a limit the clock counts up from the time used.
    again.StartClock(again.UsedBefore(), 0);
    // With no limit, EndTime is the moment the clock would read zero: now minus the 125 seconds
    // already used.
    QCOMPARE(again.EndTime(), Clock::Now().addSecs(-125));
}

void TestSession::submitAndReview()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    s.StartClock(0, 90 * 60);
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(s.SaveChoice(QStringLiteral("B"), nullptr, &error));
    QVERIFY(s.LoadQuestion(1, &error));
    QVERIFY(s.SaveChoice(QStringLiteral("A"), nullptr, &error));
    Clock::Advance(60 * 1000);
    TExamSession::OfficeTally office;
    // Paper 5 has no Office question, so nothing is checked and the tally is empty.
    QVERIFY(s.CheckOfficeQuestions(&office, &error));
    QCOMPARE(office.Checked, 0);
    // A submission that fails leaves the exam open.
    m_bank->FailWhenContains = QStringLiteral("P_SUBMIT_EXAM");
    TExamResult result;
    // The failing submission procedure makes Submit return false and the sheet stays unsubmitted,
    // so the candidate can still answer and try again.
    QVERIFY(!s.Submit(office, &result, &error));
    QVERIFY(!s.Sheet().Submitted());
    m_bank->FailWhenContains.clear();
    QVERIFY2(s.Submit(office, &result, &error), qPrintable(error));
    // Only 301 was answered right (B, 2 points). 302 with A alone scores 0 and 303 was never
    // answered, giving 1 right, 1 wrong, 1 unanswered and a total of 2.
    QCOMPARE(result.TotalScore, 2.0);
    QCOMPARE(result.PaperScore, 5.5);
    QVERIFY(result.PassScore);
    QCOMPARE(*result.PassScore, 3.0);
    // A total of 2 is below the pass score of 3, so the result is not passed.
    QVERIFY(!result.Passed());
    QCOMPARE(result.Right, 1);
    QCOMPARE(result.Wrong, 1);
    QCOMPARE(result.Unanswered, 1);
    // Sixty seconds passed between StartClock and Submit.
    QCOMPARE(result.UsedSeconds, 60);
    QVERIFY(s.Sheet().Submitted());
    QVERIFY(s.EnterReview(&error));
    QVERIFY(s.Review());
    // In review each sheet item shows its outcome: right for 301, wrong for 302 and not answered
    // for 303.
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(0)), int(SheetIcon::Right));
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(1)), int(SheetIcon::Wrong));
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(2)), int(SheetIcon::NotAnswered));
    // Reopened, the exam is a submitted one.
    TExamSession again;
    QVERIFY(again.Open(s.ExamID(), &error));
    QVERIFY(again.Sheet().Submitted());
    // The time used at submission was stored, so a reopened exam starts from 60 seconds.
    QCOMPARE(again.UsedBefore(), 60);
}

void TestSession::answersReachTheReviewBook()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(s.SaveChoice(QStringLiteral("A"), nullptr, &error)); // wrong: into the book
    const QString states = QStringLiteral("SELECT COUNT(*) FROM T_QUESTION_REVIEW WHERE F_USER_ID=7 AND F_SUBJECT_ID=11 AND F_QUESTION_ID=%1");
    // The wrong answer A on 301 puts one review row for that question, user and subject into the
    // book.
    QCOMPARE(m_bank->Scalar(states.arg(301)), QStringLiteral("1"));
    // A review update that fails never fails the answer.
    QVERIFY(s.LoadQuestion(1, &error));
    // From here every statement touching the review table fails.
    m_bank->FailWhenContains = QStringLiteral("T_QUESTION_REVIEW");
    QVERIFY2(s.SaveChoice(QStringLiteral("B"), nullptr, &error), qPrintable(error));
    QCOMPARE(s.Sheet().Item(1).UserAnswer, QStringLiteral("B"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(s.Question().AnswerID)),
             QStringLiteral("B"));
    // The answer row holds B although no review row for 302 was written.
    QCOMPARE(m_bank->Scalar(states.arg(302)), QStringLiteral("0"));
    // Storing the same answer again on leaving is no new review.
    m_bank->FailWhenContains.clear();
    // With the failure cleared, storing the same answer B again sends only one statement, the
    // answer row, and no new review update.
    const int sent = m_bank->Sent;
    QVERIFY(s.SaveChoice(QStringLiteral("B"), nullptr, &error));
    QCOMPARE(m_bank->Sent, sent + 1);
}

void TestSession::timeKeptEvery30Seconds()
{
    // A killed program loses at most 30 seconds of the time used.
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    s.StartClock(0, 90 * 60);
    const QString used = QStringLiteral("SELECT IFNULL(F_USED_SECONDS,0) FROM T_EXAM WHERE F_EXAM_ID=%1").arg(s.ExamID());
    // After 29 seconds the 30-second interval has not passed, so nothing is stored yet.
    Clock::Advance(29 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("0"));
    // At 31 seconds the interval has passed, so the full 31 seconds are stored.
    Clock::Advance(2 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("31"));
    // At 41 seconds only 10 have passed since the store at 31, so the bank still holds 31.
    Clock::Advance(10 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("31"));
    // At 66 seconds, 35 have passed since the last store, so 66 is stored.
    Clock::Advance(25 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("66"));
}

void TestSession::officeQuestionsCount_data()
{
    // A paper of a choice question answered right and an Office question of
    // 20 points on the demo Word document, whose reference file passes the
    // font and the top margin but no margin of 9 cm.
    QTest::addColumn<QString>("points"); // rows of T_QUESTION_CHECK, empty: none
    QTest::addColumn<QString>("work");   // "answer", "material" or "none" (never opened)
    QTest::addColumn<QList<int>>("counts"); // right, partial, wrong, unanswered, self-assessed
    QTest::addColumn<double>("got");
    QTest::addColumn<QString>("rows"); // the stored rows: verdict, caption, points; or "differences"
    QTest::addColumn<int>("status");

    // Two check points of 2 and 4 points on a 20-point question. The report scales each to the
    // question's score: 20 × 2/6 = 6.67 and 20 × 4/6 = 13.33.
    const QString font = QStringLiteral("(501,1,'office/word01/计算机发展简史.docx','word.font.eastasia','计算机发展简史','黑体',2,'标题段落：字体')");
    const QString margin = QStringLiteral("(501,2,'office/word01/计算机发展简史.docx','word.margin.top','','2.5厘米',4,'页面：上边距')");
    const QString wrongMargin = QStringLiteral("(501,2,'office/word01/计算机发展简史.docx','word.margin.top','','9厘米',4,'页面：上边距')");
    // The work is the reference itself, so both points pass. The choice question and the Word
    // question then count as right, and the Word question earns its full 20.
    QTest::newRow("full points: right") << font + u',' + margin << "answer" << QList<int>{2, 0, 0, 0, 0} << 20.0
                                        << "pass 标题段落：字体 6.67/6.67分;pass 页面：上边距 13.33/13.33分" << 1;
    // The 9 cm margin fails while the font passes, so the question is partly right with 20 × 2/6 ≈
    // 6.67 points.
    QTest::newRow("some points: partly right") << font + u',' + wrongMargin << "answer" << QList<int>{1, 1, 0, 0, 0}
                                               << 20.0 * 2 / 6 << "pass 标题段落：字体 6.67/6.67分;fail 页面：上边距 0/13.33分" << 1;
    // With only the failing margin as a check point it carries all 20 points and earns 0. After
    // real work that counts as wrong, with status 1.
    QTest::newRow("no points after work: wrong") << wrongMargin << "answer" << QList<int>{1, 0, 1, 0, 0} << 0.0 << "fail 页面：上边距 0/20分"
                                                 << 1;
    // Work that is the unchanged material fails every point and counts as not answered, with
    // status 0.
    QTest::newRow("untouched material: not answered") << font + u',' + margin << "material" << QList<int>{1, 0, 0, 1, 0}
                                                      << 0.0 << "fail 标题段落：字体 0/6.67分;fail 页面：上边距 0/13.33分" << 0;
    // No attempt file at all leaves the question unanswered. The expected rows text is unused for
    // this row, because its report is compared through its message instead.
    QTest::newRow("never opened: not answered") << font + u',' + margin << "none" << QList<int>{1, 0, 0, 1, 0} << 0.0
                                                << "" << 0;
    // Without check points a worked document is left to the candidate's own judgement. It scores 0
    // and is shown as differences rather than rows.
    QTest::newRow("no check points, worked: self-assessed") << "" << "answer" << QList<int>{1, 0, 0, 0, 1} << 0.0
                                                            << "differences" << 1;
    QTest::newRow("no check points, untouched: not answered") << "" << "material" << QList<int>{1, 0, 0, 1, 0} << 0.0
                                                              << "differences" << 0;
}

void TestSession::officeQuestionsCount()
{
    QFETCH(QString, points);
    QFETCH(QString, work);
    QFETCH(QList<int>, counts);
    QFETCH(double, got);
    QFETCH(QString, rows);
    QFETCH(int, status);
    // Paper 6 puts the choice question 301 at index 0 and the Word question 501 at index 1.
    addWordPaper();
    // An empty points column means the question has no check point rows at all.
    if (!points.isEmpty())
        m_bank->Exec(QStringLiteral("INSERT INTO T_QUESTION_CHECK (F_QUESTION_ID,F_CHECK_ORDER,F_FILE_NAME,F_CHECK_KIND,F_CHECK_TARGET,F_EXPECTED,F_POINTS,F_CAPTION) VALUES ")
                     + points);
    TExamSession s;
    QString error;
    QVERIFY2(s.Start(6, &error), qPrintable(error));
    QVERIFY(s.LoadQuestion(0, &error));
    // B is the right answer to 301; this is the first count in every row.
    QVERIFY(s.SaveChoice(QStringLiteral("B"), nullptr, &error));
    // The material and the reference as the Office page fetched them, and this
    // attempt's work as kept when its question was left.
    WriteBytes(OfficeQuestion::QuestionFileFolder(501) + u'/' + kWord, demoFile(QStringLiteral("word01/") + kWord));
    // The reference is the answer version of the demo document, the same file the "answer" work
    // copies.
    WriteBytes(OfficeQuestion::StandardAnswerFolder(501) + u'/' + kWord, demoFile(QStringLiteral("word01/answer/") + kWord));
    // "answer" and "material" copy one of the two demo versions into this attempt's folder; "none"
    // writes nothing there.
    if (work != QLatin1String("none"))
        WriteBytes(OfficeQuestion::AttemptFolder(s.ExamID(), 501) + u'/' + kWord,
                   demoFile(work == QLatin1String("answer") ? QStringLiteral("word01/answer/") + kWord
                                                            : QStringLiteral("word01/") + kWord));
    TExamSession::OfficeTally office;
    QVERIFY2(s.CheckOfficeQuestions(&office, &error), qPrintable(error));
    TExamResult result;
    QVERIFY2(s.Submit(office, &result, &error), qPrintable(error));
    // The counts are compared in the order right, partial, wrong, unanswered, self-assessed, the
    // same order as the data column.
    QCOMPARE((QList<int>{result.Right, result.Partial, result.Wrong, result.Unanswered, result.SelfAssessed}), counts);
    // Every question of the paper is in exactly one count.
    QCOMPARE(result.Right + result.Partial + result.Wrong + result.Unanswered + result.SelfAssessed, result.QuestionCount);
    QCOMPARE(result.QuestionCount, 2);
    QCOMPARE(result.Office, 1);
    // The choice question is always answered; the Word question adds one only when its status is
    // 1.
    QCOMPARE(result.Answered, 1 + status);
    // Only a question with check points is counted as checked by the Office tally.
    QCOMPARE(result.OfficeChecked, points.isEmpty() ? 0 : 1);
    // The total is the 2 points of 301 plus whatever the Word question earned.
    QCOMPARE(result.TotalScore, 2.0 + got);
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT IFNULL(F_ANSWER_STATUS,0) FROM T_EXAM_ANSWER WHERE F_QUESTION_ID=501")).toInt(),
             status);

    // The review shows the rows as they were at submission, whatever the
    // folders hold afterwards.
    WriteBytes(OfficeQuestion::AttemptFolder(s.ExamID(), 501) + u'/' + kWord, demoFile(QStringLiteral("word01/") + kWord));
    // The work and the user answer folder are both overwritten with the material. A review that
    // checked again now would fail every point, so matching rows prove they come from the stored
    // check.
    WriteBytes(OfficeQuestion::UserAnswerFolder(501) + u'/' + kWord, demoFile(QStringLiteral("word01/") + kWord));
    QVERIFY(s.EnterReview(&error));
    QVERIFY(s.LoadQuestion(1, &error));
    OfficeQuestion::Outcome stored;
    // StoredCheck reads the result saved at submission for the question on screen, here 501 after
    // LoadQuestion(1).
    QVERIFY2(s.StoredCheck(&stored, &error), qPrintable(error));
    QCOMPARE(stored.HasPoints, !points.isEmpty());
    if (stored.HasPoints) {
        QStringList shown;
        // Each row becomes "pass" or "fail", its caption and its points text, joined with ';' to
        // match the data's rows column.
        for (const OfficeCheck::CheckResult& row : std::as_const(stored.Report.results))
            shown << (row.verdict == OfficeCheck::Verdict::Pass ? QStringLiteral("pass ") : QStringLiteral("fail ")) + row.caption
                         + u' ' + OfficeCheck::PointsText(row);
        QCOMPARE(shown.join(u';'), rows);
        QCOMPARE(stored.Report.got, got);
        QCOMPARE(stored.Report.score, 20.0);
        QCOMPARE(stored.Answered, status == 1);
        // For an attempt that never opened the question, the report carries only the fixed
        // not-answered message.
        if (work == QLatin1String("none"))
            QCOMPARE(stored.Report.messages, QStringList{QStringLiteral("本次练习没有做过本题，按未作答计 0 分")});
    } else {
        QVERIFY(!stored.Differences.isEmpty());
        // The first difference must not be the message for a missing stored check, which shows
        // that a comparison was saved at submission.
        QVERIFY2(stored.Differences.first() != QStringLiteral("没有保存交卷时的检查结果。"), qPrintable(stored.Differences.join(u'\n')));
    }
}

void TestSession::submissionFetchesMissingReferences()
{
    // A question without check points that this attempt worked on, whose
    // reference the candidate never opened: submission asks for it (and only
    // for it) and compares the work with what came.
    addWordPaper();
    TExamSession s;
    QString error;
    QVERIFY2(s.Start(6, &error), qPrintable(error));
    // Only the material is in place; the attempt's work is an unchanged copy of it.
    WriteBytes(OfficeQuestion::QuestionFileFolder(501) + u'/' + kWord, demoFile(QStringLiteral("word01/") + kWord));
    WriteBytes(OfficeQuestion::AttemptFolder(s.ExamID(), 501) + u'/' + kWord, demoFile(QStringLiteral("word01/") + kWord));
    // The reference folder starts without the file, so the check has to ask for it.
    QVERIFY(!QFileInfo::exists(OfficeQuestion::StandardAnswerFolder(501) + u'/' + kWord));
    QStringList asked;
    // Stands in for the downloader: it records each requested name and writes the demo reference
    // into the requested folder under the file name UrlFileName takes from that name.
    const auto fetch = [&asked](QVector<TDownload>& downloads) {
        for (const TDownload& d : std::as_const(downloads)) {
            asked << d.Name;
            WriteBytes(d.Folder + u'/' + UrlFileName(d.Name), demoFile(QStringLiteral("word01/answer/") + kWord));
        }
    };
    TExamSession::OfficeTally office;
    // The empty braces pass the default for the third argument, so only the fetch function differs
    // from a plain check.
    QVERIFY2(s.CheckOfficeQuestions(&office, &error, {}, fetch), qPrintable(error));
    // Exactly one download is requested, the reference path of 501 as stored in the bank.
    QCOMPARE(asked, QStringList{QStringLiteral("office/word01/answer/计算机发展简史.docx")});
    TExamResult result;
    QVERIFY2(s.Submit(office, &result, &error), qPrintable(error));
    QVERIFY(s.EnterReview(&error));
    QVERIFY(s.LoadQuestion(1, &error));
    OfficeQuestion::Outcome stored;
    QVERIFY2(s.StoredCheck(&stored, &error), qPrintable(error));
    // Without check points the stored outcome holds the comparison against the fetched reference
    // instead of rows.
    QVERIFY(!stored.HasPoints);
    QVERIFY(!stored.Differences.isEmpty());
    QVERIFY2(stored.Differences.first() != QStringLiteral("没有保存交卷时的检查结果。"), qPrintable(stored.Differences.join(u'\n')));
}

void TestSession::storedCheckSurvivesAReader()
{
    // Rows with texts beyond ASCII, a quote and a line break come back as they were.
    OfficeQuestion::Outcome outcome;
    outcome.HasPoints = true;
    outcome.Answered = true;
    OfficeCheck::CheckResult row;
    row.point.order = 3;
    row.caption = QStringLiteral("标题段落：<b>字体</b> 'x'");
    row.expected = QStringLiteral("黑体");
    row.found = QStringLiteral("宋体\n😀");
    // Cannot is the verdict that scores nothing; with got 0 and worth 2.5, PointsText is "0/2.5分".
    row.verdict = OfficeCheck::Verdict::Cannot;
    row.got = 0;
    row.worth = 2.5;
    outcome.Report.results << row;
    outcome.Report.messages << QStringLiteral("计算机发展简史.docx：文件无法读取，请先保存并关闭文档");
    outcome.Report.got = 0;
    outcome.Report.score = 20;
    // The stored text must consist of ASCII only. The Chinese caption, the HTML-like tags, the
    // quote, the line break and the emoji all come back unchanged through ReadStoredCheck.
    const QString text = OfficeQuestion::StoredCheckText(outcome);
    for (const QChar c : text)
        QVERIFY2(c.unicode() < 0x80, qPrintable(text));
    OfficeQuestion::Outcome back;
    QVERIFY(OfficeQuestion::ReadStoredCheck(text, &back));
    QVERIFY(back.HasPoints);
    QVERIFY(back.Answered);
    QCOMPARE(back.Report.results.size(), 1);
    QCOMPARE(back.Report.results.first().caption, row.caption);
    QCOMPARE(back.Report.results.first().expected, row.expected);
    QCOMPARE(back.Report.results.first().found, row.found);
    QCOMPARE(back.Report.results.first().verdict, OfficeCheck::Verdict::Cannot);
    QCOMPARE(back.Report.results.first().point.order, 3);
    QCOMPARE(OfficeCheck::PointsText(back.Report.results.first()), QStringLiteral("0/2.5分"));
    QCOMPARE(back.Report.messages, outcome.Report.messages);
    QCOMPARE(back.Report.score, 20.0);
    // Through the bank and back, on the answer row of an exam.
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    // The first answer row of a new exam on paper 5 carries the stored check text here.
    const int answer = s.Sheet().Item(0).AnswerID;
    QVERIFY2(ExamStore::StoreOfficeAnswer(s.ExamID(), answer, 0, 1, 0, QString(), text, &error), qPrintable(error));
    QString read;
    QVERIFY2(ExamStore::ReadCheckReport(s.ExamID(), answer, &read, &error), qPrintable(error));
    // The text read back from the bank is compared as a string, so the bank must keep it
    // unchanged.
    QCOMPARE(read, text);
    // Not a stored check: refused, nothing half-read.
    QVERIFY(!OfficeQuestion::ReadStoredCheck(QStringLiteral("{\"rows\":[]}"), &back));
    // back still held the row read before; a refused text must leave it reset, with no points and
    // no rows, rather than half overwritten.
    QVERIFY(!back.HasPoints && back.Report.results.isEmpty());
    QVERIFY(!OfficeQuestion::ReadStoredCheck(QStringLiteral("not json"), &back));
}

// QTEST_MAIN builds the main function that runs every private slot, with init before and cleanup
// after each one.
QTEST_MAIN(TestSession)
#include "tst_session.moc"
