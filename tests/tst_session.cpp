// The exam session without a window, on a small bank: start and open, stores
// and their failures, marks and favourites, submission and review.

#include "Clock.h"
#include "ExamSession.h"
#include "ReviewBook.h"
#include "TestSupport.h"

#include <QTest>

namespace {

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

} // namespace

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

private:
    std::unique_ptr<TBankFixture> m_bank;
};

void TestSession::init()
{
    ReviewBook::Forget(); // states kept for another test's bank
    m_bank = std::make_unique<TBankFixture>(kBank);
    m_bank->Module->UserID = 7;
    m_bank->Module->SubjectID = 11;
    Clock::Set(QDateTime(QDate(2026, 12, 12), QTime(9, 0)));
}

void TestSession::cleanup()
{
    Clock::Set(QDateTime());
    m_bank.reset();
}

void TestSession::startReadsSheetAndHeader()
{
    TExamSession s;
    QString error;
    QVERIFY2(s.Start(5, &error), qPrintable(error));
    QVERIFY(s.ExamID() > 0);
    QCOMPARE(s.Sheet().Count(), 3);
    QCOMPARE(s.Sheet().Unanswered(), 3);
    TPaperHeader header;
    QVERIFY(s.ReadPaperHeader(&header, &error));
    QCOMPARE(header.Name, QStringLiteral("专题一"));
    QCOMPARE(header.ScoreText, QStringLiteral("5.5"));
    QCOMPARE(header.Minutes, 90);
    QVERIFY(s.LoadQuestion(1, &error));
    QCOMPARE(s.Question().QuestionID, 302);
    QCOMPARE(s.Question().Options, (QStringList{"a", "b", "c", "d"}));
    QCOMPARE(s.Question().CorrectAnswer, QStringLiteral("A|C"));
    QCOMPARE(s.Sheet().Current(), 1);
    // A row that cannot be read leaves the question on screen.
    m_bank->FailWhenContains = QStringLiteral("V_EXAM_ANSWER WHERE F_EXAM_ID");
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
    m_bank->Module->UserID = 8;
    TExamSession other;
    QVERIFY(!other.Open(mine.ExamID(), &error));
    QCOMPARE(other.ExamID(), 0);
    QCOMPARE(other.Sheet().Count(), 0);
    m_bank->Module->UserID = 7;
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
    QTest::newRow("multiple, part of it") << 1 << "A" << 0.0 << 1;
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
    double got = -1;
    QVERIFY2(s.SaveChoice(answer, &got, &error), qPrintable(error));
    QCOMPARE(got, score);
    QCOMPARE(s.Sheet().Item(index).Status, status);
    QCOMPARE(s.Sheet().Item(index).UserAnswer, answer);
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
    s.Sheet().SetPendingMark(1);
    m_bank->FailWhenContains = QStringLiteral("UPDATE T_EXAM_ANSWER");
    QVERIFY(!s.SaveChoice(QStringLiteral("A"), nullptr, &error));
    QCOMPARE(error, QStringLiteral("simulated failure"));
    // The sheet shows what the bank holds: the first answer, no mark.
    QCOMPARE(s.Sheet().Item(0).UserAnswer, QStringLiteral("B"));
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
    QVERIFY(s.SaveChoice(QStringLiteral("A"), nullptr, &error));
    QCOMPARE(s.Sheet().Item(2).Mark, 1);
    const QString mark = QStringLiteral("SELECT F_MARK_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(s.Question().AnswerID);
    QCOMPARE(m_bank->Scalar(mark), QStringLiteral("1"));
    // A mark alone (as an Office question keeps it) is stored only when it changed.
    const int sent = m_bank->Sent;
    QVERIFY(s.SaveMark(&error));
    QCOMPARE(m_bank->Sent, sent);
    s.Sheet().SetPendingMark(0);
    QVERIFY(s.SaveMark(&error));
    QCOMPARE(m_bank->Scalar(mark), QStringLiteral("0"));
    s.Sheet().SetPendingMark(1);
    m_bank->FailWhenContains = QStringLiteral("F_MARK_STATUS=");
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
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT COUNT(*) FROM T_USER_COLLECT WHERE F_QUESTION_ID=301 AND F_USER_ID=7 AND F_SUBJECT_ID=11")),
             QStringLiteral("1"));
    QVERIFY(s.LoadQuestion(1, &error));
    QVERIFY(!s.Collected());
    QVERIFY(s.LoadQuestion(0, &error));
    QVERIFY(s.Collected());
    m_bank->FailWhenContains = QStringLiteral("DELETE FROM  T_USER_COLLECT");
    QVERIFY(!s.SetCollected(false, &error));
    QVERIFY(s.Collected());
}

