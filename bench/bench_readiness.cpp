// How well the readiness estimate predicts a candidate's next mock paper, on
// synthetic candidates whose truth is known:
//  - each candidate has an ability per topic and per Office skill that grows
//    with the questions he practises there;
//  - his answers come from a two-parameter logistic item model (per-question
//    difficulty and discrimination; an Office task is five check points,
//    each such an item), with a form of the day on the days he sits a mock;
//  - weeks of practice and mocks, then a real next mock on the next day.
// Printed: the Brier score of P(pass) beside two baselines computed on the
// same candidates ("passes if the last mock passed", "mean of the mocks
// against the pass mark, normal approximation"), and the calibration of the
// estimate in ten bins of predicted chance.
//   bench_readiness [CANDIDATES [SEED]]   (10 000 by default)

#include "BenchUtil.h"
#include "Readiness.h"

#include <QCoreApplication>

#include <cmath>
#include <cstdio>
#include <random>

using namespace Readiness;

namespace {

constexpr int kChoiceTopics = 4;
constexpr int kItemsPerTopic = 60;
constexpr int kTasksPerSkill = 10;
constexpr int kCheckPoints = 5;
constexpr double kPassPercent = 60;
const int kSkills[3] = {kWord, kExcel, kPowerPoint};

struct Item {
    double a;
    double b;
};

struct Bank {
    QVector<QVector<Item>> topics;                 // choice questions per topic (keys 1..4)
    QVector<QVector<QVector<Item>>> tasks;         // per skill, per task, its check points
};

// The mock paper: five 2-point questions per topic, one 20-point task per skill: 100 points.
QList<PaperItem> paperShape()
{
    QList<PaperItem> items;
    for (int t = 1; t <= kChoiceTopics; ++t)
        for (int i = 0; i < 5; ++i)
            items.append({t, 2});
    for (int s : kSkills)
        items.append({s, 20});
    return items;
}

class Candidate
{
public:
    Candidate(std::mt19937& rng, const Bank& bank) : m_rng(rng), m_bank(bank)
    {
        std::normal_distribution<double> base(0.0, 1.0), offset(0.0, 0.6);
        std::uniform_real_distribution<double> gain(0.2, 2.0);
        m_base = base(rng) - 0.6;
        m_gain = gain(rng);
        for (int k = 0; k < 7; ++k) {
            m_offset[k] = offset(rng);
            m_practised[k] = 0;
        }
    }

    // Ability in a topic (1..4) or skill (-1..-3) now.
    double Ability(int key) const
    {
        const int k = index(key);
        return m_base + m_offset[k] + m_gain * (1 - std::exp(-m_practised[k] / 60.0));
    }

    bool Answer(const Item& item, int key, double form)
    {
        const double p = 1 / (1 + std::exp(-item.a * (Ability(key) + form - item.b)));
        ++m_practised[index(key)];
        return std::uniform_real_distribution<double>(0, 1)(m_rng) < p;
    }

    // One day's practice of a topic: its count row.
    DayCount PracticeTopic(int topic, int questions, double age)
    {
        DayCount c;
        c.topic = topic;
        c.ageDays = age;
        std::uniform_int_distribution<int> pick(0, kItemsPerTopic - 1);
        for (int i = 0; i < questions; ++i)
            c.right += Answer(m_bank.topics.at(topic - 1).at(pick(m_rng)), topic, 0) ? 1 : 0;
        c.questions = questions;
        c.answered = questions;
        return c;
    }

    // One Office task: points passed of 20.
    double Task(int skill, double form)
    {
        std::uniform_int_distribution<int> pick(0, kTasksPerSkill - 1);
        const QVector<Item>& task = m_bank.tasks.at(index(skill) - kChoiceTopics).at(pick(m_rng));
        int passed = 0;
        for (const Item& point : task)
            passed += Answer(point, skill, form) ? 1 : 0;
        return passed * 20.0 / kCheckPoints;
    }

    // A mock paper: its score (of 100) and the count rows it adds.
    double Mock(double age, QList<DayCount>* counts)
    {
        const double form = std::normal_distribution<double>(0, 0.35)(m_rng);
        double score = 0;
        std::uniform_int_distribution<int> pick(0, kItemsPerTopic - 1);
        for (int t = 1; t <= kChoiceTopics; ++t) {
            DayCount c;
            c.topic = t;
            c.ageDays = age;
            for (int i = 0; i < 5; ++i)
                c.right += Answer(m_bank.topics.at(t - 1).at(pick(m_rng)), t, form) ? 1 : 0;
            c.questions = 5;
            c.answered = 5;
            score += 2 * c.right;
            if (counts)
                counts->append(c);
        }
        for (int s : kSkills) {
            DayCount c;
            c.topic = s;
            c.ageDays = age;
            c.questions = 1;
            c.answered = 20;
            c.right = Task(s, form);
            score += c.right;
            if (counts)
                counts->append(c);
        }
        return score;
    }

private:
    static int index(int key) { return key > 0 ? key - 1 : kChoiceTopics - 1 - key; }

    std::mt19937& m_rng;
    const Bank& m_bank;
    double m_base = 0;
    double m_gain = 0;
    double m_offset[7];
    int m_practised[7];
};

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

struct Case {
    double model;
    double lastMock;
    double meanMocks;
    bool passed;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int candidates = argc > 1 ? std::max(100, QString::fromLocal8Bit(argv[1]).toInt()) : 10000;
    const unsigned seed = argc > 2 ? QString::fromLocal8Bit(argv[2]).toUInt() : 20261213u;
    std::mt19937 rng(seed);
    Bank bank;
    std::normal_distribution<double> difficulty(0.0, 1.0);
    std::uniform_real_distribution<double> discrimination(0.7, 2.0);
    for (int t = 0; t < kChoiceTopics; ++t) {
        QVector<Item> items;
        for (int i = 0; i < kItemsPerTopic; ++i)
            items.append({discrimination(rng), difficulty(rng)});
        bank.topics.append(items);
    }
    for (int s = 0; s < 3; ++s) {
        QVector<QVector<Item>> tasks;
        for (int k = 0; k < kTasksPerSkill; ++k) {
            QVector<Item> points;
            for (int p = 0; p < kCheckPoints; ++p)
                points.append({discrimination(rng), difficulty(rng) - 0.3});
            tasks.append(points);
        }
        bank.tasks.append(tasks);
    }
    const QList<PaperItem> paper = paperShape();

