// The wrong-answer book: the FSRS-5 functions against the reference
// implementation's published values, the review state after answers across
// days on both engines (the embedded bank and SQL Server through the TDS
// stand-in), the due list and the review practice, and an answer that stays
// stored when its review update fails.

#include "Bank.h"
#include "Clock.h"
#include "Fsrs.h"
#include "ReviewBook.h"
#include "SqlText.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "ProgramFolder.h"
#include "Settings.h"
#include "TestHooks.h"
#include "browse/UnMain.h"

#include <QApplication>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

using namespace SqlText;

namespace {

constexpr int kUser = 7;
constexpr int kSubject = 11;

// FSRS-5 weights of the reference implementation's own inference tests.
const Fsrs::Weights kTestWeights = {0.6845422, 1.6790825, 4.7349424, 10.042885, 7.4410233, 0.64219797, 1.071918,
                                    0.0025195254, 1.432437, 0.1544, 0.8692766, 2.0696752, 0.0953, 0.2975, 2.4691248,
                                    0.19542035, 3.201072, 0.18046261, 0.121442534};

// Questions: 100 multiple choice (A|C), 200 judgement (B), 300 single choice
// (A), 400 an Office question; 1001.. single choices for the due list.
QStringList seedRows(bool server)
{
    QStringList values{QStringLiteral("(100,2,'多选',2,'a|b|c','A|C')"), QStringLiteral("(200,3,'判断',1,'对|错','B')"),
                       QStringLiteral("(300,1,'单选',1,'a|b','A')"), QStringLiteral("(400,4,'操作',10,'','')")};
    for (int q = 1001; q <= 1060; ++q)
        values << QStringLiteral("(%1,1,'单选%1',1,'a|b','A')").arg(q);
    QString insert = QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES ")
                     + values.join(QLatin1Char(','));
    QString paper = QStringLiteral("INSERT INTO T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME) "
                                   "VALUES (5,11,1,1,'专题',20,12,30)");
    if (server) {
        insert = QStringLiteral("SET IDENTITY_INSERT T_QUESTION ON;%1;SET IDENTITY_INSERT T_QUESTION OFF").arg(insert);
        paper = QStringLiteral("SET IDENTITY_INSERT T_PAPER ON;%1;SET IDENTITY_INSERT T_PAPER OFF").arg(paper);
    }
    return {insert, paper,
            QStringLiteral("INSERT INTO T_PAPER_QUESTION (F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES (5,100,1),(5,200,2),(5,300,3),(5,400,4)")};
}

// A small bank on one engine with a data module on it, as the client has.
class TEngine
{
public:
    // Each engine starts with ReviewBook::Forget so nothing ReviewBook holds from an earlier test
    // or engine carries into this one. The embedded branch returns early with m_module still null,
    // which is what the destructor checks before resetting the program folder.
    TEngine(bool server, TTdsServer* tds)
    {
        ReviewBook::Forget();
        // The embedded bank is built already seeded, so none of the server-side delete and insert
        // statements below are needed for it.
        if (!server) {
            Embedded = std::make_unique<TBankFixture>(seedRows(false));
            return;
        }
        // The server engine points the program folder at this engine's temporary directory before
        // the data module is created. A failed Connect or setup statement is kept in Failure, and
        // every test checks Failure before using the engine.
        SetProgramFolder(m_dir.path());
        m_module = std::make_unique<TDm>(nullptr, tds->Connection());
        QString error;
        if (!m_module->Connect(&error)) {
            Failure = error;
            return;
        }
        // The tables are emptied from T_QUESTION_REVIEW down to T_QUESTION: answers, links and
        // review rows go before the exams, papers and questions they name. This clears rows that
        // earlier tests left on the shared server.
        QStringList statements;
        for (const char* t : {"T_QUESTION_REVIEW", "T_QUESTION_CHECK", "T_USER_COLLECT", "T_EXAM_ANSWER", "T_EXAM", "T_PAPER_QUESTION",
                              "T_PAPER", "T_QUESTION"})
            statements << QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t));
        // The deletes run first, then the seed statements. The first failing statement stops
        // setup, and its SQL text is kept with the error so the test message shows which one
        // failed.
        for (const QString& s : statements + seedRows(true)) {
            if (!Exec(s, &error)) {
                Failure = s + QStringLiteral(": ") + error;
                return;
            }
        }
    }
    // The program folder is reset only when m_module exists, because only the server branch set
    // it. The module is released before the folder is cleared.
    ~TEngine()
    {
        ReviewBook::Forget();
        if (m_module) {
            m_module.reset();
            SetProgramFolder(QString());
        }
    }

    // Exec goes through the global Dm rather than m_module, for both engines. It returns false and
    // fills error when the statement fails.
    bool Exec(const QString& sql, QString* error = nullptr)
    {
        TQuery q;
        return Dm->ExecQuery(q, sql, error);
    }
    // Row returns the first row's values for the named columns, in the order given. It returns an
    // empty list when there are no rows. When the query fails it returns one "<failed: ...>"
    // entry, so a QCOMPARE prints the error instead of an empty list.
    QStringList Row(const QString& sql, const QStringList& columns)
    {
        TQuery q;
        QString error;
        if (!Dm->OpenQuery(q, sql, &error))
            return {QStringLiteral("<failed: %1>").arg(error)};
        if (q.RecordCount() == 0)
            return {};
        q.First();
        QStringList out;
        for (const QString& c : columns)
            out << q.AsString(c);
        return out;
    }
    // Column returns one column's value for every row, in the query's own order. It uses the same
    // failure marker as Row.
    QStringList Column(const QString& sql, const QString& column)
    {
        TQuery q;
        QString error;
        if (!Dm->OpenQuery(q, sql, &error))
            return {QStringLiteral("<failed: %1>").arg(error)};
        QStringList out;
        for (q.First(); !q.Eof(); q.Next())
            out << q.AsString(column);
        return out;
    }

    // Embedded is set only for the embedded engine. Tests read its Sent statement counter and set
    // its FailWhenContains failure trigger, and they null-check Embedded first where both engines
    // run.
    std::unique_ptr<TBankFixture> Embedded;
    // Failure is empty unless the server connection or a setup statement failed.
    QString Failure;

