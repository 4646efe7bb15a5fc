// The wrong-answer book against today's wrong-answer practice, on synthetic
// learners whose memory is not FSRS:
//  - "half-life": exponential forgetting, recall 2^(-t/h); h grows 2.5-fold
//    with each success at least half a day after the last answer, 1.15-fold
//    with a success the same day, and halves (not below the first one) with
//    a failure;
//  - "ACT-R": the base-level activation of ACT-R with the spacing effect of
//    Pavlik & Anderson (2005): every answer adds a trace that decays as
//    t^-d, d = c·e^m + a, where m is the activation when the trace was laid
//    (massed repetitions decay faster); recall is logistic in m.
// Each learner meets 10 new questions a day on days 0..19 and misses about
// half of them (seeing the explanation then); those once-missed questions
// are what counts. Every evening on days 0..29 the learner practises:
//  - with the book: the due questions, lowest predicted recall first, run
//    again while a question is due (a wrong answer brings it back the same
//    day);
//  - with wrong-answer practice and the same number of reviews each evening
//    as the book took: the questions whose latest answer was wrong, newest
//    first, run again until none is left (a question leaves after one right
//    answer); the evening's remaining reviews go to once-missed questions,
//    either picked at random (practising papers again) or the least recently
//    seen first (an even cycle, which no list of today's client offers);
//  - with wrong-answer practice as today: the wrong list until it is empty.
// Printed: the expected share of once-missed questions answered right on the
// morning of day 30, and the reviews each schedule took (per learner).
// Then the cost of the review update on an answer's store: the answer UPDATE
// alone against the UPDATE and the review statement, on a bank on disk.

#include "BenchUtil.h"
#include "Clock.h"
#include "ReviewBook.h"
#include "SqlText.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <vector>

