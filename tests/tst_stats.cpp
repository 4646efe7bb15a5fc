// Progress and readiness: the readiness model on tables of cases, and the
// statistics statements on both engines (the embedded bank and SQL Server
// through the loopback TDS stand-in).

#include "DbQuery.h"
#include "ProgramFolder.h"
#include "Readiness.h"
#include "SqlText.h"
#include "StatsStore.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "UnDm.h"
#include "browse/PageLogic.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>

using namespace Readiness;

// Registering these list types lets them serve as QTest data columns, so the _data slots can fill
// them and the tests can read them back with QFETCH.
Q_DECLARE_METATYPE(QList<Readiness::DayCount>)
Q_DECLARE_METATYPE(QList<Readiness::PaperItem>)
Q_DECLARE_METATYPE(QList<Readiness::Mock>)

namespace {
// Builds a choice-question count in which every answered question counts as one question, so
// questions and answered carry the same number. For example, day(1, 0, 100, 80) is topic 1,
// answered today, 100 answers with 80 right.
DayCount day(int topic, double age, int answered, double right)
{
    DayCount c;
    c.topic = topic;
    c.ageDays = age;
    c.questions = answered;
    c.answered = answered;
    c.right = right;
    return c;
}
// The same record, used for Office work: questions is the number of Office questions, answered
// holds the points they were worth and right the points earned. For example, office(kExcel, 0, 1,
// 20, 6) is one Excel question, 6 of 20 points.
DayCount office(int skill, double age, int questions, double points, double passed)
{
    DayCount c;
    c.topic = skill;
    c.ageDays = age;
    c.questions = questions;
    c.answered = points;
    c.right = passed;
    return c;
}
// Ten choice questions of 2 points per topic named, and the Office questions.
QList<PaperItem> paper(const QList<int>& topics, const QList<int>& officeSkills = {})
{
    // For example, paper({1, 2}, {kWord}) gives 21 items: twenty 2-point choice questions (40
    // points) and one 20-point Word question, 60 points in all.
    QList<PaperItem> items;
    for (int t : topics)
        for (int i = 0; i < 10; ++i)
            items.append({t, 2});
    for (int s : officeSkills)
        items.append({s, 20});
    return items;
}
// ageDays is how many days before today the mock was sat, and percent is its score out of 100.
Mock mock(double age, double percent)
{
    Mock m;
    m.ageDays = age;
    m.percent = percent;
    return m;
}

// A small subject 11: topic papers 6 (专题A, first) and 5 (专题B), mock paper 9.
// 103 is in both topic papers and counts under the first; 104 only in the
// mock (其他); 201 an Excel question with 10 check points for its 20, 202 a
// Word question of 10 without check points; 301 belongs to subject 21.
const char* const kBank[] = {
    "T_USER (F_USER_ID,F_USER_NAME,F_PASSWORD,F_TEL_NO)|(7,'u7','p','13900000007'),(8,'u8','p','13900000008')",
    "T_DICT_LEVEL (F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG)|(1,'一级',1)",
    "T_DICT_SUBJECT (F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG)|(11,'一级MS',1,1),(21,'二级',1,1)",
    "T_PAPER (F_PAPER_ID,F_SUBJECT_ID,F_PAPER_TYPE_ID,F_PAPER_INDEX,F_PAPER_NAME,F_PAPER_SCORE,F_PASS_SCORE,F_EXAM_TIME)|"
    "(5,11,1,2,'专题B：网络',4,2,30),(6,11,1,1,'专题A：基础',6,4,30),(9,11,2,1,'模拟一',36,21.6,90),(10,21,1,1,'别科',2,1,30)",
    "T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER,F_QUESTION_FILE)|"
    "(101,1,'一',2,'a|b','A',''),(102,1,'二',2,'a|b','B',''),(103,3,'三',2,'对|错','A',''),(104,1,'四',2,'a|b','A',''),"
    "(105,1,'五',2,'a|b','A',''),(201,4,'表格',20,'','','office/e/销售.xlsx'),(202,4,'文档',10,'','','office/w/简史.docx'),"
    "(301,1,'别',2,'a|b','A','')",
    "T_PAPER_QUESTION (F_PAPER_ID,F_QUESTION_ID,F_QUESTION_INDEX)|(6,101,1),(6,102,2),(6,103,3),(5,103,1),(5,105,2),"
    "(9,101,1),(9,103,2),(9,104,3),(9,201,4),(9,202,5),(10,301,1)",
    "T_QUESTION_CHECK (F_QUESTION_ID,F_CHECK_ORDER,F_FILE_NAME,F_CHECK_KIND,F_POINTS)|(201,1,'销售.xlsx','excel.formula',4),"
    "(201,2,'销售.xlsx','excel.chart.type',6)",
};

// One exam row: id, paper (0 without), user, kind, subject (0: the paper's),
// finish time ("" not submitted), seconds, then answers "question:score:status".
struct ExamRow {
    // Also becomes F_EXAM_ID and the first column of each answer row, so it must differ between
    // the rows added to one engine.
    int id;
    int paper;
    int user;
    // Goes into F_EXAM_KIND unchanged; the rows here use 0, except the practice of wrong
    // questions, which uses 2.
    int kind;
    int subject;
    const char* finished;
    int seconds;
    // Space-separated entries split on ':' by Add; the score is summed into the exam's total and
    // the status is stored as given.
    const char* answers;
};

// Builds the bank of kBank on either engine and adds exams to it. After construction Dm is the
// module to query and Failure is empty only if every step succeeded; callers check Failure before
// using Dm.
class TEngine
{
public:
    TEngine(bool server, TTdsServer* tds)
    {
        QStringList statements;
        if (server) {
            // On the server path the program folder is pointed at a temporary directory that lives
            // as long as this engine.
            SetProgramFolder(m_dir.path());
            m_module = std::make_unique<TDm>(nullptr, tds->Connection());
            Dm = m_module.get();
            // A failed connection leaves its reason in Failure and returns early, so m_server
            // stays false and no rows are written.
            if (!m_module->Connect(&Failure))
                return;
            // The TDS server is shared by all tests, so each server engine first empties the
            // tables. Rows that refer to others (checks, answers, paper links) go before the rows
            // they refer to, and subjects go before levels.
            for (const char* t : {"T_QUESTION_CHECK", "T_EXAM_ANSWER", "T_EXAM", "T_PAPER_QUESTION", "T_PAPER", "T_QUESTION",
                                  "T_DICT_SUBJECT", "T_DICT_LEVEL", "T_USER"})
                statements << QStringLiteral("DELETE FROM %1").arg(QString::fromLatin1(t));
        }
        // Each entry is "TABLE (columns)|values". section(…, 1) runs to the end of the string, so
        // bars inside values such as 'a|b' stay in the VALUES text.
        for (const char* row : kBank) {
            const QString text = QString::fromUtf8(row);
            const QString table = text.section(QLatin1Char('|'), 0, 0);
            const QString insert = QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, text.section(QLatin1Char('|'), 1));
            // For example, "T_USER (F_USER_ID,…)" gives the name T_USER, which the IDENTITY_INSERT
            // statements need without the column list.
            const QString name = table.section(QLatin1Char(' '), 0, 0);
            // On the server, explicit ids are written inside IDENTITY_INSERT ON/OFF for every
            // table except the two link tables, which are inserted plainly.
            const bool identity = server && name != QLatin1String("T_PAPER_QUESTION") && name != QLatin1String("T_QUESTION_CHECK");
            statements << (identity ? QStringLiteral("SET IDENTITY_INSERT %1 ON;%2;SET IDENTITY_INSERT %1 OFF").arg(name, insert) : insert);
        }
        // The embedded bank receives only the inserts, with no deletes. The fixture owns its
        // module and Dm borrows it.
        if (!server) {
            m_embedded = std::make_unique<TBankFixture>(statements);
            Dm = m_embedded->Module.get();
            return;
        }
        // The first failing statement stops the load with Failure set. m_server becomes true only
        // after all statements ran, and Add reads that flag to decide on IDENTITY_INSERT.
        for (const QString& sql : statements)
            if (!Exec(sql))
                return;
        m_server = true;
    }
    // Runs one statement with no result set. On failure Failure holds the statement followed by
    // the engine's error, so a QVERIFY2 message shows which SQL broke.
    bool Exec(const QString& sql)
    {
        TQuery q;
        QString error;
        if (Dm->ExecQuery(q, sql, &error))
            return true;
        Failure = sql + QStringLiteral(": ") + error;
        return false;
    }
    // Inserts the exam row and then its answers in one multi-row INSERT. The && stops after a
    // failed exam insert, and an exam without answers skips the second statement.
    bool Add(const ExamRow& e)
    {
        const QString finished = QString::fromLatin1(e.finished);
        double total = 0;
        QStringList answers;
        int index = 0;
        // For kOneMock the scores 2+0+0+10+10 sum to a total of 22, which is the 22/36 the figures
        // expect for that mock.
        for (const QString& a : QString::fromLatin1(e.answers).split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QStringList f = a.split(QLatin1Char(':'));
            total += f.at(1).toDouble();
            // Chained arg() fills the lowest remaining marker: id, question and index (counting
            // from 1) take %1–%3, and the two-string arg fills score and status.
            answers << QStringLiteral("(%1,%2,%3,%4,%5)").arg(e.id).arg(f.at(0)).arg(++index).arg(f.at(1), f.at(2));
        }
        // The start time is fixed. An unsubmitted row (empty finished) gets NULL for both end time
        // and total, and subject 0 becomes NULL.
        const QString exam = QStringLiteral("INSERT INTO T_EXAM (F_EXAM_ID,F_PAPER_ID,F_USER_ID,F_START_TIME,F_END_TIME,F_USED_SECONDS,"
                                            "F_TOTAL_SCORE,F_EXAM_KIND,F_SUBJECT_ID) VALUES (%1,%2,%3,'2026-11-01 08:00:00',%4,%5,%6,%7,%8)")
                                 .arg(e.id)
                                 .arg(e.paper)
                                 .arg(e.user)
                                 .arg(finished.isEmpty() ? QStringLiteral("NULL") : QLatin1Char('\'') + finished + QLatin1Char('\''))
                                 .arg(e.seconds)
                                 .arg(finished.isEmpty() ? QStringLiteral("NULL") : QString::number(total))
                                 .arg(e.kind)
                                 .arg(e.subject > 0 ? QString::number(e.subject) : QStringLiteral("NULL"));
        // The exam row needs IDENTITY_INSERT only on the server and only once the bank loaded
        // there (m_server).
        return Exec(m_server ? QStringLiteral("SET IDENTITY_INSERT T_EXAM ON;%1;SET IDENTITY_INSERT T_EXAM OFF").arg(exam) : exam)
               && (answers.isEmpty()
                   || Exec(QStringLiteral("INSERT INTO T_EXAM_ANSWER (F_EXAM_ID,F_QUESTION_ID,F_QUESTION_INDEX,F_USER_SCORE,F_ANSWER_STATUS) VALUES ")
                           + answers.join(QLatin1Char(','))));
    }