private:
    // m_dir is the folder handed to SetProgramFolder; it lives exactly as long as the engine.
    QTemporaryDir m_dir;
    std::unique_ptr<TDm> m_module;
};

// Tests set the clock from dayAt, so dates come from one fixed base day rather than the real date.
// The 10:00 start leaves room to advance minutes without crossing midnight, and negative offsets
// give past days.
QDateTime dayAt(int day)
{
    return QDateTime(QDate(2026, 3, 2).addDays(day), QTime(10, 0));
}

// dateText gives the yyyy-MM-dd text that the tests compare against stored date columns.
QString dateText(const QDate& d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

// The stored state of one question, or an empty list when it has none.
QStringList stored(TEngine& e, int question)
{
    // Columns come back in the order due date, reps, lapses, last review. Row's empty result for a
    // missing row is what the tests use to mean "not in T_QUESTION_REVIEW".
    return e.Row(QStringLiteral("SELECT F_DUE_DATE,F_REPS,F_LAPSES,F_LAST_REVIEW FROM T_QUESTION_REVIEW WHERE F_USER_ID=%1 AND "
                                "F_SUBJECT_ID=%2 AND F_QUESTION_ID=%3")
                     .arg(kUser)
                     .arg(kSubject)
                     .arg(question),
                 {QStringLiteral("F_DUE_DATE"), QStringLiteral("F_REPS"), QStringLiteral("F_LAPSES"), QStringLiteral("F_LAST_REVIEW")});
}

bool near3(double actual, double expected) { return std::abs(actual - expected) <= 0.0005; }

} // namespace

// Most slots are data-driven: the *_data functions add rows, and the matching slot runs once per
// row.
class TestReview : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void fsrsSequences_data();
    void fsrsSequences();
    void fsrsFunctions_data();
    void fsrsFunctions();
    void intervalsByRetention();
    void grades_data();
    void grades();
    void bookAcrossDays_data();
    void bookAcrossDays();
    void officeAndRightAnswersStayOut_data();
    void officeAndRightAnswersStayOut();
    void dueListAndPractice_data();
    void dueListAndPractice();
    void nothingDue_data();
    void nothingDue();
    void failedReviewKeepsAnswer();
    void rebuildFromAnswers();
    void upgradeAddsTheBook();
    void mainWindowShowsTheBook();

private:
    // m_tds is one server created in initTestCase and shared by every SQL Server row; each TEngine
    // clears its tables on construction.
    std::unique_ptr<TTdsServer> m_tds;
    void addEngines();
    std::unique_ptr<TEngine> engine();
};

// If the server does not start, the whole test case stops here, since every "SQL Server" row needs
// it.
void TestReview::initTestCase()
{
    m_tds = std::make_unique<TTdsServer>();
    QVERIFY2(m_tds->Ready(), qPrintable(m_tds->Failure()));
}

// cleanup runs after every test function. It sets the clock with an empty QDateTime and forgets
// ReviewBook's state, so one test's clock and book do not reach the next.
void TestReview::cleanup()
{
    Clock::Set(QDateTime());
    ReviewBook::Forget();
}

// addEngines adds only the "server" column; each *_data function then adds its own embedded and
// SQL Server rows.
void TestReview::addEngines()
{
    QTest::addColumn<bool>("server");
}

// QFETCH requires the current test's data to have the "server" column. Each data row therefore
// gets a freshly built engine.
std::unique_ptr<TEngine> TestReview::engine()
{
    QFETCH(bool, server);
    auto e = std::make_unique<TEngine>(server, m_tds.get());
    return e;
}

// Grade sequences "grade@elapsed days" from a new card, with the stability,
// difficulty and interval (days, desired retention 0.9) that fsrs-rs
// (src/inference.rs, FSRS-5, tests test_memo_state and next_states) publishes
// for its test weights.
void TestReview::fsrsSequences_data()
{
    // The sequence is a space-separated list of grade@elapsed-days steps. Grade 1 is again, 2
    // hard, 3 good and 4 easy.
    QTest::addColumn<QString>("sequence");
    QTest::addColumn<double>("startStability"); // 0: a new card
    QTest::addColumn<double>("startDifficulty");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    QTest::addColumn<double>("interval");
    // Again on a new card, then good after 1, 3 and 8 more days. Each row appends one final step
    // after 21 days.
    const QString base = QStringLiteral("1@0 3@1 3@3 3@8 ");
    QTest::newRow("again, then good on days 1, 3, 8, 21") << base + QStringLiteral("3@21") << 0.0 << 0.0 << 31.722975 << 7.382128 << 31.722988;
    QTest::newRow("lapse after 21 days") << base + QStringLiteral("1@21") << 0.0 << 0.0 << 2.969144 << 8.000659 << 2.9691453;
    QTest::newRow("hard after 21 days") << base + QStringLiteral("2@21") << 0.0 << 0.0 << 17.091442 << 7.6913934 << 17.09145;
    QTest::newRow("easy after 21 days") << base + QStringLiteral("4@21") << 0.0 << 0.0 << 71.75015 << 7.0728626 << 71.75018;
    // This row starts from a known state (S 20.925528, D 7.005062) instead of a new card, so it
    // has a single step.
    QTest::newRow("good 21 days after a known state") << QStringLiteral("3@21") << 20.925528 << 7.005062 << 40.874535 << 6.9913807
                                                     << 40.874535;
}

void TestReview::fsrsSequences()
{
    QFETCH(QString, sequence);
    QFETCH(double, startStability);
    QFETCH(double, startDifficulty);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(double, interval);
    // has is false only for a new card, so the first Review takes the first-answer path. After the
    // first step it stays true.
    bool has = startStability > 0;
    Fsrs::Memory m{startStability, startDifficulty};
    // SkipEmptyParts makes the trailing space in base harmless.
    for (const QString& step : sequence.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const auto g = static_cast<Fsrs::Grade>(step.section(QLatin1Char('@'), 0, 0).toInt());
        // The weights here are passed explicitly as kTestWeights. fsrsFunctions and the later
        // tests use the defaults by passing no weights.
        m = Fsrs::Review(has, m, step.section(QLatin1Char('@'), 1, 1).toInt(), g, kTestWeights);
        has = true;
    }
    QVERIFY2(near3(m.Stability, stability), qPrintable(QString::number(m.Stability, 'f', 6)));
    QVERIFY2(near3(m.Difficulty, difficulty), qPrintable(QString::number(m.Difficulty, 'f', 6)));
    // At retention 0.9 the interval is almost the stability itself: 31.722975 gives 31.722988.
    QVERIFY2(near3(Fsrs::NextInterval(m.Stability), interval), qPrintable(QString::number(Fsrs::NextInterval(m.Stability), 'f', 6)));
}

