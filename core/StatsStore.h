#pragma once
// The figures of the statistics page for one user and subject: his submitted
// papers, his accuracy per topic and Office skill, his activity of the last
// eight weeks and the readiness estimate. Read with three aggregate
// statements, whatever the length of his history; nothing is written.

#include "Readiness.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class TDm;

namespace Stats {

inline constexpr int kActivityDays = 56;

struct ExamPoint {
    int examId = 0;
    int kind = 0;
    int paperId = 0;
    int paperType = 0;  // 1 topic practice, 2 mock paper, 0 a practice without a paper
    QString paperName;
    QDateTime finished;
    double score = 0;
    double paperScore = 0;
    double passScore = 0;
    int usedSeconds = 0;
    double Percent() const { return paperScore > 0 ? score * 100.0 / paperScore : 0; }
};

struct TopicLine {
    int topic = Readiness::kOther;
    QString name;      // the topic paper's name, 其他, Word, Excel or PowerPoint
    int answered = 0;  // answers given
    int right = 0;     // right answers (choice and judgement)
    double points = 0; // Office: check points of the answers
    double passed = 0; // Office: points passed
    bool Office() const { return Readiness::IsOffice(topic); }
    bool Practised() const { return answered > 0; }
    double Share() const;  // 0..1
};

struct DayActivity {
    QDate day;
    int answered = 0;
};

struct Figures {
    QList<ExamPoint> mocks;           // submitted mock papers, oldest first
    QList<ExamPoint> topicPractices;  // submitted topic-practice papers, oldest first
    QList<TopicLine> topics;          // in the subject's order: topics, 其他, Word, Excel, PowerPoint
    QList<DayActivity> activity;      // the last kActivityDays days, oldest first
    int papersSubmitted = 0;
    int questionsAnswered = 0;
    int choiceAnswered = 0;
    int choiceRight = 0;
    qint64 secondsPractised = 0;
    QString mockPaperName;            // the mock paper the estimate is for
    double passPercent = 60;
    Readiness::Estimate readiness;

    double Accuracy() const { return choiceAnswered > 0 ? double(choiceRight) / choiceAnswered : 0; }
    // The topic lines weakest first; topics never practised lead.
    QList<TopicLine> WeakestFirst() const;
    QString TopicName(int topic) const;
};

bool Load(TDm& dm, int userId, int subjectId, const QDate& today, Figures* out, QString* error = nullptr);

// "72%（36/50题）"; an Office skill "65%（13/20分）"; "未练习" without answers.
QString TopicLabel(const TopicLine& line);
// "3小时25分"
QString DurationText(qint64 seconds);
// The lines of tkstats (tab-separated; see there).
QStringList TabLines(const Figures& figures);
// The tables behind the charts, tab-separated with a header, for the clipboard.
QString HistoryTable(const Figures& figures);
QString TopicTable(const Figures& figures);
QString ActivityTable(const Figures& figures);

// A practice of the topic's questions the user got wrong or never answered:
// the new exam and its question count, or *examId 0 when none is left. False
// with the failure text when the statement fails.
bool CreateTopicPractice(TDm& dm, int subjectId, int userId, int topic, int* examId, int* questionCount, QString* error = nullptr);

} // namespace Stats
