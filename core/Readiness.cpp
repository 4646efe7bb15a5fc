#include "Readiness.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Readiness {

namespace {

// Spread of a candidate's score around what his rates and mocks say, in
// percent of the total: his form on the day and the error of the estimate,
// beyond the luck of the single questions.
constexpr double kSpread = 10.0;
// The trend of a pool (see EstimateRates): gain, damping in answers × days²,
// and the most it may move a rate.
constexpr double kTrendGain = 3.0;
constexpr double kTrendDamping = 2000.0;
constexpr double kTrendLimit = 0.2;

double normalCdf(double z)
{
    return 0.5 * std::erfc(-z / std::sqrt(2.0));
}

double clampPercent(double v)
{
    return std::clamp(v, 0.0, 100.0);
}

// An Office question is scored as this many equal parts.
constexpr int kOfficeParts = 5;

struct Parts {
    double points = 0;
    int count = 1;
};

Parts partsOf(const PaperItem& item)
{
    return IsOffice(item.topic) ? Parts{item.points / kOfficeParts, kOfficeParts} : Parts{item.points, 1};
}

// The score on the paper (percent) as a discrete distribution plus a normal
// spread: what the probabilities and the quantiles are read from.
struct ScoreModel {
    QVector<double> probability;
    double unitPercent = 0;  // percent of the total per step of the distribution
    double shift = 0;        // added to every score (the blend with the mocks)
    double halfStep = 0;     // half the smallest step a score moves by, in percent
    double spread = kSpread;

    double Mean() const
    {
        double m = 0;
        for (int k = 0; k < probability.size(); ++k)
            m += probability.at(k) * k * unitPercent;
        return m;
    }
    // P(score < s)
    double Below(double s) const
    {
        double f = 0;
        for (int k = 0; k < probability.size(); ++k)
            if (probability.at(k) > 0)
                f += probability.at(k) * normalCdf((s - k * unitPercent - shift) / spread);
        return f;
    }
    double Quantile(double q) const
    {
        double lo = -100, hi = 200;
        for (int i = 0; i < 60; ++i) {
            const double mid = (lo + hi) / 2;
            (Below(mid) < q ? lo : hi) = mid;
        }
        return (lo + hi) / 2;
    }
};

ScoreModel scoreModel(const QList<PaperItem>& paper, const Rates& rates)
{
    ScoreModel model;
    double step = 0;
    model.probability = ScoreDistribution(paper, rates, &step);
    double total = 0;
    for (const PaperItem& item : paper)
        total += item.points;
    model.unitPercent = total > 0 ? step * 100.0 / total : 0;
    double smallest = total;
    for (const PaperItem& item : paper)
        if (item.points > 0)
            smallest = std::min(smallest, partsOf(item).points);
    model.halfStep = total > 0 ? smallest * 50.0 / total : 0;
    return model;
}

double passChance(const ScoreModel& model, double passPercent)
{
    // Scores move in steps: "at least the pass mark" starts half a step below it.
    return 1.0 - model.Below(passPercent - model.halfStep);
}

} // namespace

bool IsOffice(int topic)
{
    return topic == kWord || topic == kExcel || topic == kPowerPoint;
}

double Rates::P(int topic) const
{
    if (const TopicRate* t = Find(topic))
        return t->p;
    return IsOffice(topic) ? overallOffice : overall;
}

const TopicRate* Rates::Find(int topic) const
{
    for (const TopicRate& t : topics)
        if (t.topic == topic)
            return &t;
    return nullptr;
}

double RecencyWeight(double ageDays, double halfLife)
{
    return std::pow(0.5, std::max(0.0, ageDays) / halfLife);
}