namespace {

constexpr int kLearners = 200;
constexpr int kNewPerDay = 10;
constexpr int kNewDays = 20;
constexpr int kDays = 30;
constexpr double kEvening = 0.79;  // 19:00
constexpr double kMorning = 0.375; // 09:00

// ---- Memory models (time in days) ----

struct Item
{
    double FirstHalfLife = 1; // half-life model
    double HalfLife = 1;
    double Last = 0;
    double Threshold = -0.7; // ACT-R model
    std::vector<std::pair<double, double>> Traces; // (time in hours, decay)
};

class TModel
{
public:
    virtual ~TModel() = default;
    virtual const char* Name() const = 0;
    virtual void Init(Item& item, std::mt19937& rng) const = 0;
    virtual double Recall(const Item& item, double t) const = 0;
    // The answer was given at t (right or not); the learner then sees the right one.
    virtual void Answered(Item& item, double t, bool right) const = 0;
};

class THalfLife : public TModel
{
public:
    const char* Name() const override { return "half-life"; }
    void Init(Item& item, std::mt19937& rng) const override
    {
        std::lognormal_distribution<double> h0(std::log(0.8), 0.5);
        item.FirstHalfLife = item.HalfLife = h0(rng);
    }
    double Recall(const Item& item, double t) const override { return std::exp2(-(t - item.Last) / item.HalfLife); }
    void Answered(Item& item, double t, bool right) const override
    {
        if (item.Last < 0) {
            item.Last = t;
            return;
        }
        const bool spaced = t - item.Last >= 0.5;
        if (right)
            item.HalfLife *= spaced ? 2.5 : 1.15;
        else
            item.HalfLife = std::max(item.FirstHalfLife, item.HalfLife / 2);
        item.Last = t;
    }
};

class TActR : public TModel
{
public:
    const char* Name() const override { return "ACT-R"; }
    void Init(Item& item, std::mt19937& rng) const override
    {
        std::normal_distribution<double> shift(0.0, 0.25);
        item.Threshold = -0.7 + shift(rng);
    }
    double Recall(const Item& item, double t) const override
    {
        const double m = activation(item, t * 24);
        return 1.0 / (1.0 + std::exp((item.Threshold - m) / 0.255));
    }
    void Answered(Item& item, double t, bool) const override
    {
        const double hours = t * 24;
        const double m = activation(item, hours);
        item.Traces.emplace_back(hours, 0.217 * std::exp(m) + 0.177);
    }

private:
    static double activation(const Item& item, double hours)
    {
        double sum = 0;
        for (const auto& [at, decay] : item.Traces)
            sum += std::pow(std::max(hours - at, 0.05), -decay);
        return sum > 0 ? std::log(sum) : -1e9;
    }
};

// ---- One learner's questions ----

struct Question
{
    Item Memory;
    double MissedAt = 0;
    double LastAnswer = 0;
    bool LatestWrong = true;
    std::optional<ReviewBook::State> Book;
};

// The once-missed questions of a learner, as the new questions left them
// (identical for every schedule).
std::vector<Question> missedQuestions(const TModel& model, std::mt19937& rng)
{
    std::vector<Question> out;
    std::bernoulli_distribution known(0.5);
    for (int day = 0; day < kNewDays; ++day) {
        for (int k = 0; k < kNewPerDay; ++k) {
            Item item;
            item.Last = -1;
            model.Init(item, rng);
            if (known(rng))
                continue;
            Question q;
            q.Memory = item;
            q.MissedAt = day + kMorning + k * 0.01;
            q.LastAnswer = q.MissedAt;
            model.Answered(q.Memory, q.MissedAt, false);
            out.push_back(q);
        }
    }
    return out;
}

enum class Schedule { Book, WrongPractice };
// Where the wrong-answer practice spends reviews once its list is empty.
enum class Extra { None, Random, Even };

struct Outcome
{
    double Share = 0;
    long Reviews = 0;
    std::vector<long> PerDay = std::vector<long>(kDays, 0);
};

QDate dayOf(double t) { return QDate(2026, 3, 2).addDays(static_cast<int>(std::floor(t))); }

// One learner under one schedule. budget: the reviews of each evening for
// the wrong-answer practice with extra reviews (empty: as today).
Outcome simulate(const TModel& model, std::vector<Question> questions, Schedule schedule, Extra extra,
                 const std::vector<long>& budget, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0, 1);
    Outcome out;
    const auto answer = [&](Question& q, double t) {
        const bool right = unit(rng) < model.Recall(q.Memory, t);
        model.Answered(q.Memory, t, right);
        q.LastAnswer = t;
        q.LatestWrong = !right;
        ++out.Reviews;
        ++out.PerDay[size_t(std::floor(t))];
        return right;
    };
    for (int day = 0; day < kDays; ++day) {
        double t = day + kEvening;
        if (schedule == Schedule::WrongPractice) {
            long left = budget.empty() ? -1 : budget[size_t(day)];
            // The wrong list, newest mistakes first, run again until it is empty.
            for (int run = 0; run < 5 && left != 0; ++run) {
                std::vector<Question*> wrong;
                for (Question& q : questions) {
                    if (q.MissedAt < t && q.LatestWrong)
                        wrong.push_back(&q);
                }
                if (wrong.empty())
                    break;
                std::stable_sort(wrong.begin(), wrong.end(), [](const Question* a, const Question* b) { return a->LastAnswer > b->LastAnswer; });
                for (Question* q : wrong) {
                    if (left == 0)
                        break;
                    answer(*q, t);
                    left = left > 0 ? left - 1 : left;
                    t += 0.002;
                }
                t += 0.02;
            }
            // What the evening's budget leaves goes to the once-missed questions.
            std::vector<Question*> seen;
            for (Question& q : questions) {
                if (q.MissedAt < t)
                    seen.push_back(&q);
            }
            while (extra != Extra::None && left > 0 && !seen.empty()) {
                Question* q = nullptr;
                if (extra == Extra::Random) {
                    std::uniform_int_distribution<size_t> pick(0, seen.size() - 1);
                    q = seen[pick(rng)];
                } else {
                    q = *std::min_element(seen.begin(), seen.end(), [](const Question* a, const Question* b) { return a->LastAnswer < b->LastAnswer; });
                }
                answer(*q, t);
                --left;
                t += 0.002;
            }
            continue;
        }
        // The day's misses entered the book when they were made.
        for (Question& q : questions) {
            if (std::floor(q.MissedAt) == day && !q.Book)
                q.Book = ReviewBook::Next(std::nullopt, 0, 0, Fsrs::Grade::Again, dayOf(q.MissedAt));
        }
        for (int run = 0; run < 3; ++run) {
            std::vector<Question*> due;
            for (Question& q : questions) {
                if (q.Book && q.Book->InBook() && q.Book->Due <= dayOf(t))
                    due.push_back(&q);
            }
            if (due.empty())
                break;
            std::stable_sort(due.begin(), due.end(), [&](const Question* a, const Question* b) {
                return ReviewBook::Recall(*a->Book, dayOf(t)) < ReviewBook::Recall(*b->Book, dayOf(t));
            });
            if (due.size() > size_t(ReviewBook::PracticeSize))
                due.resize(ReviewBook::PracticeSize);
            for (Question* q : due) {
                const bool right = answer(*q, t);
                q->Book = ReviewBook::Next(q->Book, 0, 0, right ? Fsrs::Grade::Good : Fsrs::Grade::Again, dayOf(t));
                t += 0.002;
            }
            t += 0.02;
        }
    }
    for (const Question& q : questions)
        out.Share += model.Recall(q.Memory, kDays + kMorning);
    out.Share = questions.empty() ? 0 : out.Share / double(questions.size());
    return out;
}