// Each formula with the FSRS-5 default weights, against fsrs-rs's model tests
// (src/model.rs: power_forgetting_curve, next_difficulty, next_stability).
void TestReview::fsrsFunctions_data()
{
    // The function column picks the formula. Columns a formula does not use are 0.
    QTest::addColumn<QString>("function");
    QTest::addColumn<double>("stability");
    QTest::addColumn<double>("difficulty");
    // r holds elapsed days for R rows and the retrievability for success and lapse rows.
    QTest::addColumn<double>("r"); // elapsed days for the forgetting curve
    QTest::addColumn<int>("grade");
    QTest::addColumn<double>("expected");
    // In R(t,S), t is the elapsed days and S is the stability. R(1,1) and R(4,4) are both 0.9,
    // meaning recall is 0.9 whenever t equals S.
    QTest::newRow("R(0,1)") << "R" << 1.0 << 0.0 << 0.0 << 0 << 1.0;
    QTest::newRow("R(1,1)") << "R" << 1.0 << 0.0 << 1.0 << 0 << 0.9;
    QTest::newRow("R(2,1)") << "R" << 1.0 << 0.0 << 2.0 << 0 << 0.82502866;
    QTest::newRow("R(3,1)") << "R" << 1.0 << 0.0 << 3.0 << 0 << 0.76613088;
    QTest::newRow("R(1,2)") << "R" << 2.0 << 0.0 << 1.0 << 0 << 0.946059;
    QTest::newRow("R(3,4)") << "R" << 4.0 << 0.0 << 3.0 << 0 << 0.9221679;
    QTest::newRow("R(4,4)") << "R" << 4.0 << 0.0 << 4.0 << 0 << 0.9;
    QTest::newRow("R(5,2)") << "R" << 2.0 << 0.0 << 5.0 << 0 << 0.79394597;
    QTest::newRow("S0(again)") << "S0" << 0.0 << 0.0 << 0.0 << 1 << 0.40255;
    QTest::newRow("S0(easy)") << "S0" << 0.0 << 0.0 << 0.0 << 4 << 15.69105;
    QTest::newRow("D0(again)") << "D0" << 0.0 << 0.0 << 0.0 << 1 << 7.1949;
    // D0(good) is derived from D0(again): D0(g) = 7.1949 − e^(0.5345·(g−1)) + 1. At g=1 the
    // exponential is 1, giving 7.1949. At g=3 the exponent is 2·0.5345.
    QTest::newRow("D0(good)") << "D0" << 0.0 << 0.0 << 0.0 << 3 << 7.1949 - std::exp(2 * 0.5345) + 1;
    QTest::newRow("D' from 5, again") << "D" << 0.0 << 5.0 << 0.0 << 1 << 6.607035;
    QTest::newRow("D' from 5, hard") << "D" << 0.0 << 5.0 << 0.0 << 2 << 5.7994337;
    QTest::newRow("D' from 5, good") << "D" << 0.0 << 5.0 << 0.0 << 3 << 4.9918327;
    QTest::newRow("D' from 5, easy") << "D" << 0.0 << 5.0 << 0.0 << 4 << 4.1842318;
    QTest::newRow("success S5 D2 R0.8 hard") << "success" << 5.0 << 2.0 << 0.8 << 2 << 14.121894;
    QTest::newRow("success S5 D3 R0.7 good") << "success" << 5.0 << 3.0 << 0.7 << 3 << 60.40441;
    QTest::newRow("success S5 D4 R0.6 easy") << "success" << 5.0 << 4.0 << 0.6 << 4 << 208.97597;
    QTest::newRow("lapse S5 D1 R0.9") << "lapse" << 5.0 << 1.0 << 0.9 << 1 << 1.7028502;
    QTest::newRow("lapse S5 D2 R0.8") << "lapse" << 5.0 << 2.0 << 0.8 << 1 << 1.9798818;
    QTest::newRow("lapse S5 D3 R0.7") << "lapse" << 5.0 << 3.0 << 0.7 << 1 << 2.3759942;
    QTest::newRow("lapse S5 D4 R0.6") << "lapse" << 5.0 << 4.0 << 0.6 << 1 << 2.8885393;
    QTest::newRow("same day S5 again") << "short" << 5.0 << 0.0 << 0.0 << 1 << 2.5051427;
    QTest::newRow("same day S5 hard") << "short" << 5.0 << 0.0 << 0.0 << 2 << 4.199207;
    QTest::newRow("same day S5 good") << "short" << 5.0 << 0.0 << 0.0 << 3 << 7.038856;
    QTest::newRow("same day S5 easy") << "short" << 5.0 << 0.0 << 0.0 << 4 << 11.798775;
    // For a large stability the interval is still almost the stability: 121.01552 gives 121.01557.
    QTest::newRow("interval S121.01552") << "interval" << 121.01552 << 0.0 << 0.0 << 0 << 121.01557;
}

void TestReview::fsrsFunctions()
{
    QFETCH(QString, function);
    QFETCH(double, stability);
    QFETCH(double, difficulty);
    QFETCH(double, r);
    QFETCH(int, grade);
    QFETCH(double, expected);
    const auto g = static_cast<Fsrs::Grade>(grade);
    // actual starts at -1, so a misspelt function name fails near3 against every expected value in
    // the table.
    double actual = -1;
    if (function == QLatin1String("R"))
        actual = Fsrs::Retrievability(r, stability);
    else if (function == QLatin1String("S0"))
        actual = Fsrs::InitialStability(g);
    else if (function == QLatin1String("D0"))
        actual = Fsrs::InitialDifficulty(g);
    else if (function == QLatin1String("D"))
        actual = Fsrs::NextDifficulty(difficulty, g);
    else if (function == QLatin1String("success"))
        actual = Fsrs::StabilityAfterSuccess(stability, difficulty, r, g);
    else if (function == QLatin1String("lapse"))
        actual = Fsrs::StabilityAfterLapse(stability, difficulty, r);
    else if (function == QLatin1String("short"))
        actual = Fsrs::ShortTermStability(stability, g);
    else if (function == QLatin1String("interval"))
        actual = Fsrs::NextInterval(stability);
    QVERIFY2(near3(actual, expected), qPrintable(QString::number(actual, 'f', 6)));
}