    // Not owned: it points at m_module on the server path or at the fixture's module on the
    // embedded one.
    TDm* Dm = nullptr;
    QString Failure;

private:
    bool m_server = false;
    QTemporaryDir m_dir;
    std::unique_ptr<TBankFixture> m_embedded;
    std::unique_ptr<TDm> m_module;
};

// A fixed today makes the ages of the rows and the activity window independent of the clock.
const QDate kToday(2026, 11, 10);

// The exams of the cases. 1: a mock of user 7 on 11-02: 101 right, 103 wrong,
// 104 not answered, Excel 10 of 20 points, Word full. 2: the same user's
// unsubmitted mock. 3: user 8's mock. 4: a topic practice of 专题A on 11-09.
// 5: a mock on 11-09, all right but Excel. 6: a practice of wrong questions
// (no paper) on 11-10. 7: a mock of subject 21's paper.
const ExamRow kOneMock{1, 9, 7, 0, 0, "2026-11-02 10:00:00", 1800, "101:2:1 103:0:1 104:0:0 201:10:1 202:10:1"};
// Its empty finish time gives NULL end time and total, so none of its answers should count.
const ExamRow kOpenMock{2, 9, 7, 0, 0, "", 600, "101:0:1 103:2:1"};
const ExamRow kOtherUser{3, 9, 8, 0, 0, "2026-11-03 10:00:00", 900, "101:2:1 103:2:1"};
const ExamRow kTopicPractice{4, 6, 7, 0, 0, "2026-11-09 09:00:00", 300, "101:2:1 102:0:1 103:2:1"};
// Scores 2+2+2+4+10 total 20, the second mock's 20/36. The finish time is written with a 'T'
// separator, unlike the other rows.
const ExamRow kSecondMock{5, 9, 7, 0, 0, "2026-11-09T20:30:00", 2400, "101:2:1 103:2:1 104:2:1 201:4:1 202:10:1"};
// It has no paper, so its subject, 11, is given explicitly, and its kind is 2.
const ExamRow kWrongPractice{6, 0, 7, 2, 11, "2026-11-10 07:00:00", 120, "103:2:1"};
const ExamRow kOtherSubject{7, 10, 7, 0, 0, "2026-11-04 10:00:00", 60, "301:2:1"};
} // namespace