Rates EstimateRates(const QList<DayCount>& counts, const QList<int>& topics)
{
    Rates rates;
    QHash<int, int> at;
    const auto slot = [&](int topic) -> TopicRate& {
        auto it = at.constFind(topic);
        if (it == at.constEnd()) {
            it = at.insert(topic, int(rates.topics.size()));
            TopicRate t;
            t.topic = topic;
            rates.topics.append(t);
        }
        return rates.topics[*it];
    };
    for (int topic : topics)
        slot(topic);
    // Both pools count in questions: an Office question's points passed become
    // its share of one question.
    double pool[2][2] = {{0, 0}, {0, 0}};  // [office][weight, right]
    double flat[2][2] = {{0, 0}, {0, 0}};  // the same unweighted
    for (const DayCount& c : counts) {
        if (c.questions <= 0 || c.answered <= 0)
            continue;
        TopicRate& t = slot(c.topic);
        const double share = std::clamp(c.right / c.answered, 0.0, 1.0);
        const double w = RecencyWeight(c.ageDays) * c.questions;
        t.questions += c.questions;
        t.answered += c.answered;
        t.right += c.right;
        t.weight += w;
        t.weightedRight += w * share;
        const int o = IsOffice(c.topic) ? 1 : 0;
        pool[o][0] += w;
        pool[o][1] += w * share;
        flat[o][0] += c.questions;
        flat[o][1] += c.questions * share;
        if (!o)
            rates.questions += c.questions;
    }
    // A uniform Beta(1,1) under each pool; the Office pool leans on the
    // choice rate when there is no Office work yet.
    rates.overall = (pool[0][1] + 1) / (pool[0][0] + 2);
    rates.overallOffice = (pool[1][1] + rates.overall) / (pool[1][0] + 1);
    // A candidate who practises improves: each pool's rate is carried from the
    // (weighted) mean age of its answers to today along its recent slope,
    // damped so that a few days of answers move it little.
    double trend[2] = {0, 0};
    for (int o = 0; o < 2; ++o) {
        if (pool[o][0] <= 0)
            continue;
        double age = 0, mean = pool[o][1] / pool[o][0];
        for (const DayCount& c : counts)
            if (c.questions > 0 && c.answered > 0 && (IsOffice(c.topic) ? 1 : 0) == o)
                age += RecencyWeight(c.ageDays) * c.questions * c.ageDays;
        age /= pool[o][0];
        double sxy = 0, sxx = 0;
        for (const DayCount& c : counts) {
            if (c.questions <= 0 || c.answered <= 0 || (IsOffice(c.topic) ? 1 : 0) != o)
                continue;
            const double w = RecencyWeight(c.ageDays) * c.questions;
            const double share = std::clamp(c.right / c.answered, 0.0, 1.0);
            sxy += w * (age - c.ageDays) * (share - mean);
            sxx += w * (age - c.ageDays) * (age - c.ageDays);
        }
        const double slope = sxy / (sxx + kTrendDamping);
        trend[o] = std::clamp(kTrendGain * slope * age, -kTrendLimit, kTrendLimit);
    }
    for (TopicRate& t : rates.topics) {
        const double prior = IsOffice(t.topic) ? rates.overallOffice : rates.overall;
        t.p = std::clamp((t.weightedRight + kPriorAnswers * prior) / (t.weight + kPriorAnswers) + trend[IsOffice(t.topic) ? 1 : 0], 0.0, 1.0);
    }
    return rates;
}

QVector<double> ScoreDistribution(const QList<PaperItem>& paper, const Rates& rates, double* step)
{
    // The finest step every part is a whole number of: half points, else tenths.
    double unit = 0.5;
    for (const PaperItem& item : paper) {
        const double part = partsOf(item).points;
        if (std::abs(part / unit - std::round(part / unit)) > 1e-6)
            unit = 0.1;
    }
    if (step)
        *step = unit;
    QVector<double> dist(1, 1.0);
    for (const PaperItem& item : paper) {
        const Parts parts = partsOf(item);
        const int units = int(std::lround(parts.points / unit));
        if (units <= 0)
            continue;
        const double p = std::clamp(rates.P(item.topic), 0.0, 1.0);
        for (int i = 0; i < parts.count; ++i) {
            QVector<double> next(dist.size() + units, 0.0);
            for (int k = 0; k < dist.size(); ++k) {
                next[k] += dist.at(k) * (1 - p);
                next[k + units] += dist.at(k) * p;
            }
            dist = std::move(next);
        }
    }
    return dist;
}