// fsrs-rs test_next_interval: whole days for stability 1 at retention 0.1 .. 1.0.
void TestReview::intervalsByRetention()
{
    // ScheduledDays rounds to whole days for stability 1 at retention 0.1 to 1.0. Lower retention
    // gives longer intervals, 0.9 gives one day (matching R(1,1)=0.9), and 1.0 still gives at
    // least one day.
    QList<int> days;
    for (int i = 1; i <= 10; ++i)
        days << Fsrs::ScheduledDays(1.0, i / 10.0);
    QCOMPARE(days, (QList<int>{422, 102, 43, 22, 13, 8, 4, 2, 1, 1}));
}

void TestReview::grades_data()
{
    // Type IDs match the seed: 1 single choice, 2 multiple choice, 3 judgement, 4 Office.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("correct");
    // Grade 0 stands for GradeOf returning std::nullopt, meaning the answer is not scheduled.
    QTest::addColumn<int>("grade"); // 0: not scheduled
    QTest::newRow("single right") << 1 << "A" << "A" << 3;
    QTest::newRow("single wrong") << 1 << "B" << "A" << 1;
    QTest::newRow("judgement wrong") << 3 << "A" << "B" << 1;
    QTest::newRow("multiple right") << 2 << "A|C" << "A|C" << 3;
    // For multiple choice, a strict subset of the right letters is hard (2). Any wrong letter,
    // including extras beyond the right set, is again (1). A single-choice question never gets
    // partial credit, even against a multi-letter key.
    QTest::newRow("multiple, part of the right letters") << 2 << "A" << "A|C" << 2;
    QTest::newRow("multiple, a wrong letter among right ones") << 2 << "A|B" << "A|C" << 1;
    QTest::newRow("multiple, too many letters") << 2 << "A|B|C" << "A|C" << 1;
    QTest::newRow("single: no partly right") << 1 << "A" << "A|C" << 1;
    // An empty answer, an Office question and an unknown type all give no grade.
    QTest::newRow("no answer") << 1 << "" << "A" << 0;
    QTest::newRow("Office question") << 4 << "1" << "" << 0;
    QTest::newRow("unknown type") << 7 << "A" << "A" << 0;
}

void TestReview::grades()
{
    QFETCH(int, type);
    QFETCH(QString, answer);
    QFETCH(QString, correct);
    QFETCH(int, grade);
    const std::optional<Fsrs::Grade> g = ReviewBook::GradeOf(type, answer, correct);
    // std::nullopt maps to 0, so the ungraded rows compare against grade 0.
    QCOMPARE(g ? static_cast<int>(*g) : 0, grade);
}

// Both engines run the same steps, so the review SQL of each is checked against the same expected
// state.
void TestReview::bookAcrossDays_data()
{
    addEngines();
    QTest::newRow("embedded") << false;
    QTest::newRow("SQL Server") << true;
}

// One question through the book: in on a wrong answer, still in after a
// right answer the same day, out after right answers on separate days, back
// after a lapse. Every answer is one statement at most.
void TestReview::bookAcrossDays()
{
    auto e = engine();
    QVERIFY2(e->Failure.isEmpty(), qPrintable(e->Failure));
    Clock::Set(dayAt(0));
    // Load runs before the first answer. The question has no stored row yet.
    QVERIFY(ReviewBook::Load(kUser, kSubject));
    QVERIFY(stored(*e, 300).isEmpty());

    // Arguments here are user, subject, question, type, previous answer, new answer and correct
    // answer. Answering B against A is a lapse: the question enters the book due today with reps
    // 1, lapses 1 and last review today.
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 300, 1, QString(), QStringLiteral("B"), QStringLiteral("A")));
    QCOMPARE(stored(*e, 300), (QStringList{dateText(dayAt(0).date()), QStringLiteral("1"), QStringLiteral("1"), dateText(dayAt(0).date())}));
    int due = -1;
    QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
    QCOMPARE(due, 1);

    // Right a few minutes later: still in the book, due again on a later day.
    Clock::Advance(10 * 60 * 1000);
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 300, 1, QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A")));
    QStringList row = stored(*e, 300);
    QCOMPARE(row.value(1), QStringLiteral("2"));
    // StoredDate parses the stored due-date text. The whole row is joined into the failure
    // message.
    QVERIFY2(ReviewBook::StoredDate(row.value(0)) > dayAt(0).date(), qPrintable(row.join(QLatin1Char(','))));
    QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
    QCOMPARE(due, 0);
    // The same answer stored again (the question left once more) is no review.
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 300, 1, QStringLiteral("A"), QStringLiteral("A"), QStringLiteral("A")));
    QCOMPARE(stored(*e, 300).value(1), QStringLiteral("2"));

    // Right on each due day until it leaves; each answer one statement.
    int day = 0;
    int reviewDays = 0;
    while (!(row = stored(*e, 300)).value(0).isEmpty() && reviewDays < 20) {
        const QDate dueDay = ReviewBook::StoredDate(row.value(0));
        QVERIFY(dueDay.isValid());
        day = int(dayAt(0).date().daysTo(dueDay));
        Clock::Set(dayAt(day));
        QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
        QCOMPARE(due, 1);
        // Only the embedded fixture counts statements. On it, each RecordAnswer must send exactly
        // one statement; on the server only the state is checked.
        const int sentBefore = e->Embedded ? e->Embedded->Sent : 0;
        QVERIFY(ReviewBook::RecordAnswer(kUser, 300, kSubject, Fsrs::Grade::Good));
        if (e->Embedded)
            QCOMPARE(e->Embedded->Sent - sentBefore, 1);
        ++reviewDays;
    }
    // Leaving must take at least three good reviews and fewer than twenty.
    QVERIFY2(reviewDays >= 3 && reviewDays < 20, qPrintable(QString::number(reviewDays)));
    QVector<ReviewBook::State> states;
    QVERIFY(ReviewBook::States(kUser, kSubject, &states));
    QCOMPARE(states.size(), 1);
    QVERIFY(!states.at(0).InBook());
    // After leaving, the stability keeps recall at or above 0.9 after LeaveDays. The 1e-9 allows
    // for rounding right at the threshold.
    QVERIFY(Fsrs::Retrievability(ReviewBook::LeaveDays, states.at(0).Stability) >= 0.9 - 1e-9);
    QCOMPARE(states.at(0).LastReview, dayAt(day).date());
    QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
    QCOMPARE(due, 0);

    // Forgotten a week later: back in the book, due that day, one more lapse.
    Clock::Set(dayAt(day + 7));
    QVERIFY(ReviewBook::RecordAnswer(kUser, 300, kSubject, Fsrs::Grade::Again));
    QCOMPARE(stored(*e, 300),
             (QStringList{dateText(dayAt(day + 7).date()), QString::number(2 + reviewDays + 1), QStringLiteral("2"),
                          dateText(dayAt(day + 7).date())}));
    QVERIFY(ReviewBook::States(kUser, kSubject, &states));
    QVERIFY(states.at(0).Stability < 30);
    QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
    QCOMPARE(due, 1);
}