    QElapsedTimer timer;
    timer.start();
    QVector<Case> cases;
    int notReady = 0;
    for (int n = 0; n < candidates; ++n) {
        Candidate c(rng, bank);
        const int days = 7 * std::uniform_int_distribution<int>(2, 8)(rng);
        const double active = std::uniform_real_distribution<double>(0.2, 0.9)(rng);
        const double mockRate = std::uniform_real_distribution<double>(0.1, 0.4)(rng);
        QList<DayCount> counts;
        QList<Mock> mocks;
        for (int day = 0; day < days; ++day) {
            const double age = days - day;
            std::uniform_real_distribution<double> u(0, 1);
            // The last day before the real one always has a mock when none was sat.
            if (u(rng) < mockRate || (day == days - 1 && mocks.isEmpty())) {
                Mock m;
                m.ageDays = age;
                m.percent = c.Mock(age, &counts);
                mocks.append(m);
                continue;
            }
            if (u(rng) >= active)
                continue;
            if (u(rng) < 0.75) {
                const int topic = std::uniform_int_distribution<int>(1, kChoiceTopics)(rng);
                counts.append(c.PracticeTopic(topic, std::uniform_int_distribution<int>(10, 20)(rng), age));
            } else {
                const int skill = kSkills[std::uniform_int_distribution<int>(0, 2)(rng)];
                DayCount d;
                d.topic = skill;
                d.ageDays = age;
                d.questions = 1;
                d.answered = 20;
                d.right = c.Task(skill, 0);
                counts.append(d);
            }
        }
        Input in;
        in.counts = counts;
        in.paper = paper;
        in.passPercent = kPassPercent;
        in.mocks = mocks;
        const Estimate e = Assess(in);
        if (!e.ready) {
            ++notReady;
            continue;
        }
        const double real = c.Mock(0, nullptr);
        const bool passed = real >= kPassPercent;
        double mean = 0;
        for (const Mock& m : mocks)
            mean += m.percent;
        mean /= double(mocks.size());
        double var = 0;
        for (const Mock& m : mocks)
            var += (m.percent - mean) * (m.percent - mean);
        const double sd = mocks.size() >= 2 ? std::max(3.0, std::sqrt(var / double(mocks.size() - 1))) : 10.0;
        const double baseline = normalCdf((mean - kPassPercent) / (sd * std::sqrt(1 + 1.0 / double(mocks.size()))));
        // mocks are in date order: the last one is the newest.
        cases.append({e.pPass, mocks.last().percent >= kPassPercent ? 1.0 : 0.0, baseline, passed});
    }
    const double seconds = double(timer.nsecsElapsed()) / 1e9;

    double brier[3] = {0, 0, 0};
    int passes = 0;
    struct Bin {
        int n = 0;
        double predicted = 0;
        int passed = 0;
    } bins[10];
    for (const Case& k : cases) {
        const double y = k.passed ? 1 : 0;
        brier[0] += (k.model - y) * (k.model - y);
        brier[1] += (k.lastMock - y) * (k.lastMock - y);
        brier[2] += (k.meanMocks - y) * (k.meanMocks - y);
        passes += k.passed ? 1 : 0;
        Bin& b = bins[std::min(9, int(k.model * 10))];
        ++b.n;
        b.predicted += k.model;
        b.passed += k.passed ? 1 : 0;
    }
    const double count = double(cases.size());
    std::printf("readiness on %d synthetic candidates (%d without an estimate yet), %.1f %% passed the real mock; %.2f s\n",
                int(cases.size()), notReady, 100.0 * passes / count, seconds);
    Report("Brier score of P(pass)", QString::number(brier[0] / count, 'f', 4),
           QStringLiteral("last mock passed %1, mean of mocks %2").arg(brier[1] / count, 0, 'f', 4).arg(brier[2] / count, 0, 'f', 4),
           QStringLiteral("below both baselines"));
    std::printf("%-12s %8s %12s %12s %8s\n", "predicted", "count", "mean pred.", "observed", "diff");
    bool calibrated = true;
    for (int i = 0; i < 10; ++i) {
        const Bin& b = bins[i];
        if (b.n == 0) {
            std::printf("%3d-%3d %%    %8d %12s %12s %8s\n", i * 10, i * 10 + 10, 0, "-", "-", "-");
            continue;
        }
        const double predicted = 100 * b.predicted / b.n;
        const double observed = 100.0 * b.passed / b.n;
        const bool counts = b.n >= 200;
        if (counts && std::abs(predicted - observed) > 5)
            calibrated = false;
        std::printf("%3d-%3d %%    %8d %11.1f%% %11.1f%% %+7.1f%s\n", i * 10, i * 10 + 10, b.n, predicted, observed,
                    observed - predicted, counts ? "" : "  (under 200)");
    }
    const bool beats = brier[0] < brier[1] && brier[0] < brier[2];
    std::printf("model beats both baselines: %s; within 5 points in every bin of 200+: %s\n", beats ? "yes" : "NO",
                calibrated ? "yes" : "NO");
    return beats && calibrated ? 0 : 1;
}
