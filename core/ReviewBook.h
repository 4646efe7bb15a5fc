#pragma once
// The wrong-answer book: every choice or judgement question a user answered
// wrong in a subject comes back for review when its predicted recall (FSRS-5,
// Fsrs.h) has fallen to 90 %, and leaves the book once recall 30 days ahead
// is predicted at 90 % or more. One row of T_QUESTION_REVIEW per user,
// subject and question holds the memory state; days are local calendar days
// of the program's clock.
//
// The state of a user's subject is read once (Load, or the first answer) and
// kept here, so that recording an answer costs at most one statement. The
// answer itself always matters more: its store never depends on the book,
// and a book that lost an update is rebuilt from the stored answers.

#include "Fsrs.h"

#include <QDate>
#include <QString>
#include <QVector>

#include <optional>

namespace ReviewBook {

struct State
{
    int QuestionID = 0;
    int SubjectID = 0;
    double Stability = 0;
    double Difficulty = 0;
    QDate LastReview;
    QDate Due; // invalid: the question has left the book
    int Reps = 0;
    int Lapses = 0;
    bool InBook() const { return Due.isValid(); }
};

// A question leaves the book when recall this many days ahead is predicted at
// LeaveRecall or more.
inline constexpr int LeaveDays = 30;
inline constexpr double LeaveRecall = 0.9;
// A review practice takes at most this many questions.
inline constexpr int PracticeSize = 50;

// Today on the program's clock (local calendar day).
QDate Today();

// The grade of a stored answer: the exact answer "good", a multiple choice
// with some of the right letters and no wrong one "hard", anything else
// "again". No grade for an Office question (a check-based score is not a
// recall), an empty answer or an unknown question type.
std::optional<Fsrs::Grade> GradeOf(int questionType, const QString& userAnswer, const QString& correctAnswer);

// The state after an answer of the given grade on day today. A question
// enters on its first wrong answer (a lapse, due again the same day); a right
// answer to a question that has never been in the book keeps nothing
// (std::nullopt).
std::optional<State> Next(const std::optional<State>& before, int questionId, int subjectId, Fsrs::Grade grade, const QDate& today);

// Predicted recall on the given day (1 on the day of the last review).
double Recall(const State& state, const QDate& day);

// Lowest predicted recall on the day first, then the earliest due date, then
// the question number; at most limit states (all when limit < 0).
void SortDue(QVector<State>* states, const QDate& day, int limit = -1);

// How many of the states are due on the given day or earlier.
int CountDue(const QVector<State>& states, const QDate& day);

// ---- On the bank, through Dm ----

// Reads the states of a user's subject into the kept copy.
bool Load(int userId, int subjectId, QString* error = nullptr);
// Drops the kept copies (another bank, another login).
void Forget();

// Records an answer: one INSERT or UPDATE, or no statement at all for a
// right answer to a question outside the book. False (the kept copy then
// dropped, so the next answer reads the bank again) when the update failed.
bool RecordAnswer(int userId, int questionId, int subjectId, Fsrs::Grade grade, QString* error = nullptr);

// What the exam session calls after it stored an answer row: grades the
// answer and records it, unless the question is not scheduled or the stored
// answer did not change (leaving a question stores it again as it was).
// True when there was nothing to record.
bool AnswerStored(int userId, int subjectId, int questionId, int questionType, const QString& previousAnswer,
                  const QString& answer, const QString& correctAnswer, QString* error = nullptr);

// The answer's store and then its review, as the exam session does it. The
// result is the answer's store alone: a failed review update is only
// reported through *reviewError and never fails the answer.
struct AnswerStore
{
    int AnswerID = 0;
    double Score = 0;
    int Status = 0;
    int Mark = 0;
    QString Answer;
    QString PreviousAnswer;
    int UserID = 0;
    int SubjectID = 0;
    int QuestionID = 0;
    int QuestionType = 0;
    QString CorrectAnswer;
};
bool StoreAnswer(const AnswerStore& store, QString* error = nullptr, QString* reviewError = nullptr);

// All states of a user's subject, read from the bank.
bool States(int userId, int subjectId, QVector<State>* states, QString* error = nullptr);
// How many questions are due today or earlier.
bool DueCount(int userId, int subjectId, int* count, QString* error = nullptr);
// The due questions, lowest predicted recall first, at most PracticeSize.
bool DueList(int userId, int subjectId, QVector<State>* states, QString* error = nullptr);
// The first due date after today; an invalid date when none is coming.
bool NextDue(int userId, int subjectId, QDate* day, QString* error = nullptr);

// Recomputes the book of a user's subject from the stored answers (each on
// the day its exam started) and writes it anew.
bool Rebuild(int userId, int subjectId, QString* error = nullptr);

// Reads a stored date: 'yyyy-MM-dd', with or without a time after it.
QDate StoredDate(const QString& text);

} // namespace ReviewBook