void TestReview::officeAndRightAnswersStayOut_data()
{
    addEngines();
    QTest::newRow("embedded") << false;
    QTest::newRow("SQL Server") << true;
}

// A question is scheduled only once it has been answered wrong. The Office question gets no grade,
// and the right judgement and the partly right multiple choice are not wrong, so none of the three
// gets a row.
void TestReview::officeAndRightAnswersStayOut()
{
    auto e = engine();
    QVERIFY2(e->Failure.isEmpty(), qPrintable(e->Failure));
    Clock::Set(dayAt(0));
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 400, 4, QString(), QStringLiteral("1"), QString()));
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 200, 3, QString(), QStringLiteral("B"), QStringLiteral("B")));
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 100, 2, QString(), QStringLiteral("A"), QStringLiteral("A|C")));
    QVERIFY(stored(*e, 400).isEmpty());
    QVERIFY(stored(*e, 200).isEmpty());
    QVERIFY(stored(*e, 100).isEmpty());
    // A partly right answer of a question in the book counts as "hard".
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 100, 2, QString(), QStringLiteral("B"), QStringLiteral("A|C")));
    // One day later a partly right answer, given after the earlier B, is a hard review with one
    // elapsed day.
    Clock::Set(dayAt(1));
    QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 100, 2, QStringLiteral("B"), QStringLiteral("A"), QStringLiteral("A|C")));
    QVector<ReviewBook::State> states;
    QVERIFY(ReviewBook::States(kUser, kSubject, &states));
    QCOMPARE(states.size(), 1);
    // The expected state is built independently: the entry state from Next for an again on day 0,
    // then a hard Review after one day. Reps 2 with lapses still 1 shows that hard is not a lapse.
    const auto entered = ReviewBook::Next(std::nullopt, 100, kSubject, Fsrs::Grade::Again, dayAt(0).date());
    const Fsrs::Memory hard = Fsrs::Review(true, {entered->Stability, entered->Difficulty}, 1, Fsrs::Grade::Hard);
    QVERIFY(near3(states.at(0).Stability, hard.Stability));
    QVERIFY(near3(states.at(0).Difficulty, hard.Difficulty));
    QCOMPARE(states.at(0).Lapses, 1);
    QCOMPARE(states.at(0).Reps, 2);
}

void TestReview::dueListAndPractice_data()
{
    addEngines();
    QTest::newRow("embedded") << false;
    QTest::newRow("SQL Server") << true;
}