// Lets the exam lists be a data column of figures_data.
Q_DECLARE_METATYPE(QList<ExamRow>)

class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void recencyHalvesEveryHalfLife();
    void shrinksFewAnswersTowardOverall();
    void recentAnswersWeighMore();
    void officeSharesFormTheirOwnPool();
    void distributionOfScore();
    // QTest runs each _data slot first and then calls the slot of the same name once per row it
    // added.
    void assess_data();
    void assess();
    void focusOnWeakTopicWorthMostPoints();
    void texts();
    // Runs once before the first test; cleanupTestCase runs once after the last.
    void initTestCase();
    void cleanupTestCase();
    void figures_data();
    void figures();
    void topicPractice_data();
    void topicPractice();
    void tkstatsOnServer();

private:
    // One TDS server for the whole run. The tests that use it build a fresh TEngine, which clears
    // the tables first.
    std::unique_ptr<TTdsServer> m_tds;
};

// The weights fit 0.5 raised to age/14: 1 today, 0.5 at 14 days, 0.25 at 28. Negative ages clamp
// to 1.
void TestStats::recencyHalvesEveryHalfLife()
{
    QCOMPARE(RecencyWeight(0), 1.0);
    QCOMPARE(RecencyWeight(14), 0.5);
    QCOMPARE(RecencyWeight(28), 0.25);
    // An answer from the future (a clock set back) counts as today's.
    QCOMPARE(RecencyWeight(-3), 1.0);
}

void TestStats::shrinksFewAnswersTowardOverall()
{
    // Topic 1: 100 answers, 80 right; topic 2: 2 answers, both wrong.
    const Rates r = EstimateRates({day(1, 0, 100, 80), day(2, 0, 2, 0)}, {1, 2, 3});
    // The expected overall rate adds one right answer in two extra ones to the pooled counts:
    // (80+1)/(102+2) ≈ 0.779.
    const double overall = (80.0 + 1) / (102 + 2);
    QVERIFY(qFuzzyCompare(r.overall, overall));
    // Each topic is pulled toward the overall rate by kPriorAnswers pseudo-answers at that rate,
    // so 100 answers barely move while 2 answers move a lot.
    QVERIFY(qFuzzyCompare(r.P(1), (80 + kPriorAnswers * overall) / (100 + kPriorAnswers)));
    QVERIFY(qFuzzyCompare(r.P(2), (0 + kPriorAnswers * overall) / (2 + kPriorAnswers)));
    // Two wrong answers pull a topic down, but nowhere near 0.
    QVERIFY(r.P(2) > 0.5 && r.P(2) < overall);
    // Never practised: the overall rate itself.
    QCOMPARE(r.P(3), r.overall);
    // questions counts the real answers across all topics, 100 + 2, without the prior.
    QCOMPARE(r.questions, 102);
}