Estimate Assess(const Input& input)
{
    Estimate e;
    QList<int> topics;
    for (const PaperItem& item : input.paper)
        if (!topics.contains(item.topic))
            topics << item.topic;
    e.rates = EstimateRates(input.counts, topics);
    e.questionsUsed = e.rates.questions;
    QList<Mock> mocks = input.mocks;
    std::stable_sort(mocks.begin(), mocks.end(), [](const Mock& a, const Mock& b) { return a.ageDays < b.ageDays; });
    if (mocks.size() > kRecentMocks)
        mocks.erase(mocks.begin() + kRecentMocks, mocks.end());
    e.mocksUsed = int(mocks.size());

    double total = 0;
    for (const PaperItem& item : input.paper)
        total += item.points;
    if (total <= 0) {
        e.missing = QStringLiteral("该科目还没有模拟卷");
        return e;
    }
    QStringList wanted;
    if (e.mocksUsed < kMinMocks)
        wanted << QStringLiteral("再完成 %1 次模拟考试").arg(kMinMocks - e.mocksUsed);
    if (e.questionsUsed < kMinAnswers)
        wanted << QStringLiteral("再练习 %1 道题").arg(kMinAnswers - e.questionsUsed);
    if (!wanted.isEmpty()) {
        e.missing = wanted.join(QStringLiteral("、")) + QStringLiteral("后显示");
        return e;
    }

    ScoreModel model = scoreModel(input.paper, e.rates);
    const double modelMean = model.Mean();
    double w = 0, sum = 0;
    for (const Mock& m : mocks) {
        const double wi = RecencyWeight(m.ageDays);
        w += wi;
        sum += wi * clampPercent(m.percent);
    }
    const double blended = (kModelWeight * modelMean + sum) / (kModelWeight + w);
    model.shift = blended - modelMean;

    e.ready = true;
    e.expected = clampPercent(blended);
    e.low = clampPercent(model.Quantile(0.1));
    e.high = clampPercent(model.Quantile(0.9));
    e.pPass = passChance(model, input.passPercent);

    // What to practise: the topics of the paper whose rate, raised to his
    // overall rate, raise the chance to pass most; ties (a chance already near
    // 0 or 1) go to the points the topic loses on the paper.
    struct Gain {
        int topic;
        double pass;
        double points;
    };
    QList<Gain> gains;
    for (int topic : topics) {
        const double p = e.rates.P(topic);
        if (p >= 1.0)
            continue;
        double lost = 0;
        for (const PaperItem& item : input.paper)
            if (item.topic == topic)
                lost += item.points * (1 - p);
        const double target = IsOffice(topic) ? e.rates.overallOffice : e.rates.overall;
        double pass = 0;
        if (target > p) {
            Rates raised = e.rates;
            for (TopicRate& t : raised.topics)
                if (t.topic == topic)
                    t.p = target;
            ScoreModel better = scoreModel(input.paper, raised);
            const double betterMean = better.Mean();
            better.shift = (kModelWeight * betterMean + sum) / (kModelWeight + w) - betterMean;
            pass = passChance(better, input.passPercent) - e.pPass;
        }
        gains.append({topic, pass, lost});
    }
    std::stable_sort(gains.begin(), gains.end(), [](const Gain& a, const Gain& b) {
        if (std::abs(a.pass - b.pass) > 1e-9)
            return a.pass > b.pass;
        return a.points > b.points;
    });
    for (int i = 0; i < gains.size() && i < 2; ++i)
        e.focus << gains.at(i).topic;
    return e;
}

QString Headline(const Estimate& e)
{
    if (!e.ready)
        return e.missing;
    return QStringLiteral("预计得分 %1（%2–%3），通过概率 %4%")
        .arg(std::lround(e.expected))
        .arg(std::lround(e.low))
        .arg(std::lround(e.high))
        .arg(std::lround(e.pPass * 100));
}

QString Basis(const Estimate& e)
{
    return QStringLiteral("根据最近 %1 次模拟考试和 %2 道练习题").arg(e.mocksUsed).arg(e.questionsUsed);
}

QString FocusLine(const Estimate& e, const std::function<QString(int)>& name, const std::function<double(int)>& shown)
{
    if (e.focus.isEmpty())
        return QString();
    QStringList parts;
    for (int topic : e.focus)
        parts << QStringLiteral("%1（%2%）").arg(name(topic)).arg(std::lround((shown ? shown(topic) : e.rates.P(topic)) * 100));
    return QStringLiteral("先练：") + parts.join(QStringLiteral("、"));
}

QString ShortTopicName(const QString& paperName)
{
    const qsizetype colon = paperName.indexOf(QChar(0xFF1A));  // full-width colon
    const QString rest = colon >= 0 ? paperName.mid(colon + 1).trimmed() : paperName.trimmed();
    return rest.isEmpty() ? paperName : rest;
}

} // namespace Readiness