// 55 questions due (the server's procedure counts days on the server's
// clock, so this runs on today's date): the practice takes the 50 of lowest
// predicted recall, in that order; one not due and one left are not taken.
void TestReview::dueListAndPractice()
{
    auto e = engine();
    QVERIFY2(e->Failure.isEmpty(), qPrintable(e->Failure));
    // The date comes from ReviewBook::Today with no clock set (cleanup reset it), matching the
    // server procedure's own clock.
    const QDate today = ReviewBook::Today();
    QStringList values;
    for (int i = 0; i < 55; ++i) {
        const int q = 1001 + i;
        // Last reviewed 1..55 days ago at stabilities that spread the recall.
        const QDate last = today.addDays(-(1 + (i * 7) % 55));
        // i%9 cycles the stability over nine values, from 1.0 up to 21.0 in steps of 2.5.
        const double stability = 1.0 + (i % 9) * 2.5;
        // Columns are user, subject, question, stability, difficulty 5, last review, due date,
        // reps 3 and lapses 1. The due date is today or one or two days ago (i%3), so all 55 are
        // due.
        values << QStringLiteral("(%1,%2,%3,%4,5,'%5','%6',3,1)")
                      .arg(kUser)
                      .arg(kSubject)
                      .arg(q)
                      .arg(stability)
                      .arg(dateText(last), dateText(today.addDays(-(i % 3))));
    }
    // 1056 is due in two days, so it is not due now but sets NextDue. 1057 has a NULL due date and
    // has left the book. 1058 belongs to another user. None of the three may be counted or taken.
    values << QStringLiteral("(%1,%2,1056,3,5,'%3','%4',2,1)").arg(kUser).arg(kSubject).arg(dateText(today.addDays(-1)), dateText(today.addDays(2)));
    values << QStringLiteral("(%1,%2,1057,40,5,'%3',NULL,6,1)").arg(kUser).arg(kSubject).arg(dateText(today.addDays(-60)));
    values << QStringLiteral("(%1,%2,1058,1,5,'%3','%3',1,1)").arg(kUser + 1).arg(kSubject).arg(dateText(today.addDays(-9)));
    QVERIFY(e->Exec(QStringLiteral("INSERT INTO T_QUESTION_REVIEW (F_USER_ID,F_SUBJECT_ID,F_QUESTION_ID,F_STABILITY,F_DIFFICULTY,"
                                   "F_LAST_REVIEW,F_DUE_DATE,F_REPS,F_LAPSES) VALUES ")
                    + values.join(QLatin1Char(','))));
    int due = 0;
    QVERIFY(ReviewBook::DueCount(kUser, kSubject, &due));
    QCOMPARE(due, 55);
    QVector<ReviewBook::State> list;
    QVERIFY(ReviewBook::DueList(kUser, kSubject, &list));
    // DueList is capped at PracticeSize even though 55 are due.
    QCOMPARE(list.size(), ReviewBook::PracticeSize);
    // The list must be sorted by ascending predicted recall, so the weakest question comes first.
    for (int i = 1; i < list.size(); ++i)
        QVERIFY(ReviewBook::Recall(list.at(i - 1), today) <= ReviewBook::Recall(list.at(i), today));
    // Nothing left out recalls worse than the last one taken.
    QVector<ReviewBook::State> all;
    QVERIFY(ReviewBook::States(kUser, kSubject, &all));
    // worse counts the due, in-book states whose recall is strictly below the last one taken.
    // Getting PracticeSize−1 means the only such states are the other taken ones, so nothing left
    // out recalls worse.
    int worse = 0;
    for (const ReviewBook::State& s : std::as_const(all))
        worse += s.InBook() && s.Due <= today && ReviewBook::Recall(s, today) < ReviewBook::Recall(list.last(), today);
    QCOMPARE(worse, ReviewBook::PracticeSize - 1);

    TQuery q;
    // CreateReviewExam is built from SqlText with the subject and user. It returns one row holding
    // the new exam's ID and question count.
    QVERIFY(Dm->OpenQuery(q, Build(CreateReviewExam, {{u"SubjectID", kSubject}, {u"UserID", kUser}})));
    QCOMPARE(q.RecordCount(), 1);
    q.First();
    QCOMPARE(q.AsInteger(QStringLiteral("F_QUESTION_COUNT")), ReviewBook::PracticeSize);
    const int exam = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    QStringList expected;
    for (const ReviewBook::State& s : std::as_const(list))
        expected << QString::number(s.QuestionID);
    // The exam's answer rows, in F_QUESTION_INDEX order, must repeat DueList's order exactly.
    QCOMPARE(e->Column(QStringLiteral("SELECT F_QUESTION_ID FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1 ORDER BY F_QUESTION_INDEX").arg(exam),
                       QStringLiteral("F_QUESTION_ID")),
             expected);
    // The stored kind must be 3, the same kind mainWindowShowsTheBook checks for the practice it
    // opens.
    QCOMPARE(e->Row(QStringLiteral("SELECT F_EXAM_KIND,F_SUBJECT_ID,F_USER_ID FROM T_EXAM WHERE F_EXAM_ID=%1").arg(exam),
                    {QStringLiteral("F_EXAM_KIND"), QStringLiteral("F_SUBJECT_ID"), QStringLiteral("F_USER_ID")}),
             (QStringList{QStringLiteral("3"), QString::number(kSubject), QString::number(kUser)}));
    QDate next;
    // NextDue gives the earliest due date still ahead, here 1056's in two days.
    QVERIFY(ReviewBook::NextDue(kUser, kSubject, &next));
    QCOMPARE(next, today.addDays(2));
}

void TestReview::nothingDue_data()
{
    addEngines();
    QTest::newRow("embedded") << false;
    QTest::newRow("SQL Server") << true;
}

// With an empty review table, CreateReviewExam returns no row and creates no exam. NextDue still
// succeeds, leaving the date invalid.
void TestReview::nothingDue()
{
    auto e = engine();
    QVERIFY2(e->Failure.isEmpty(), qPrintable(e->Failure));
    TQuery q;
    QVERIFY(Dm->OpenQuery(q, Build(CreateReviewExam, {{u"SubjectID", kSubject}, {u"UserID", kUser}})));
    QCOMPARE(q.RecordCount(), 0);
    QCOMPARE(e->Column(QStringLiteral("SELECT COUNT(*) AS N FROM T_EXAM"), QStringLiteral("N")), QStringList{QStringLiteral("0")});
    QDate next;
    QVERIFY(ReviewBook::NextDue(kUser, kSubject, &next));
    QVERIFY(!next.isValid());
}

// The review update fails: the answer is stored all the same, the failure
// is reported apart, and the book is rebuilt from the stored answers.
void TestReview::failedReviewKeepsAnswer()
{
    // Only the embedded fixture can inject failures, so this test has no SQL Server row.
    TEngine e(false, nullptr);
    Clock::Set(dayAt(0));
    // Exam 1 and its empty answer row 1 for question 300 are the row StoreAnswer updates below.
    e.Exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES (1,5,%1,'%2')")
               .arg(kUser)
               .arg(dayAt(0).toString(Qt::ISODate)));
    e.Exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_ANSWER_ID,F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX) VALUES (1,1,300,1)"));
    // While set, any statement containing this text fails with the fixture's "simulated failure"
    // message.
    e.Embedded->FailWhenContains = QStringLiteral("T_QUESTION_REVIEW");
    ReviewBook::AnswerStore store;
    store.AnswerID = 1;
    store.Status = 1;
    store.Answer = QStringLiteral("B");
    store.UserID = kUser;
    store.SubjectID = kSubject;
    store.QuestionID = 300;
    store.QuestionType = 1;
    store.CorrectAnswer = QStringLiteral("A");
    QString error, reviewError;
    // The answer update succeeded, so StoreAnswer returns true with error empty. The review
    // failure comes back only through reviewError.
    QVERIFY(ReviewBook::StoreAnswer(store, &error, &reviewError));
    QVERIFY(error.isEmpty());
    QCOMPARE(reviewError, QStringLiteral("simulated failure"));
    QCOMPARE(e.Row(QStringLiteral("SELECT F_USER_ANSWER,F_ANSWER_STATUS FROM T_EXAM_ANSWER WHERE F_ANSWER_ID=1"),
                   {QStringLiteral("F_USER_ANSWER"), QStringLiteral("F_ANSWER_STATUS")}),
             (QStringList{QStringLiteral("B"), QStringLiteral("1")}));
    // The trigger is cleared before reading because stored()'s own SELECT mentions
    // T_QUESTION_REVIEW and would fail too.
    e.Embedded->FailWhenContains.clear();
    QVERIFY(stored(e, 300).isEmpty());

    // The answer's own failure is the store's failure, and nothing is reviewed.
    e.Embedded->FailWhenContains = QStringLiteral("UPDATE T_EXAM_ANSWER");
    store.Answer = QStringLiteral("A");
    store.PreviousAnswer = QStringLiteral("B");
    QVERIFY(!ReviewBook::StoreAnswer(store, &error, &reviewError));
    e.Embedded->FailWhenContains.clear();
    QVERIFY(stored(e, 300).isEmpty());

    // Rebuild reads the stored answer B, since the second store failed. It gives the same day-0
    // lapse state as a live wrong answer.
    QVERIFY(ReviewBook::Rebuild(kUser, kSubject, &error));
    QCOMPARE(stored(e, 300), (QStringList{dateText(dayAt(0).date()), QStringLiteral("1"), QStringLiteral("1"), dateText(dayAt(0).date())}));
    // The next answer, a day later, continues from the rebuilt state.
    Clock::Set(dayAt(1));
    QVERIFY(ReviewBook::RecordAnswer(kUser, 300, kSubject, Fsrs::Grade::Good));
    QCOMPARE(stored(e, 300).value(1), QStringLiteral("2"));
}