void TestStats::recentAnswersWeighMore()
{
    // 20 wrong answers four weeks ago, 20 right ones today.
    const Rates r = EstimateRates({day(1, 28, 20, 0), day(1, 0, 20, 20)});
    const TopicRate* t = r.Find(1);
    QVERIFY(t);
    // Twenty answers four weeks old weigh 0.25 each (5), plus twenty today at 1 (20), so the
    // weight is 25. Only today's answers were right, so weightedRight is 20 and the weighted share
    // is 0.8 before shrinking.
    QCOMPARE(t->weight, 20 * 0.25 + 20.0);
    QCOMPARE(t->weightedRight, 20.0);
    QVERIFY(r.P(1) > 0.7); // unweighted it would be about one half
    // answered and right keep the raw, unweighted counts.
    QCOMPARE(t->answered, 40.0);
    QCOMPARE(t->right, 20.0);
}

void TestStats::officeSharesFormTheirOwnPool()
{
    // Choice questions all right; one Excel question with 6 of 20 points.
    const Rates r = EstimateRates({day(1, 0, 40, 40), office(kExcel, 0, 1, 20, 6)}, {1, kExcel, kWord});
    QVERIFY(r.overall > 0.95);
    // 6 of 20 points is a 0.3 share; the expected Office pool rate is its mean with the choice
    // overall rate.
    QVERIFY(qFuzzyCompare(r.overallOffice, (0.3 + r.overall) / 2));
    QVERIFY(r.P(kExcel) < r.overall);
    // Word never practised: the Office pool's rate, not the choice rate.
    QCOMPARE(r.P(kWord), r.overallOffice);
    QCOMPARE(r.questions, 40); // Office work is not counted as practice questions
}

// Only the topics' p values are set, so ScoreDistribution is tested apart from EstimateRates.
void TestStats::distributionOfScore()
{
    Rates r;
    TopicRate a;
    a.topic = 1;
    a.p = 0.5;
    TopicRate w;
    w.topic = kWord;
    w.p = 0.2;
    r.topics = {a, w};
    double step = 0;
    // Two 2-point questions at one half: 0, 2 or 4 points with 1/4, 1/2, 1/4.
    QVector<double> d = ScoreDistribution({{1, 2}, {1, 2}}, r, &step);
    // step is the width of one bucket. With 0.5, bucket i means i × 0.5 points, so 4 points is
    // bucket 8 and the vector has 9 entries, 0 to 8.
    QCOMPARE(step, 0.5);
    QCOMPARE(d.size(), 9);
    QCOMPARE(d.at(0), 0.25);
    QCOMPARE(d.at(4), 0.5);
    QCOMPARE(d.at(8), 0.25);
    // One Office question of 10 points: five parts of 2, binomial(5, 0.2).
    d = ScoreDistribution({{kWord, 10}}, r, &step);
    QCOMPARE(d.size(), 21);
    QVERIFY(qFuzzyCompare(d.at(0), std::pow(0.8, 5)));
    QVERIFY(qFuzzyCompare(d.at(4), 5 * 0.2 * std::pow(0.8, 4)));
    QVERIFY(qFuzzyCompare(d.at(20), std::pow(0.2, 5)));
    double sum = 0;
    for (double v : d)
        sum += v;
    QVERIFY(qFuzzyCompare(sum, 1.0));
    // Parts that are not whole half points: tenths.
    d = ScoreDistribution({{1, 1.3}}, r, &step);
    // 1.3 points is not a multiple of 0.5, so the step drops to 0.1: 13 steps plus the zero bucket
    // make 14 entries.
    QCOMPARE(step, 0.1);
    QCOMPARE(d.size(), 14);
}

