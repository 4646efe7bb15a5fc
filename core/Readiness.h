#pragma once
// How ready a candidate is for the subject's mock paper: his chance of a right
// answer per topic and per Office skill, the distribution of his score on the
// paper, and what to practise first. Plain functions over counts the
// statistics statements read; nothing here touches the database.
//
// Scores are in percent of the paper's total throughout, so papers of any
// total compare.

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

namespace Readiness {

// Topic keys: a topic-practice paper's id (> 0), kOther for questions that only
// mock papers hold, and the three Office skills.
enum TopicKey : int { kOther = 0, kWord = -1, kExcel = -2, kPowerPoint = -3 };
bool IsOffice(int topic);

inline constexpr double kHalfLifeDays = 14;
// Weight of the prior toward the candidate's overall rate, in answers: a topic
// with this many (recency-weighted) answers sits half way between the two.
inline constexpr double kPriorAnswers = 8;
// The model's estimate counts as this many mock results when blended with his
// recent mocks.
inline constexpr double kModelWeight = 4;
inline constexpr int kRecentMocks = 5;
inline constexpr int kMinMocks = 1;
inline constexpr int kMinAnswers = 30;

// What one day's answers of one topic or skill gave.
struct DayCount {
    int topic = kOther;
    double ageDays = 0;   // days before today (0: today)
    int questions = 0;    // answers given
    double answered = 0;  // choice/judgement: answers; Office: check points
    double right = 0;     // right answers; Office: points passed
};

struct TopicRate {
    int topic = kOther;
    int questions = 0;
    double answered = 0;
    double right = 0;
    double weight = 0;        // recency-weighted answered
    double weightedRight = 0;
    double p = 0;             // estimated chance of a right answer (share of points for Office)
};

struct Rates {
    double overall = 0.5;        // choice and judgement questions, all topics
    double overallOffice = 0.5;  // Office skills together
    int questions = 0;           // choice and judgement answers behind the rates
    QList<TopicRate> topics;
    // The topic's estimate; a topic never practised gets its pool's overall rate.
    double P(int topic) const;
    const TopicRate* Find(int topic) const;
};

// 1 today, halving every halfLife days.
double RecencyWeight(double ageDays, double halfLife = kHalfLifeDays);

// Rates for the topics named (and every topic of the counts): recency-weighted
// answers, each topic shrunk toward its pool's overall rate with a Beta prior
// of kPriorAnswers answers, and carried to today along the pool's trend.
Rates EstimateRates(const QList<DayCount>& counts, const QList<int>& topics = {});

// One question of the mock paper.
struct PaperItem {
    int topic = kOther;
    double points = 0;
};

// The distribution of the paper's score (sum of independent per-question
// outcomes; an Office question in five equal parts of its points, each passed
// with the skill's rate): probabilities over scores 0, step, 2·step … total.
QVector<double> ScoreDistribution(const QList<PaperItem>& paper, const Rates& rates, double* step);

struct Mock {
    double ageDays = 0;
    double percent = 0;  // score in percent of the paper's total
};

struct Input {
    QList<DayCount> counts;
    QList<PaperItem> paper;   // the subject's mock paper
    double passPercent = 60;  // its pass mark in percent of its total
    QList<Mock> mocks;        // submitted mock papers of the subject, any order
};

struct Estimate {
    bool ready = false;
    QString missing;      // why there is no figure yet (when not ready)
    double expected = 0;  // percent of the total
    double low = 0;       // 80 % interval
    double high = 0;
    double pPass = 0;     // 0..1
    int mocksUsed = 0;
    int questionsUsed = 0;
    QList<int> focus;     // the (up to) two topics whose improvement raises pPass most
    Rates rates;
};

// The estimate, or ready = false with the missing part said.
Estimate Assess(const Input& input);

// "预计得分 68（60–76），通过概率 71%" and the lines below it; name gives a
// topic key's display name.
QString Headline(const Estimate& e);
QString Basis(const Estimate& e);
// The percentage beside each topic is shown(topic) when given (the accuracy the
// page shows for it), else the estimated rate.
QString FocusLine(const Estimate& e, const std::function<QString(int)>& name, const std::function<double(int)>& shown = {});

// "专题二：Excel 函数与图表" reads "Excel 函数与图表" where space is short.
QString ShortTopicName(const QString& paperName);

} // namespace Readiness