void TestSession::usedSecondsFollowTheClock()
{
    TExamSession s;
    QString error;
    QVERIFY(s.Start(5, &error));
    s.StartClock(0, 90 * 60);
    QCOMPARE(s.EndTime(), Clock::Now().addSecs(90 * 60));
    Clock::Advance(125 * 1000);
    QCOMPARE(s.UsedSeconds(), 125);
    QVERIFY(s.StoreUsedSeconds(&error));
    TExamSession again;
    QVERIFY(again.Open(s.ExamID(), &error));
    QCOMPARE(again.UsedBefore(), 125);
    // Without a limit the clock counts up from the time used.
    again.StartClock(again.UsedBefore(), 0);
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
    QVERIFY(s.CheckOfficeQuestions(&office, &error));
    QCOMPARE(office.Checked, 0);
    // A submission that fails leaves the exam open.
    m_bank->FailWhenContains = QStringLiteral("P_SUBMIT_EXAM");
    TExamResult result;
    QVERIFY(!s.Submit(office, &result, &error));
    QVERIFY(!s.Sheet().Submitted());
    m_bank->FailWhenContains.clear();
    QVERIFY2(s.Submit(office, &result, &error), qPrintable(error));
    QCOMPARE(result.TotalScore, 2.0);
    QCOMPARE(result.PaperScore, 5.5);
    QVERIFY(result.PassScore);
    QCOMPARE(*result.PassScore, 3.0);
    QVERIFY(!result.Passed());
    QCOMPARE(result.Right, 1);
    QCOMPARE(result.Wrong, 1);
    QCOMPARE(result.Unanswered, 1);
    QCOMPARE(result.UsedSeconds, 60);
    QVERIFY(s.Sheet().Submitted());
    QVERIFY(s.EnterReview(&error));
    QVERIFY(s.Review());
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(0)), int(SheetIcon::Right));
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(1)), int(SheetIcon::Wrong));
    QCOMPARE(TAnswerSheet::ReviewIcon(s.Sheet().Item(2)), int(SheetIcon::NotAnswered));
    // Reopened, the exam is a submitted one.
    TExamSession again;
    QVERIFY(again.Open(s.ExamID(), &error));
    QVERIFY(again.Sheet().Submitted());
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
    QCOMPARE(m_bank->Scalar(states.arg(301)), QStringLiteral("1"));
    // A review update that fails never fails the answer.
    QVERIFY(s.LoadQuestion(1, &error));
    m_bank->FailWhenContains = QStringLiteral("T_QUESTION_REVIEW");
    QVERIFY2(s.SaveChoice(QStringLiteral("B"), nullptr, &error), qPrintable(error));
    QCOMPARE(s.Sheet().Item(1).UserAnswer, QStringLiteral("B"));
    QCOMPARE(m_bank->Scalar(QStringLiteral("SELECT F_USER_ANSWER FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=%1").arg(s.Question().AnswerID)),
             QStringLiteral("B"));
    QCOMPARE(m_bank->Scalar(states.arg(302)), QStringLiteral("0"));
    // Storing the same answer again on leaving is no new review.
    m_bank->FailWhenContains.clear();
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
    Clock::Advance(29 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("0"));
    Clock::Advance(2 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("31"));
    Clock::Advance(10 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("31"));
    Clock::Advance(25 * 1000);
    QVERIFY(s.KeepUsedSeconds(30, &error));
    QCOMPARE(m_bank->Scalar(used), QStringLiteral("66"));
}

QTEST_MAIN(TestSession)
#include "tst_session.moc"