void TestStats::assess_data()
{
    // When missing is non-empty the estimate must not be ready and must carry that text; the four
    // bounds are then not read.
    QTest::addColumn<QList<DayCount>>("counts");
    QTest::addColumn<QList<PaperItem>>("items");
    QTest::addColumn<QList<Mock>>("mocks");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<double>("expectedLow");
    QTest::addColumn<double>("expectedHigh");
    QTest::addColumn<double>("passLow");
    QTest::addColumn<double>("passHigh");

    // Twenty 2-point questions over topics 1 and 2 plus a 20-point Word question, 60 points.
    const QList<PaperItem> twoTopics = paper({1, 2}, {kWord});
    // Nothing at all asks for both a mock and 30 practised questions.
    QTest::newRow("no data") << QList<DayCount>() << twoTopics << QList<Mock>()
                             << QStringLiteral("再完成 1 次模拟考试、再练习 30 道题后显示") << 0.0 << 0.0 << 0.0 << 0.0;
    // A paper with no items yields the no-mock-paper text, even with practice and a mock.
    QTest::newRow("no mock paper") << QList<DayCount>{day(1, 0, 50, 40)} << QList<PaperItem>() << QList<Mock>{mock(0, 80)}
                                   << QStringLiteral("该科目还没有模拟卷") << 0.0 << 0.0 << 0.0 << 0.0;
    // 50 answers already exceed 30, so only the mock is asked for.
    QTest::newRow("practice without a mock") << QList<DayCount>{day(1, 0, 50, 40)} << twoTopics << QList<Mock>()
                                             << QStringLiteral("再完成 1 次模拟考试后显示") << 0.0 << 0.0 << 0.0 << 0.0;
    // 12 of 30 answers gives "18 more", and the mock already exists.
    QTest::newRow("a mock with little practice") << QList<DayCount>{day(1, 0, 12, 10)} << twoTopics << QList<Mock>{mock(0, 70)}
                                                 << QStringLiteral("再练习 18 道题后显示") << 0.0 << 0.0 << 0.0 << 0.0;
    // One topic, 75 % right, one mock at 75: the estimate sits near 75 and
    // well above a 60 % pass mark.
    QTest::newRow("one topic") << QList<DayCount>{day(1, 0, 40, 30)} << paper({1}) << QList<Mock>{mock(1, 75)}
                               << QString() << 70.0 << 78.0 << 0.8 << 1.0;
    QTest::newRow("all right") << QList<DayCount>{day(1, 0, 60, 60), day(2, 2, 60, 60), office(kWord, 1, 3, 60, 60)}
                               << twoTopics << QList<Mock>{mock(0, 100), mock(5, 100)} << QString() << 92.0 << 100.0 << 0.99
                               << 1.0;
    QTest::newRow("all wrong") << QList<DayCount>{day(1, 0, 60, 0), day(2, 2, 60, 0), office(kWord, 1, 3, 60, 0)}
                               << twoTopics << QList<Mock>{mock(0, 0), mock(5, 0)} << QString() << 0.0 << 8.0 << 0.0 << 0.01;
    // Topic 2 and Word never practised: they take the overall rates, and the
    // estimate still comes.
    QTest::newRow("a topic never practised") << QList<DayCount>{day(1, 0, 40, 24)} << twoTopics << QList<Mock>{mock(3, 58)}
                                             << QString() << 50.0 << 66.0 << 0.2 << 0.8;
    // Old mocks count less than recent ones: the candidate who has improved.
    QTest::newRow("improving") << QList<DayCount>{day(1, 0, 60, 54), day(2, 0, 60, 54), day(1, 60, 60, 20)}
                               << paper({1, 2}) << QList<Mock>{mock(0, 90), mock(60, 30), mock(61, 30), mock(62, 30)}
                               << QString() << 82.0 << 92.0 << 0.9 << 1.0;
}

// Runs Assess on each row with a 60 % pass mark and checks either the missing text or the ranges
// of the estimate.
void TestStats::assess()
{
    QFETCH(QList<DayCount>, counts);
    QFETCH(QList<PaperItem>, items);
    QFETCH(QList<Mock>, mocks);
    QFETCH(QString, missing);
    Input in;
    in.counts = counts;
    in.paper = items;
    in.mocks = mocks;
    in.passPercent = 60;
    const Estimate e = Assess(in);
    QCOMPARE(e.ready, missing.isEmpty());
    QCOMPARE(e.missing, missing);
    // When not ready the headline must be the missing text. When ready this compares Headline with
    // itself, so only the range checks below apply.
    QCOMPARE(Headline(e), missing.isEmpty() ? Headline(e) : missing);
    if (!e.ready)
        return;
    QFETCH(double, expectedLow);
    QFETCH(double, expectedHigh);
    QFETCH(double, passLow);
    QFETCH(double, passHigh);
    QVERIFY2(e.expected >= expectedLow && e.expected <= expectedHigh, qPrintable(QString::number(e.expected)));
    QVERIFY2(e.pPass >= passLow && e.pPass <= passHigh, qPrintable(QString::number(e.pPass)));
    // The 1e-9 allows rounding between the low/high bounds and the expected score.
    QVERIFY(e.low <= e.expected + 1e-9 && e.expected <= e.high + 1e-9);
    QVERIFY(e.low >= 0 && e.high <= 100);
    QVERIFY(e.high - e.low > 1); // a spread is always there
    QVERIFY(e.mocksUsed >= 1 && e.mocksUsed <= kRecentMocks);
    QVERIFY(e.focus.size() <= 2);
    // Every focus topic must have at least one item on the paper.
    for (int t : e.focus)
        QVERIFY(std::any_of(items.cbegin(), items.cend(), [t](const PaperItem& i) { return i.topic == t; }));
}

void TestStats::focusOnWeakTopicWorthMostPoints()
{
    // Topic 3 is as weak as topic 2 but has a single question on the paper;
    // the Excel question is worth 20 points and went badly. Topic 2 (ten
    // questions, 40 % against 65 % overall) gains more points than Excel (one
    // question, about 43 % against 55 % for Office), and both more than topic 3.
    QList<PaperItem> items = paper({1, 2});
    items.append({3, 2});
    items.append({kExcel, 20});
    Input in;
    // Raw shares: topic 1 72/80 (90 %), topics 2 and 3 16/40 (40 %), Excel 16 of 80 points (20 %)
    // over four questions, Word 72/80 (90 %).
    in.counts = {day(1, 0, 80, 72), day(2, 0, 40, 16), day(3, 0, 40, 16), office(kExcel, 0, 4, 80, 16),
                 office(kWord, 0, 4, 80, 72)};
    in.paper = items;
    in.mocks = {mock(0, 62), mock(7, 58)};
    in.passPercent = 60;
    const Estimate e = Assess(in);
    QVERIFY(e.ready);
    // Focus keeps paper-weighted gains in order: topic 2 first, Excel second, and topic 3 with its
    // single question is left out.
    QCOMPARE(e.focus, (QList<int>{2, kExcel}));
    // With the topics raised the chance would rise: the focus is not a tie.
    QVERIFY(e.pPass > 0.05 && e.pPass < 0.95);
    // FocusLine takes the display name of each topic from the callback. Without a third argument
    // the percentages are the estimate's own rates, rounded with lround.
    const QString line = FocusLine(e, [](int t) { return t == kExcel ? QStringLiteral("Excel") : QStringLiteral("专题%1").arg(t); });
    QCOMPARE(line, QStringLiteral("先练：专题2（%1%）、Excel（%2%）").arg(std::lround(e.rates.P(2) * 100)).arg(std::lround(e.rates.P(kExcel) * 100)));
}