// Rebuilding from the stored answers replays them day by day, each on its
// exam's day: the same state as answering them live.
void TestReview::rebuildFromAnswers()
{
    // The four exams fall on days 0, 0, 2 and 6. Question 300 is answered B, then A three times;
    // 200 is always right; 400 is an Office question.
    TEngine e(false, nullptr);
    const int days[] = {0, 0, 2, 6};
    const char* answers[] = {"B", "A", "A", "A"};
    for (int i = 0; i < 4; ++i) {
        e.Exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES (%1,5,%2,'%3')")
                   .arg(i + 1)
                   .arg(kUser)
                   .arg(dayAt(days[i]).toString(Qt::ISODate)));
        // F_ANSWER_ID is left out and assigned by the engine.
        e.Exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_ANSWER,F_ANSWER_STATUS) "
                              "VALUES (%1,300,1,'%2',1),(%1,200,2,'B',1),(%1,400,3,'x',1)")
                   .arg(i + 1)
                   .arg(QLatin1String(answers[i])));
    }
    QVERIFY(ReviewBook::Rebuild(kUser, kSubject));
    QVector<ReviewBook::State> rebuilt;
    QVERIFY(ReviewBook::States(kUser, kSubject, &rebuilt));

    // The table is wiped and the book forgotten, then the same answers are given live with the
    // clock on each exam day. Question 400 is not replayed, and rebuilt holding one state shows
    // Rebuild skipped it as well.
    e.Exec(QStringLiteral("DELETE FROM T_QUESTION_REVIEW"));
    ReviewBook::Forget();
    for (int i = 0; i < 4; ++i) {
        Clock::Set(dayAt(days[i]));
        QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 300, 1, QString(), QLatin1String(answers[i]), QStringLiteral("A")));
        QVERIFY(ReviewBook::AnswerStored(kUser, kSubject, 200, 3, QString(), QStringLiteral("B"), QStringLiteral("B")));
    }
    QVector<ReviewBook::State> live;
    QVERIFY(ReviewBook::States(kUser, kSubject, &live));
    QCOMPARE(rebuilt.size(), 1);
    QCOMPARE(live.size(), 1);
    QCOMPARE(rebuilt.at(0).QuestionID, 300);
    QVERIFY(near3(rebuilt.at(0).Stability, live.at(0).Stability));
    QVERIFY(near3(rebuilt.at(0).Difficulty, live.at(0).Difficulty));
    QCOMPARE(rebuilt.at(0).Due, live.at(0).Due);
    // Four answers to question 300 with one of them wrong give reps 4 and lapses 1.
    QCOMPARE(rebuilt.at(0).Reps, 4);
    QCOMPARE(rebuilt.at(0).Lapses, 1);
}

// A bank of the previous version gets the book in place, its rows kept.
void TestReview::upgradeAddsTheBook()
{
    // The old bank is the base schema plus upgrade scripts 2 to 4 from resources, marked version
    // 4, with one exam row to survive the upgrade.
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old-bank"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery q(db);
        QString script = Bank::SchemaText();
        for (int version = 2; version <= 4; ++version) {
            QFile upgrade(QStringLiteral(":/db/upgrade-%1.sql").arg(version));
            QVERIFY(upgrade.open(QIODevice::ReadOnly));
            script += QLatin1Char('\n') + QString::fromUtf8(upgrade.readAll());
        }
        for (const QString& statement : Bank::SplitScript(script))
            QVERIFY2(q.exec(statement), qPrintable(statement));
        QVERIFY(q.exec(QStringLiteral("UPDATE T_SCHEMA_VERSION SET F_VERSION=4")));
        QVERIFY(q.exec(QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME) VALUES (40,5,7,'2026-01-02T03:04:05')")));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old-bank"));
    // LatestVersion of at least 5 guarantees an upgrade is still pending for the version-4 file.
    QVERIFY(Bank::LatestVersion() >= 5);

    // Opening through TDbConnection brings the file to LatestVersion. The ReviewStates query then
    // runs with an F_DUE_DATE column and no rows, and the exam row is still there.
    auto connection = TDbConnection::Embedded(file);
    QString error;
    QVERIFY2(connection->Open(&error), qPrintable(error));
    TQuery q;
    QVERIFY(connection->Run(QStringLiteral("SELECT MAX(F_VERSION) AS V FROM T_SCHEMA_VERSION"), true, q, &error));
    QCOMPARE(q.AsInteger(QStringLiteral("V")), Bank::LatestVersion());
    QVERIFY2(connection->Run(Build(TDbConnection::Engine::Embedded, ReviewStates, {{u"UserID", kUser}, {u"SubjectID", kSubject}}), true, q, &error),
             qPrintable(error));
    QCOMPARE(q.RecordCount(), 0);
    QVERIFY(q.FieldNames().contains(QStringLiteral("F_DUE_DATE")));
    QVERIFY(connection->Run(QStringLiteral("SELECT F_EXAM_ID FROM T_EXAM"), true, q, &error));
    QCOMPARE(q.RecordCount(), 1);
}

