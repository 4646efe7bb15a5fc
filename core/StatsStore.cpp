/*
 * Builds the statistics figures for one user and subject and turns them into labels and
 * tab-separated text. Load opens three statements. It reads the submitted exams first, then the
 * subject's paper items, which fix the topic keys, their names and the first mock paper's
 * questions. Last come the per-day answer rows, which fill the topic lines, the activity and the
 * day counts; these and the mocks feed Readiness::Assess. The formatting functions only read a
 * loaded Figures, and CreateTopicPractice stands apart, running one statement and reporting the
 * new exam.
 */
#include "StatsStore.h"

#include "DbQuery.h"
#include "SqlText.h"
#include "UnDm.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace Stats {

namespace {

const QString kOtherName = QStringLiteral("其他");

// Names the three Office skills; any other topic value gets kOtherName.
QString skillName(int topic)
{
    switch (topic) {
    case Readiness::kWord:
        return QStringLiteral("Word");
    case Readiness::kExcel:
        return QStringLiteral("Excel");
    case Readiness::kPowerPoint:
        return QStringLiteral("PowerPoint");
    default:
        return kOtherName;
    }
}

// Where a key stands in the subject's order: topic papers as they come, then
// 其他, Word, Excel, PowerPoint.
int keyRank(int topic)
{
    // Any key not listed gets rank 0, so topic-paper ids sort first, and the stable sort in Load
    // keeps them in the order they were met.
    switch (topic) {
    case Readiness::kOther:
        return 1;
    case Readiness::kWord:
        return 2;
    case Readiness::kExcel:
        return 3;
    case Readiness::kPowerPoint:
        return 4;
    default:
        return 0;
    }
}

QString percentText(double share)
{
    // Rounds a 0..1 share to a whole percent: 0.72 gives lround(72) and so "72%".
    return QString::number(std::lround(share * 100)) + QLatin1Char('%');
}

ExamPoint examFrom(const TQuery& q)
{
    ExamPoint e;
    e.examId = q.AsInteger(QStringLiteral("F_EXAM_ID"));
    e.kind = q.AsInteger(QStringLiteral("F_EXAM_KIND"));
    e.paperId = q.AsInteger(QStringLiteral("F_PAPER_ID"));
    e.paperType = q.AsInteger(QStringLiteral("F_PAPER_TYPE_ID"));
    e.paperName = q.AsString(QStringLiteral("F_PAPER_NAME"));
    // An empty or differently formatted F_FINISHED gives an invalid QDateTime, which later counts
    // as age 0 and prints as an empty date.
    e.finished = QDateTime::fromString(q.AsString(QStringLiteral("F_FINISHED")).trimmed(), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    e.score = q.AsFloat(QStringLiteral("F_TOTAL_SCORE"));
    e.paperScore = q.AsFloat(QStringLiteral("F_PAPER_SCORE"));
    e.passScore = q.AsFloat(QStringLiteral("F_PASS_SCORE"));
    e.usedSeconds = q.AsInteger(QStringLiteral("F_USED_SECONDS"));
    return e;
}

} // namespace

double TopicLine::Share() const
{
    // Office topics measure passed check points against points, clamped to 0..1, while choice
    // topics use right over answered; no data gives 0 either way.
    if (Office())
        return points > 0 ? std::clamp(passed / points, 0.0, 1.0) : 0;
    return answered > 0 ? double(right) / answered : 0;
}

QList<TopicLine> Figures::WeakestFirst() const
{
    QList<TopicLine> lines = topics;
    // Unpractised lines come before practised ones, then the lowest share comes first; stable_sort
    // keeps the subject's order among equal shares.
    std::stable_sort(lines.begin(), lines.end(), [](const TopicLine& a, const TopicLine& b) {
        if (a.Practised() != b.Practised())
            return !a.Practised();
        return a.Share() < b.Share();
    });
    return lines;
}

QString Figures::TopicName(int topic) const
{
    for (const TopicLine& t : topics)
        if (t.topic == topic)
            return t.name;
    // A topic with no line still gets a name, from skillName.
    return skillName(topic);
}

bool Load(TDm& dm, int userId, int subjectId, const QDate& today, Figures* out, QString* error)
{
    Figures f;
    const SqlText::Slots who = {{u"UserID", userId}, {u"SubjectID", subjectId}};
    TQuery exams, days, items;
    // The statements run in order and stop at the first failure, whose text lands in error; out is
    // then left as it was.
    if (!dm.OpenQuery(exams, SqlText::Build(SqlText::StatExams, who), error)
        || !dm.OpenQuery(days, SqlText::Build(SqlText::StatTopicDays, who), error)
        || !dm.OpenQuery(items, SqlText::Build(SqlText::StatPaperItems, {{u"SubjectID", subjectId}}), error))
        return false;

    for (exams.First(); !exams.Eof(); exams.Next()) {
        const ExamPoint e = examFrom(exams);
        ++f.papersSubmitted;
        // Negative used times add nothing to the practice total.
        f.secondsPractised += std::max(0, e.usedSeconds);
        // Only kind 0 exams are split by paper type, but every submitted exam still counts in
        // papersSubmitted and secondsPractised.
        if (e.kind == 0 && e.paperType == 2)
            f.mocks << e;
        else if (e.kind == 0 && e.paperType == 1)
            f.topicPractices << e;
    }

    // The subject's topics (its topic papers, in their order) and the keys its
    // papers' questions fall under; the first mock paper's questions.
    QList<int> keys;
    QHash<int, QString> names;
    QList<Readiness::PaperItem> paper;
    int mockPaper = 0;
    double mockScore = 0, mockPass = 0;
    for (items.First(); !items.Eof(); items.Next()) {
        const int type = items.AsInteger(QStringLiteral("F_PAPER_TYPE_ID"));
        const int paperId = items.AsInteger(QStringLiteral("F_PAPER_ID"));
        const int topic = items.AsInteger(QStringLiteral("F_TOPIC_ID"));
        // Each topic paper id becomes a key once, with its name, in the order the rows come.
        if (type == 1 && !keys.contains(paperId)) {
            keys << paperId;
            names.insert(paperId, items.AsString(QStringLiteral("F_PAPER_NAME")));
        }
        // Non-positive topic ids under topic or mock papers become keys too, so their lines appear
        // even without answers.
        if ((type == 1 || type == 2) && topic <= 0 && !keys.contains(topic))
            keys << topic;
        // Only the first mock paper met supplies the readiness paper, and rows of other mock
        // papers are skipped; its score and pass mark come from its first row.
        if (type == 2 && (mockPaper == 0 || mockPaper == paperId)) {
            if (mockPaper == 0) {
                mockPaper = paperId;
                f.mockPaperName = items.AsString(QStringLiteral("F_PAPER_NAME"));
                mockScore = items.AsFloat(QStringLiteral("F_PAPER_SCORE"));
                mockPass = items.AsFloat(QStringLiteral("F_PASS_SCORE"));
            }
            paper.append({topic, items.AsFloat(QStringLiteral("F_SCORE"))});
        }
    }

    // Answers per day and topic.
    QHash<int, TopicLine> lines;
    QHash<QDate, int> perDay;
    QList<Readiness::DayCount> counts;
    for (days.First(); !days.Eof(); days.Next()) {
        const int topic = days.AsInteger(QStringLiteral("F_TOPIC_ID"));
        const QDate day = QDate::fromString(days.AsString(QStringLiteral("F_DAY")).trimmed(), Qt::ISODate);
        // operator[] creates a default line the first time a topic is seen; its topic and name are
        // set only when f.topics is built.
        TopicLine& line = lines[topic];
        const int answered = days.AsInteger(QStringLiteral("F_ANSWERED"));
        const int right = days.AsInteger(QStringLiteral("F_RIGHT"));
        const double points = days.AsFloat(QStringLiteral("F_POINTS"));
        const double passed = days.AsFloat(QStringLiteral("F_PASSED"));
        line.answered += answered;
        line.right += right;
        line.points += points;
        line.passed += passed;
        f.questionsAnswered += answered;
        // Office answers stay out of the choice accuracy.
        if (!Readiness::IsOffice(topic)) {
            f.choiceAnswered += answered;
            f.choiceRight += right;
        }
        if (day.isValid())
            perDay[day] += answered;
        // A topic that has answers but was not met among the paper items still gets a key, placed
        // after those found so far.
        if (!keys.contains(topic))
            keys << topic;
        Readiness::DayCount c;
        c.topic = topic;
        // Age counts days back from today, so a row dated yesterday has age 1; an unreadable date
        // counts as today.
        c.ageDays = day.isValid() ? double(day.daysTo(today)) : 0;
        c.questions = answered;
        // For Office topics the estimate counts check points, not answers: 20 points with 13
        // passed give answered 20 and right 13.
        c.answered = Readiness::IsOffice(topic) ? points : answered;
        c.right = Readiness::IsOffice(topic) ? passed : right;
        counts << c;
    }
    // Ranks put 其他, Word, Excel and PowerPoint after the topic papers; within a rank the order of
    // first appearance stays.
    std::stable_sort(keys.begin(), keys.end(), [](int a, int b) { return keyRank(a) < keyRank(b); });
    for (int key : keys) {
        TopicLine line = lines.value(key);
        line.topic = key;
        // Positive keys are topic paper ids named from the items; the others get the skill names.
        line.name = key > 0 ? names.value(key) : skillName(key);
        f.topics << line;
    }
    // i runs from 55 to 0, so activity starts 55 days before today and ends with today; days
    // without answers show 0.
    for (int i = kActivityDays - 1; i >= 0; --i) {
        const QDate day = today.addDays(-i);
        f.activity.append({day, perDay.value(day)});
    }

    Readiness::Input input;
    input.counts = counts;
    input.paper = paper;
    // The pass mark becomes a percent of the mock paper, so 60 of 100 gives 60; with no mock paper
    // (score 0) 60 is used.
    input.passPercent = mockScore > 0 ? mockPass * 100.0 / mockScore : 60;
    for (const ExamPoint& e : f.mocks) {
        Readiness::Mock m;
        // Each mock carries its age in days, with invalid finish times counting as today, and its
        // percent from Percent().
        m.ageDays = e.finished.isValid() ? double(e.finished.date().daysTo(today)) : 0;
        m.percent = e.Percent();
        input.mocks << m;
    }
    f.passPercent = input.passPercent;
    f.readiness = Readiness::Assess(input);
    *out = f;
    return true;
}

QString TopicLabel(const TopicLine& line)
{
    // Practised depends only on answered, so an Office line with points but no answers still reads
    // as unpractised.
    if (!line.Practised())
        return QStringLiteral("未练习");
    // Office lines print their double points with FormatNumber; choice lines print integer counts.
    if (line.Office())
        return QStringLiteral("%1（%2/%3分）").arg(percentText(line.Share()), FormatNumber(line.passed), FormatNumber(line.points));
    return QStringLiteral("%1（%2/%3题）").arg(percentText(line.Share())).arg(line.right).arg(line.answered);
}

QString DurationText(qint64 seconds)
{
    // Negative input counts as 0 and leftover seconds are dropped: 12345 s is 205 minutes, shown
    // as 3 hours and 25 minutes.
    const qint64 minutes = std::max<qint64>(0, seconds) / 60;
    if (minutes < 60)
        return QStringLiteral("%1分").arg(minutes);
    return QStringLiteral("%1小时%2分").arg(minutes / 60).arg(minutes % 60);
}

QStringList TabLines(const Figures& f)
{
    QStringList out;
    const QChar tab(u'\t');
    // Each mock gives one line: "mock", its ISO date, paper name and score/paperScore.
    for (const ExamPoint& e : f.mocks)
        out << QStringLiteral("mock") + tab + e.finished.date().toString(Qt::ISODate) + tab + e.paperName + tab
                   + FormatNumber(e.score) + QLatin1Char('/') + FormatNumber(e.paperScore);
    for (const TopicLine& t : f.topics) {
        const QString percent = t.Practised() ? percentText(t.Share()) : QStringLiteral("-");
        // Office lines carry points and topic lines carry answer counts; "-" marks a line without
        // answers.
        if (t.Office())
            out << QStringLiteral("office") + tab + t.name + tab + FormatNumber(t.passed) + QLatin1Char('/') + FormatNumber(t.points) + tab + percent;
        else
            out << QStringLiteral("topic") + tab + t.name + tab + QString::number(t.right) + QLatin1Char('/') + QString::number(t.answered) + tab + percent;
    }
    const Readiness::Estimate& r = f.readiness;
    // A ready estimate prints the rounded expected score, the low-high range and the pass chance;
    // otherwise it prints "-" and the missing text.
    if (r.ready)
        out << QStringLiteral("readiness") + tab + QString::number(std::lround(r.expected)) + tab + QString::number(std::lround(r.low))
                   + QLatin1Char('-') + QString::number(std::lround(r.high)) + tab + percentText(r.pPass);
    else
        out << QStringLiteral("readiness") + tab + QLatin1Char('-') + tab + r.missing;
    return out;
}

QString HistoryTable(const Figures& f)
{
    QStringList rows{QStringLiteral("日期\t试卷\t得分\t总分\t得分率\t用时")};
    QList<ExamPoint> all = f.mocks + f.topicPractices;
    // Mocks and topic practices are merged and ordered by finish time; stable_sort keeps mocks
    // ahead of topic practices finished at the same time.
    std::stable_sort(all.begin(), all.end(), [](const ExamPoint& a, const ExamPoint& b) { return a.finished < b.finished; });
    // Percent() runs 0..100, so it is divided by 100 for percentText.
    for (const ExamPoint& e : all)
        rows << QStringList{e.finished.toString(QStringLiteral("yyyy-MM-dd hh:mm")), e.paperName, FormatNumber(e.score),
                            FormatNumber(e.paperScore), percentText(e.Percent() / 100), DurationText(e.usedSeconds)}
                    .join(QLatin1Char('\t'));
    // Each table ends with a newline after its last row.
    return rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString TopicTable(const Figures& f)
{
    QStringList rows{QStringLiteral("专题\t正确率\t对/做")};
    // Rows follow WeakestFirst, so unpractised topics head the table.
    for (const TopicLine& t : f.WeakestFirst()) {
        const QString counts = t.Office() ? FormatNumber(t.passed) + QLatin1Char('/') + FormatNumber(t.points) + QStringLiteral("分")
                                          : QString::number(t.right) + QLatin1Char('/') + QString::number(t.answered) + QStringLiteral("题");
        rows << t.name + QLatin1Char('\t') + (t.Practised() ? percentText(t.Share()) : QStringLiteral("-")) + QLatin1Char('\t') + counts;
    }
    return rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString ActivityTable(const Figures& f)
{
    QStringList rows{QStringLiteral("日期\t答题数")};
    for (const DayActivity& d : f.activity)
        rows << d.day.toString(Qt::ISODate) + QLatin1Char('\t') + QString::number(d.answered);
    return rows.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

bool CreateTopicPractice(TDm& dm, int subjectId, int userId, int topic, int* examId, int* questionCount, QString* error)
{
    TQuery q;
    if (!dm.OpenQuery(q, SqlText::Build(SqlText::CreateTopicExam, {{u"SubjectID", subjectId}, {u"UserID", userId}, {u"TopicID", topic}}),
                      error))
        return false;
    // An empty result is no failure: both outputs become 0 and the call still returns true.
    q.First();
    *examId = q.Eof() ? 0 : q.AsInteger(QStringLiteral("F_EXAM_ID"));
    *questionCount = q.Eof() ? 0 : q.AsInteger(QStringLiteral("F_QUESTION_COUNT"));
    return true;
}

} // namespace Stats