void TestStats::texts()
{
    Estimate e;
    e.ready = true;
    e.expected = 67.6;
    e.low = 59.5;
    e.high = 76.2;
    e.pPass = 0.714;
    e.mocksUsed = 5;
    e.questionsUsed = 420;
    // The headline rounds every figure: 67.6 shows as 68, 59.5 as 60, 76.2 as 76 and 0.714 as 71
    // %.
    QCOMPARE(Headline(e), QStringLiteral("预计得分 68（60–76），通过概率 71%"));
    QCOMPARE(Basis(e), QStringLiteral("根据最近 5 次模拟考试和 420 道练习题"));
    // The part before the full-width colon is dropped; a name without one stays whole.
    QCOMPARE(ShortTopicName(QStringLiteral("专题二：Excel 函数与图表")), QStringLiteral("Excel 函数与图表"));
    QCOMPARE(ShortTopicName(QStringLiteral("其他")), QStringLiteral("其他"));
    // No focus topics give an empty line, not a bare prefix.
    QCOMPARE(FocusLine(Estimate(), [](int) { return QString(); }), QString());
    // The percentages shown beside the topics may be the page's accuracies.
    Estimate f;
    f.focus = {kExcel, 3};
    // The third callback supplies the shares shown: 0.484 is printed as 48 % and 0.55 as 55 %.
    QCOMPARE(FocusLine(f, [](int t) { return t == kExcel ? QStringLiteral("Excel") : QStringLiteral("网络基础"); },
                       [](int t) { return t == kExcel ? 0.484 : 0.55; }),
             QStringLiteral("先练：Excel（48%）、网络基础（55%）"));
}

void TestStats::initTestCase()
{
    m_tds = std::make_unique<TTdsServer>();
    // If the server cannot start, this fails the case and its Failure text says why.
    QVERIFY2(m_tds->Ready(), qPrintable(m_tds->Failure()));
}

void TestStats::cleanupTestCase()
{
    m_tds.reset();
}

// Every case is added twice, once for the embedded bank and once for the TDS server, and both
// engines must give the same figures.
void TestStats::figures_data()
{
    QTest::addColumn<bool>("server");
    QTest::addColumn<QList<ExamRow>>("exams");
    QTest::addColumn<int>("deleted");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<int>("papers");
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QStringList>("activity"); // "yyyy-MM-dd=n" of the days with answers

    // Lines are tab-separated as kind, label, value and share. With no submitted answers nothing
    // is practised, so both the mock and the 30 questions are missing.
    const QString noMock = QStringLiteral("readiness\t-\t再完成 1 次模拟考试、再练习 30 道题后显示");
    // 专题A shows 1/2 from 101 right and 103 wrong. 104 has status 0, so 其他 stays at 0/0. Excel
    // scored 10 of its 20 points, and that half is shown over its 4+6 = 10 check points as 5/10.
    // Word has no check points and shows its 10 of 10.
    const QStringList oneMock{QStringLiteral("mock\t2026-11-02\t模拟一\t22/36"),
                              QStringLiteral("topic\t专题A：基础\t1/2\t50%"),
                              QStringLiteral("topic\t专题B：网络\t0/0\t-"),
                              QStringLiteral("topic\t其他\t0/0\t-"),
                              QStringLiteral("office\tWord\t10/10\t100%"),
                              QStringLiteral("office\tExcel\t5/10\t50%"),
                              QStringLiteral("readiness\t-\t再练习 28 道题后显示")};
    // Two mocks, a topic practice and a practice without a paper: 专题A gets
    // 101 ×3 right, 103 ×4 with 3 right, 102 wrong; 其他 104 once right;
    // Excel 5 + 2 of 20 points; Word 20 of 20.
    const QStringList many{QStringLiteral("mock\t2026-11-02\t模拟一\t22/36"),
                           QStringLiteral("mock\t2026-11-09\t模拟一\t20/36"),
                           QStringLiteral("topic\t专题A：基础\t6/8\t75%"),
                           QStringLiteral("topic\t专题B：网络\t0/0\t-"),
                           QStringLiteral("topic\t其他\t1/1\t100%"),
                           QStringLiteral("office\tWord\t20/20\t100%"),
                           QStringLiteral("office\tExcel\t7/20\t35%"),
                           QStringLiteral("readiness\t-\t再练习 21 道题后显示")};
    const QList<ExamRow> manyExams{kOneMock, kOpenMock, kOtherUser, kTopicPractice, kSecondMock, kWrongPractice, kOtherSubject};
    // Exam 8, an all-wrong mock of user 7, is added and then deleted, so the expectations equal
    // those of manyExams.
    const QList<ExamRow> withDeleted{kOneMock, kOpenMock, kOtherUser, kTopicPractice, kSecondMock, kWrongPractice, kOtherSubject,
                                      ExamRow{8, 9, 7, 0, 0, "2026-11-05 10:00:00", 999, "101:0:1 103:0:1 104:0:1 201:0:1 202:0:1"}};
    const QStringList zeroLines{QStringLiteral("topic\t专题A：基础\t0/0\t-"), QStringLiteral("topic\t专题B：网络\t0/0\t-"),
                                QStringLiteral("topic\t其他\t0/0\t-"), QStringLiteral("office\tWord\t0/0\t-"),
                                QStringLiteral("office\tExcel\t0/0\t-"), noMock};
    for (bool server : {false, true}) {
        const char* engine = server ? "tds" : "embedded";
        QTest::addRow("%s: no exams", engine) << server << QList<ExamRow>() << 0 << zeroLines << 0 << 0 << QStringList();
        // Only exams that are not the user's, not submitted or of another subject.
        QTest::addRow("%s: nothing of his submitted here", engine)
            << server << QList<ExamRow>{kOpenMock, kOtherUser, kOtherSubject} << 0 << zeroLines << 0 << 0 << QStringList();
        QTest::addRow("%s: one paper, Office with and without check points", engine)
            << server << QList<ExamRow>{kOneMock} << 0 << oneMock << 1 << 1800 << QStringList{QStringLiteral("2026-11-02=4")};
        // Four submitted papers of user 7 in subject 11: exams 1, 4, 5 and 6. Their seconds are
        // 1800+300+2400+120 = 4620. Activity is 4 answers on 11-02 (104 unanswered), 3+5 on 11-09
        // and 1 on 11-10.
        QTest::addRow("%s: many papers", engine)
            << server << manyExams << 0 << many << 4 << 4620
            << QStringList{QStringLiteral("2026-11-02=4"), QStringLiteral("2026-11-09=8"), QStringLiteral("2026-11-10=1")};
        QTest::addRow("%s: a deleted exam", engine)
            << server << withDeleted << 8 << many << 4 << 4620
            << QStringList{QStringLiteral("2026-11-02=4"), QStringLiteral("2026-11-09=8"), QStringLiteral("2026-11-10=1")};
    }
}