// Page 3 and the status line: the due count, the two columns (sortable by
// what they mean, not by their text), and the practice button with nothing due.
void TestReview::mainWindowShowsTheBook()
{
    // The modal hook records each dialog's class name and rejects it, so no window blocks the
    // test.
    TEngine e(false, nullptr);
    TBoxRecorder boxes;
    QStringList windows;
    TestHooks::ModalWindow.Set([&windows](QDialog* dialog) {
        windows << QString::fromLatin1(dialog->metaObject()->className());
        return int(QDialog::Rejected);
    });
    Dm->UserID = kUser;
    Dm->UserTelNo = QStringLiteral("13800138000");
    Settings::WriteSubject(kSubject, QStringLiteral("一级MS"), nullptr);
    Clock::Set(dayAt(0));
    const QString d = dateText(dayAt(0).date());
    // Three states are stored. 300 is due today (last reviewed 3 days ago, S 2). 100 was reviewed
    // today and is due in two days (S 2.5). 200 has left the book (due NULL, reviewed 10 days ago,
    // S 40).
    e.Exec(QStringLiteral("INSERT INTO T_QUESTION_REVIEW (F_USER_ID,F_SUBJECT_ID,F_QUESTION_ID,F_STABILITY,F_DIFFICULTY,F_LAST_REVIEW,"
                          "F_DUE_DATE,F_REPS,F_LAPSES) VALUES (7,11,300,2,6,'%1','%2',3,1),(7,11,100,2.5,6,'%3','%4',2,1),"
                          "(7,11,200,40,5,'%5',NULL,6,1)")
               .arg(dateText(dayAt(-3).date()), d, d, dateText(dayAt(2).date()), dateText(dayAt(-10).date())));
    // Collect IDs 1 to 4 are what column 0 shows. Collect 1 is question 1001, which has no review
    // state.
    e.Exec(QStringLiteral("INSERT INTO T_USER_COLLECT(F_COLLECT_ID,F_SUBJECT_ID,F_QUESTION_ID,F_USER_ID) VALUES "
                          "(1,11,1001,7),(2,11,300,7),(3,11,100,7),(4,11,200,7)"));
    TFrmMain w;
    auto* status = get<QLabel>(&w, "LBReviewDueStatus");
    // Only question 300 is due today, so the count is 1.
    QCOMPARE(status->text(), QStringLiteral("今日待复习 1 题"));
    w.btn3Click();
    QCOMPARE(get<QLabel>(&w, "LBReviewDue")->text(), QStringLiteral("今日待复习 1 题"));
    auto* lv3 = get<QTreeWidget>(&w, "Lv3");
    QCOMPARE(lv3->topLevelItemCount(), 4);
    const auto columnTexts = [lv3](int column) {
        QStringList out;
        for (int i = 0; i < lv3->topLevelItemCount(); ++i)
            out << lv3->topLevelItem(i)->text(column);
        return out;
    };
    // percent rounds the recall to a whole percent, the same way the list is expected to show it.
    const auto percent = [](double days, double s) { return QStringLiteral("%1%").arg(qRound(Fsrs::Retrievability(days, s) * 100)); };
    // The columns are checked in collect-ID order: 1001, then 300 due today, then 100 due in two
    // days, then 200 marked as left. Question 1001 shows nothing in either column.
    QCOMPARE(columnTexts(4), (QStringList{QString(), QStringLiteral("今天"), dateText(dayAt(2).date()), QStringLiteral("已掌握")}));
    QCOMPARE(columnTexts(5), (QStringList{QString(), percent(3, 2), QStringLiteral("100%"), percent(10, 40)}));
    // By mastery: lowest first, the question without a state last.
    lv3->sortByColumn(5, Qt::AscendingOrder);
    QCOMPARE(columnTexts(0), (QStringList{"2", "4", "3", "1"}));
    // Due-date order puts today first, then the later date, then left the book, then no state.
    lv3->sortByColumn(4, Qt::AscendingOrder);
    QCOMPARE(columnTexts(0), (QStringList{"2", "3", "4", "1"}));
    // Column 0 sorts numerically by collect ID.
    lv3->sortByColumn(0, Qt::DescendingOrder);
    QCOMPARE(columnTexts(0), (QStringList{"4", "3", "2", "1"}));

    // The due question reviewed: nothing is due, the box names the next day.
    Clock::Set(dayAt(0).addSecs(60));
    QVERIFY(ReviewBook::RecordAnswer(kUser, 300, kSubject, Fsrs::Grade::Good));
    boxes.Boxes.clear();
    get<QPushButton>(&w, "BtnReviewPractice")->click();
    QCOMPARE(boxes.Take(), (QVector<TBox>{{QStringLiteral("提示信息"),
                                           QStringLiteral("今天没有需要复习的试题！下次复习日期：") + dateText(dayAt(2).date()),
                                           TBsDlg::Icon::Information}}));
    QVERIFY(windows.isEmpty());
    // The status label is checked without any refresh call after the review.
    QCOMPARE(status->text(), QStringLiteral("今日待复习 0 题"));

    // Two days on, the due one opens as a practice without time limit.
    Clock::Set(dayAt(2));
    get<QPushButton>(&w, "BtnReviewPractice")->click();
    QCOMPARE(windows, QStringList{QStringLiteral("TFrmExam")});
    QCOMPARE(e.Row(QStringLiteral("SELECT F_EXAM_KIND,F_QUESTION_COUNT FROM V_USER_EXAM"), {QStringLiteral("F_EXAM_KIND"), QStringLiteral("F_QUESTION_COUNT")}),
             (QStringList{QStringLiteral("3"), QStringLiteral("1")}));
    // The hook is cleared so later tests do not have dialogs intercepted.
    TestHooks::ModalWindow.Set({});
}

// QApplication is needed because the test builds widgets. qExec runs the private slots in
// declaration order.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    TestReview test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_review.moc"
