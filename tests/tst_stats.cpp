// Progress and readiness: the readiness model on tables of cases.

#include "Readiness.h"

#include <QTest>

#include <cmath>

using namespace Readiness;

Q_DECLARE_METATYPE(QList<Readiness::DayCount>)
Q_DECLARE_METATYPE(QList<Readiness::PaperItem>)
Q_DECLARE_METATYPE(QList<Readiness::Mock>)

namespace {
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
    QList<PaperItem> items;
    for (int t : topics)
        for (int i = 0; i < 10; ++i)
            items.append({t, 2});
    for (int s : officeSkills)
        items.append({s, 20});
    return items;
}
Mock mock(double age, double percent)
{
    Mock m;
    m.ageDays = age;
    m.percent = percent;
    return m;
}
} // namespace

class TestStats : public QObject
{
    Q_OBJECT

private slots:
    void recencyHalvesEveryHalfLife();
    void shrinksFewAnswersTowardOverall();
    void recentAnswersWeighMore();
    void officeSharesFormTheirOwnPool();
    void distributionOfScore();
    void assess_data();
    void assess();
    void focusOnWeakTopicWorthMostPoints();
    void texts();
};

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
    const double overall = (80.0 + 1) / (102 + 2);
    QVERIFY(qFuzzyCompare(r.overall, overall));
    QVERIFY(qFuzzyCompare(r.P(1), (80 + kPriorAnswers * overall) / (100 + kPriorAnswers)));
    QVERIFY(qFuzzyCompare(r.P(2), (0 + kPriorAnswers * overall) / (2 + kPriorAnswers)));
    // Two wrong answers pull a topic down, but nowhere near 0.
    QVERIFY(r.P(2) > 0.5 && r.P(2) < overall);
    // Never practised: the overall rate itself.
    QCOMPARE(r.P(3), r.overall);
    QCOMPARE(r.questions, 102);
}

void TestStats::recentAnswersWeighMore()
{
    // 20 wrong answers four weeks ago, 20 right ones today.
    const Rates r = EstimateRates({day(1, 28, 20, 0), day(1, 0, 20, 20)});
    const TopicRate* t = r.Find(1);
    QVERIFY(t);
    QCOMPARE(t->weight, 20 * 0.25 + 20.0);
    QCOMPARE(t->weightedRight, 20.0);
    QVERIFY(r.P(1) > 0.7); // unweighted it would be about one half
    QCOMPARE(t->answered, 40.0);
    QCOMPARE(t->right, 20.0);
}

void TestStats::officeSharesFormTheirOwnPool()
{
    // Choice questions all right; one Excel question with 6 of 20 points.
    const Rates r = EstimateRates({day(1, 0, 40, 40), office(kExcel, 0, 1, 20, 6)}, {1, kExcel, kWord});
    QVERIFY(r.overall > 0.95);
    QVERIFY(qFuzzyCompare(r.overallOffice, (0.3 + r.overall) / 2));
    QVERIFY(r.P(kExcel) < r.overall);
    // Word never practised: the Office pool's rate, not the choice rate.
    QCOMPARE(r.P(kWord), r.overallOffice);
    QCOMPARE(r.questions, 40); // Office work is not counted as practice questions
}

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
    QCOMPARE(step, 0.1);
    QCOMPARE(d.size(), 14);
}

void TestStats::assess_data()
{
    QTest::addColumn<QList<DayCount>>("counts");
    QTest::addColumn<QList<PaperItem>>("items");
    QTest::addColumn<QList<Mock>>("mocks");
    QTest::addColumn<QString>("missing");
    QTest::addColumn<double>("expectedLow");
    QTest::addColumn<double>("expectedHigh");
    QTest::addColumn<double>("passLow");
    QTest::addColumn<double>("passHigh");

    const QList<PaperItem> twoTopics = paper({1, 2}, {kWord});
    QTest::newRow("no data") << QList<DayCount>() << twoTopics << QList<Mock>()
                             << QStringLiteral("再完成 1 次模拟考试、再练习 30 道题后显示") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("no mock paper") << QList<DayCount>{day(1, 0, 50, 40)} << QList<PaperItem>() << QList<Mock>{mock(0, 80)}
                                   << QStringLiteral("该科目还没有模拟卷") << 0.0 << 0.0 << 0.0 << 0.0;
    QTest::newRow("practice without a mock") << QList<DayCount>{day(1, 0, 50, 40)} << twoTopics << QList<Mock>()
                                             << QStringLiteral("再完成 1 次模拟考试后显示") << 0.0 << 0.0 << 0.0 << 0.0;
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
    QCOMPARE(Headline(e), missing.isEmpty() ? Headline(e) : missing);
    if (!e.ready)
        return;
    QFETCH(double, expectedLow);
    QFETCH(double, expectedHigh);
    QFETCH(double, passLow);
    QFETCH(double, passHigh);
    QVERIFY2(e.expected >= expectedLow && e.expected <= expectedHigh, qPrintable(QString::number(e.expected)));
    QVERIFY2(e.pPass >= passLow && e.pPass <= passHigh, qPrintable(QString::number(e.pPass)));
    QVERIFY(e.low <= e.expected + 1e-9 && e.expected <= e.high + 1e-9);
    QVERIFY(e.low >= 0 && e.high <= 100);
    QVERIFY(e.high - e.low > 1); // a spread is always there
    QVERIFY(e.mocksUsed >= 1 && e.mocksUsed <= kRecentMocks);
    QVERIFY(e.focus.size() <= 2);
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
    in.counts = {day(1, 0, 80, 72), day(2, 0, 40, 16), day(3, 0, 40, 16), office(kExcel, 0, 4, 80, 16),
                 office(kWord, 0, 4, 80, 72)};
    in.paper = items;
    in.mocks = {mock(0, 62), mock(7, 58)};
    in.passPercent = 60;
    const Estimate e = Assess(in);
    QVERIFY(e.ready);
    QCOMPARE(e.focus, (QList<int>{2, kExcel}));
    // With the topics raised the chance would rise: the focus is not a tie.
    QVERIFY(e.pPass > 0.05 && e.pPass < 0.95);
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
    QCOMPARE(Headline(e), QStringLiteral("预计得分 68（60–76），通过概率 71%"));
    QCOMPARE(Basis(e), QStringLiteral("根据最近 5 次模拟考试和 420 道练习题"));
    QCOMPARE(ShortTopicName(QStringLiteral("专题二：Excel 函数与图表")), QStringLiteral("Excel 函数与图表"));
    QCOMPARE(ShortTopicName(QStringLiteral("其他")), QStringLiteral("其他"));
    QCOMPARE(FocusLine(Estimate(), [](int) { return QString(); }), QString());
}

QTEST_GUILESS_MAIN(TestStats)
#include "tst_stats.moc"