void simulation()
{
    std::printf("once-missed questions answered right on the morning of day 30 (expected share; reviews per learner),\n"
                "%d learners, 10 new questions a day on days 0..%d\n",
                kLearners, kNewDays - 1);
    std::printf("%-10s %-6s | %-22s | %-24s | %-24s | %-22s\n", "memory", "missed", "book (FSRS-5)", "wrong list + random",
                "wrong list + even", "wrong list as today");
    const THalfLife halfLife;
    const TActR actr;
    for (const TModel* model : {static_cast<const TModel*>(&halfLife), static_cast<const TModel*>(&actr)}) {
        Outcome sum[4];
        long missed = 0;
        for (int learner = 0; learner < kLearners; ++learner) {
            std::mt19937 rng(1000 + learner);
            const std::vector<Question> questions = missedQuestions(*model, rng);
            missed += long(questions.size());
            const Outcome book = simulate(*model, questions, Schedule::Book, Extra::None, {}, 7 + learner);
            // The same reviews each evening as the book took.
            const Outcome random = simulate(*model, questions, Schedule::WrongPractice, Extra::Random, book.PerDay, 7 + learner);
            const Outcome even = simulate(*model, questions, Schedule::WrongPractice, Extra::Even, book.PerDay, 7 + learner);
            const Outcome today = simulate(*model, questions, Schedule::WrongPractice, Extra::None, {}, 7 + learner);
            const Outcome* all[4] = {&book, &random, &even, &today};
            for (int k = 0; k < 4; ++k) {
                sum[k].Share += all[k]->Share;
                sum[k].Reviews += all[k]->Reviews;
            }
        }
        const auto cell = [](const Outcome& o) {
            return QStringLiteral("%1 % (%2)").arg(100.0 * o.Share / kLearners, 0, 'f', 1).arg(double(o.Reviews) / kLearners, 0, 'f', 0);
        };
        std::printf("%-10s %-6s | %-22s | %-24s | %-24s | %-22s\n", model->Name(),
                    qPrintable(QString::number(double(missed) / kLearners, 'f', 0)), qPrintable(cell(sum[0])),
                    qPrintable(cell(sum[1])), qPrintable(cell(sum[2])), qPrintable(cell(sum[3])));
    }
    std::fflush(stdout);
}

// ---- The review update on an answer's store ----

void storeCost()
{
    QStringList rows{QStringLiteral("INSERT INTO T_PAPER VALUES (1,11,1,1,'p',100,60,60)")};
    QStringList questions, links;
    for (int i = 1; i <= 40; ++i) {
        questions << QStringLiteral("(%1,1,'题目 %1',2,'甲|乙|丙|丁','A')").arg(i);
        links << QStringLiteral("(1,%1,%1)").arg(i);
    }
    rows << QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) VALUES ")
                + questions.join(QLatin1Char(','));
    rows << QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES ") + links.join(QLatin1Char(','));
    TBankFixture bank(rows);
    TQuery q;
    Dm->OpenQuery(q, SqlText::Build(SqlText::CreateExam, {{u"PaperID", 1}, {u"UserID", 1}}));
    const int exam = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    Clock::Set(QDateTime(QDate(2026, 3, 2), QTime(10, 0)));
    ReviewBook::Load(1, 11);
    TSamples alone, withReview;
    int statements = 0;
    for (int round = 0; round < 8; ++round) {
        for (int i = 1; i <= 40; ++i) {
            const int answerId = (exam - 1) * 40 + i;
            const QString previous = (round % 2 == 0) ? QStringLiteral("A") : QStringLiteral("B");
            const QString answer = (round % 2 == 0) ? QStringLiteral("B") : QStringLiteral("A");
            const SqlText::Statement sql = SqlText::Build(SqlText::UpdateAnswer, {{u"Score", answer == QLatin1String("A") ? 2.0 : 0.0}, {u"Status", 1},
                                                                      {u"Mark", 0}, {u"Answer", answer}, {u"AnswerID", answerId}});
            QElapsedTimer t;
            t.start();
            TQuery u;
            Dm->ExecQuery(u, sql);
            alone.Add(ElapsedMs(t));
            bank.Statements.clear();
            t.restart();
            Dm->ExecQuery(u, sql);
            ReviewBook::AnswerStored(1, 11, i, 1, previous, answer, QStringLiteral("A"));
            withReview.Add(ElapsedMs(t));
            statements = std::max(statements, int(bank.Statements.size()));
        }
        Clock::Advance(24LL * 3600 * 1000);
    }
    Clock::Set(QDateTime());
    Report("answer store with review update (p50)", Ms(withReview.P50()), Ms(alone.P50()) + QStringLiteral(" answer UPDATE alone"),
           QStringLiteral("-"));
    Report("answer store with review update (p95)", Ms(withReview.P95()), Ms(alone.P95()) + QStringLiteral(" answer UPDATE alone"),
           QStringLiteral("move p95 <= 15 ms"));
    Report("statements per answer store", QString::number(statements), QStringLiteral("1"), QStringLiteral("at most 2"));
}

} // namespace

int main(int argc, char** argv)
{
    // The bank on the disk the benchmark runs from, not a memory file system.
    const QString work = QDir::currentPath() + QStringLiteral("/bench-work");
    QDir().mkpath(work);
    qputenv("TMPDIR", QFile::encodeName(work));
    QCoreApplication app(argc, argv);
    simulation();
    storeCost();
    return 0;
}
