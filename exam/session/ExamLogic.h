#pragma once
// The exam's logic that is not about widgets: the choice-question layout,
// option captions, judging, the review line, the clock text and the caption.
// (The sheet's icon rule lives with the sheet, AnswerSheet.h.)

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace ExamLogic {

// Vertical positions of a choice question inside the scroll box (pixels).
// Inputs: whether a title picture is named and its height (0 when it did not
// load), the option count of F_OPTION, and per option the height of its
// picture, or -1 when it has no picture entry.
struct ChoiceLayout
{
    int TitlePictureTop = -1; // -1: no title picture
    int TitleLineTop = 0;
    int BoxCount = 0;          // boxes shown: 0, or 2 to 6
    int BoxTop[6] = {-1, -1, -1, -1, -1, -1};
    int PictureTop[6] = {-1, -1, -1, -1, -1, -1}; // -1: no picture slot
    int LineTop[6] = {-1, -1, -1, -1, -1, -1};
    int Bottom = 0;            // the running position after the last control
};
ChoiceLayout LayoutChoice(bool hasTitlePicture, int titlePictureHeight, int optionCount, const QVector<int>& pictureHeights);

// Option captions: "A." + text, except the first two of a judgement question;
// "#&#" stands for "|". A text that already starts with its own label ("A.",
// "A、", "Ａ）", …) keeps that label once.
QString OptionCaption(int questionType, int index, const QString& text);

// The ticked letters in A..F order joined by "|".
QString UserAnswer(const bool ticked[6]);
// Points for an answer: the whole score on an exact match, else 0.
double Score(const QString& userAnswer, const QString& correctAnswer, double questionScore);
// The letters of a correct answer run together, for the wrong-answer box.
QString AnswerLetters(const QString& correctAnswer);

// An answer as the candidate reads it: the letters run together, or for a
// judgement question "正确" (A) and "错误" (B), as its options are shown.
QString AnswerText(int questionType, const QString& answer);
// The review line of a choice question: the correct answer, the candidate's
// and the verdict, or "未作答" (said once) when nothing was stored.
QString ReviewLine(int questionType, const QString& correctAnswer, const QString& storedAnswer, bool answered, bool right);
// How an option is marked in review: a correct option, a correct option of a
// multiple choice the candidate missed, a ticked wrong option, or nothing.
enum class OptionMark { None, Correct, Missed, WrongTick };
OptionMark ReviewMark(int questionType, int index, const QString& correctAnswer, const QString& storedAnswer);

// "hh:nn:ss" of end - now, hours of the day; the magnitude once end has passed.
QString ClockText(const QDateTime& end, const QDateTime& now);
// Under exam conditions the clock turns red this long before the end.
inline constexpr int ClosingSeconds = 5 * 60;
// The exam clock at now: its text; red past the end of a timed exam, and in
// its last five minutes under exam conditions (Closing, when a line says so);
// TimeUp once a timed exam under exam conditions has reached its end.
struct ClockFace
{
    QString Text;
    bool Red = false;
    bool Closing = false;
    bool TimeUp = false;
};
ClockFace ClockAt(const QDateTime& end, const QDateTime& now, bool timed, bool examConditions);

// "hh:nn:ss" of a number of seconds (hours not cut at a day).
QString DurationText(int seconds);

// The window caption for a paper header.
QString ExamCaption(const QString& subjectName, const QString& paperName, const QString& paperScore,
                    const QString& passScore, int count, const QString& examTime);

} // namespace ExamLogic
