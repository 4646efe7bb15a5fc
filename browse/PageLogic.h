#pragma once
// The texts of the main window's pages that are not about widgets: the rows of
// a user's exams and of the collected questions, and the caption of an exam
// opened again from them.

#include <QString>

#include <optional>

namespace PageLogic {

// Exam kinds: a paper, a practice of collected questions, of wrong answers,
// a review of the due questions of the wrong-answer book, a practice of one
// topic's open questions (started from the statistics page).
enum ExamKind { PaperExam = 0, CollectPractice = 1, WrongPractice = 2, ReviewPractice = 3, TopicPractice = 4 };

// "试卷名称" of an exam row: the paper's name (marked when taken under exam
// conditions), or the practice's name.
QString ExamName(int kind, const QString& paperName, bool examMode = false);
// "开始时间": a stored time ("yyyy-MM-ddThh:mm:ss", with a blank, with
// milliseconds) as "yyyy-MM-dd hh:mm"; other text as it is.
QString StartTimeText(const QString& stored);
// "用时": seconds as "hh:mm:ss" (hours not wrapped); empty when none are stored.
QString UsedTimeText(const QString& storedSeconds);
// "得分": "{score}/{paperScore}" once submitted, else "{answered}/{count}题已答".
QString ScoreText(bool submitted, double score, double paperScore, int answered, int count);
// "状态": "未交卷" before submission; then "通过" or "未通过" against the
// paper's pass line, or "已交卷" where there is none (a practice has no paper).
QString StatusText(bool submitted, double score, std::optional<double> passScore);

// What a user did with one paper: his latest unfinished exam of it and his
// best submitted score.
struct TPaperState
{
    int OpenExamID = 0; // 0: none unfinished
    int OpenAnswered = 0;
    int OpenUsedSeconds = 0;
    int OpenLimitSeconds = 0;
    std::optional<double> Best;
    double PaperScore = 0;
};
// The state of a paper in the paper lists: "最高 56/70" once submitted, else
// "进行中" with an unfinished exam, else "未做".
QString PaperStateText(const TPaperState& state);
// The question before an unfinished exam of a paper is continued.
QString ContinueQuestion(const TPaperState& state);
// The question before a new mock exam: under exam conditions or as practice.
QString ExamModeQuestion();

// "时长" of a course video: from its seconds when the bank knows them
// ("45秒" under a minute, else whole minutes, half a minute rounded up:
// "1分钟" for 89 seconds, "2分钟" for 90), else its stored whole minutes
// ("12分钟"); empty when neither is known.
QString VideoLengthText(const QString& storedSeconds, const QString& storedMinutes);

// The caption of a practice: "{SubjectName}--收藏练习   试题数量：{n}题".
QString PracticeCaption(const QString& subjectName, int kind, int count);

// "题型" of a question type; empty for an unknown type.
QString QuestionTypeText(int type);
// A stem on one line: runs of white space become one blank; longer than
// maxChars, it is cut and ends in "…".
QString OneLine(const QString& text, int maxChars);

} // namespace PageLogic