// Loads the figures of user 7 in subject 11 as of kToday and compares the lines, the totals, the
// activity and the order of the weakest topics.
void TestStats::figures()
{
    QFETCH(bool, server);
    QFETCH(QList<ExamRow>, exams);
    QFETCH(int, deleted);
    QFETCH(QStringList, lines);
    QFETCH(int, papers);
    QFETCH(int, seconds);
    QFETCH(QStringList, activity);
    TEngine bank(server, m_tds.get());
    QVERIFY2(bank.Failure.isEmpty(), qPrintable(bank.Failure));
    for (const ExamRow& e : exams)
        QVERIFY2(bank.Add(e), qPrintable(bank.Failure));
    if (deleted > 0)
        QVERIFY2(bank.Exec(QStringLiteral("EXEC P_DELETE_EXAM %1,7").arg(deleted)) || server, qPrintable(bank.Failure));
    if (deleted > 0 && server) // the stand-in has no P_DELETE_EXAM: the rows go as the procedure removes them
        QVERIFY(bank.Exec(QStringLiteral("DELETE FROM T_EXAM_ANSWER WHERE F_EXAM_ID=%1").arg(deleted))
                && bank.Exec(QStringLiteral("DELETE FROM T_EXAM WHERE F_EXAM_ID=%1").arg(deleted)));
    Stats::Figures f;
    QString error;
    QVERIFY2(Stats::Load(*bank.Dm, 7, 11, kToday, &f, &error), qPrintable(error));
    QCOMPARE(Stats::TabLines(f), lines);
    QCOMPARE(f.papersSubmitted, papers);
    QCOMPARE(f.secondsPractised, qint64(seconds));
    // The activity window has kActivityDays entries and ends today, including days without
    // answers.
    QCOMPARE(f.activity.size(), Stats::kActivityDays);
    QCOMPARE(f.activity.last().day, kToday);
    QStringList days;
    int answered = 0;
    for (const Stats::DayActivity& d : f.activity) {
        answered += d.answered;
        // Only days with answers are listed, in the window's order, to compare with the expected
        // "day=count" strings.
        if (d.answered > 0)
            days << d.day.toString(Qt::ISODate) + QLatin1Char('=') + QString::number(d.answered);
    }
    QCOMPARE(days, activity);
    QCOMPARE(f.questionsAnswered, answered);
    QCOMPARE(f.mockPaperName, QStringLiteral("模拟一"));
    QCOMPARE(f.passPercent, 60.0);
    // The weakest topic leads; never practised ones first.
    const QList<Stats::TopicLine> weakest = f.WeakestFirst();
    for (int i = 1; i < weakest.size(); ++i)
        QVERIFY(!weakest.at(i - 1).Practised() || (weakest.at(i).Practised() && weakest.at(i - 1).Share() <= weakest.at(i).Share()));
}

void TestStats::topicPractice_data()
{
    QTest::addColumn<bool>("server");
    // Paper topics are given by their topic paper's id (6, 5); the constants stand for 其他 and the
    // Office skills.
    QTest::addColumn<int>("topic");
    QTest::addColumn<QStringList>("questions");
    for (bool server : {false, true}) {
        const char* engine = server ? "tds" : "embedded";
        // 101 right, 103 wrong at its latest answer, 102 never answered: in 专题A's order.
        QTest::addRow("%s: topic paper", engine) << server << 6 << QStringList{QStringLiteral("102"), QStringLiteral("103")};
        // 103 counts under 专题A, 105 never answered.
        QTest::addRow("%s: second topic", engine) << server << 5 << QStringList{QStringLiteral("105")};
        QTest::addRow("%s: only in the mock", engine) << server << int(Readiness::kOther) << QStringList{QStringLiteral("104")};
        QTest::addRow("%s: Excel with points lost", engine) << server << int(Readiness::kExcel) << QStringList{QStringLiteral("201")};
        QTest::addRow("%s: Word all earned", engine) << server << int(Readiness::kWord) << QStringList();
        QTest::addRow("%s: no such skill here", engine) << server << int(Readiness::kPowerPoint) << QStringList();
    }
}

// Adds three exams of which only kOneMock is user 7's submitted work, then asks for a practice of
// one topic. Expected are the questions never answered or wrong at their latest answer.
void TestStats::topicPractice()
{
    QFETCH(bool, server);
    QFETCH(int, topic);
    QFETCH(QStringList, questions);
    TEngine bank(server, m_tds.get());
    QVERIFY2(bank.Failure.isEmpty(), qPrintable(bank.Failure));
    // The open exam answers 103 right, but only submitted work counts.
    for (const ExamRow& e : {kOneMock, kOpenMock, kOtherUser})
        QVERIFY2(bank.Add(e), qPrintable(bank.Failure));
    int examId = -1, count = -1;
    QString error;
    // count is the number of questions in the new practice; examId is 0 when there are none.
    QVERIFY2(Stats::CreateTopicPractice(*bank.Dm, 11, 7, topic, &examId, &count, &error), qPrintable(error));
    QCOMPARE(count, int(questions.size()));
    if (questions.isEmpty()) {
        QCOMPARE(examId, 0);
        TQuery n;
        // With no questions no exam row is written, so T_EXAM still holds only the three added
        // exams.
        QVERIFY(bank.Dm->OpenQuery(n, QStringLiteral("SELECT COUNT(*) AS N FROM T_EXAM")));
        QCOMPARE(n.AsInteger(QStringLiteral("N")), 3);
        return;
    }
    // The three exams took ids 1 to 3, so a new exam must come after them.
    QVERIFY(examId > 3);
    TQuery exam;
    // Sorted by id descending, so the first row is the practice just created.
    QVERIFY(bank.Dm->OpenQuery(exam, QStringLiteral("SELECT F_EXAM_ID,F_EXAM_KIND,F_TOTAL_SCORE FROM V_USER_EXAM "
                                                     "WHERE F_USER_ID=7 AND F_SUBJECT_ID=11 ORDER BY F_EXAM_ID DESC")));
    QCOMPARE(exam.AsInteger(QStringLiteral("F_EXAM_ID")), examId); // newest first
    QCOMPARE(exam.AsInteger(QStringLiteral("F_EXAM_KIND")), int(PageLogic::TopicPractice));
    QCOMPARE(PageLogic::ExamName(PageLogic::TopicPractice, QString()), QStringLiteral("专题强化练习"));
    // The practice starts unsubmitted, and its NULL total reads as an empty string.
    QCOMPARE(exam.AsString(QStringLiteral("F_TOTAL_SCORE")), QString());
    TQuery ids;
    QVERIFY(bank.Dm->OpenQuery(ids, QStringLiteral("SELECT F_QUESTION_ID FROM V_EXAM_ANSWER WHERE F_EXAM_ID=%1").arg(examId)));
    QStringList got;
    for (ids.First(); !ids.Eof(); ids.Next())
        got << ids.AsString(QStringLiteral("F_QUESTION_ID"));
    QCOMPARE(got, questions);
}

// Runs the tkstats program against the TDS server for user 7 in subject 11. Its standard output
// must be the same lines as the oneMock case, each ending in a newline; the unsubmitted kOpenMock
// is ignored.
void TestStats::tkstatsOnServer()
{
    TEngine bank(true, m_tds.get());
    QVERIFY2(bank.Failure.isEmpty(), qPrintable(bank.Failure));
    for (const ExamRow& e : {kOneMock, kOpenMock})
        QVERIFY2(bank.Add(e), qPrintable(bank.Failure));
    QProcess p;
    p.start(QStringLiteral(TKSTATS_PATH), {QStringLiteral("--server"), QStringLiteral("%1,%2").arg(m_tds->Host()).arg(m_tds->Port()),
                                           QStringLiteral("--user"), QStringLiteral("7"), QStringLiteral("--subject"), QStringLiteral("11")});
    // Waits up to 30 seconds; a hang or crash fails here or on the exit code.
    QVERIFY(p.waitForFinished(30000));
    QCOMPARE(p.exitCode(), 0);
    QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()),
             QStringLiteral("mock\t2026-11-02\t模拟一\t22/36\ntopic\t专题A：基础\t1/2\t50%\ntopic\t专题B：网络\t0/0\t-\n"
                            "topic\t其他\t0/0\t-\noffice\tWord\t10/10\t100%\noffice\tExcel\t5/10\t50%\n"
                            "readiness\t-\t再练习 28 道题后显示\n"));
}

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
