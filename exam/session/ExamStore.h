#pragma once
// The exam's rows in the bank: every statement of an exam and every column
// it reads are named here and nowhere else, on both engines. Each call returns
// false with the failure text; nothing is cached.

#include "AnswerSheet.h"
#include "ExamResult.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

// One answer row with its question, as an exam shows it.
struct TExamQuestion
{
    int AnswerID = 0;
    int QuestionID = 0;
    int Type = 0; // 1 single, 2 multiple choice, 3 judgement, 4 Office operation
    QString Title;
    QString TitlePicture;
    QStringList Options;        // F_OPTION split at "|"
    QStringList OptionPictures; // F_OPTION_IMG split at "|"
    QString CorrectAnswer;      // letters joined by "|"; the reference files of an Office question
    double Score = 0.0;
    QString ScoreText; // the score in its short form ("2", "1.5")
    QString StoredAnswer;
    int StoredStatus = 0;
    double StoredScore = 0.0;
    int Mark = 0;
    QString Page;      // the task page of an Office question
    QString TaskFiles; // its material files, "|"-separated remote names

    bool IsChoice() const { return Type >= 1 && Type <= 3; }
    bool IsOffice() const { return Type == 4; }
};

// The header of a paper.
struct TPaperHeader
{
    QString Name;
    QString ScoreText;
    QString PassText;
    QString MinutesText;
    int Minutes = 0;
};

// What review and submission need of every answer row.
struct TReviewRow
{
    int AnswerID = 0;
    int QuestionID = 0;
    int Type = 0;
    double UserScore = 0.0;
    double Score = 0.0;
};

namespace ExamStore {

// A new exam of the paper for the user (P_CREATE_EXAM); *examId 0 when the
// paper does not exist.
bool CreateExam(int paperId, int userId, int* examId, QString* error);
bool ReadSheet(int examId, TAnswerSheet* sheet, QString* error);
bool ReadPaperHeader(int paperId, TPaperHeader* header, QString* error);
// The seconds an exam of the user has used and the answer row it was left on
// (0: none stored); false when it is not the user's.
bool ReadExamRecord(int examId, int userId, int* seconds, int* answerId, bool* examMode, QString* error);
bool StoreExamMode(int examId, bool examMode, QString* error);
bool ReadQuestion(int examId, int answerId, TExamQuestion* question, QString* error);
// Every answer row of the exam with its question, by answer id.
bool ReadQuestions(int examId, QHash<int, TExamQuestion>* questions, QString* error);
bool StoreAnswer(int examId, int answerId, double score, int status, int mark, const QString& answer, QString* error);
bool StoreMark(int examId, int answerId, int mark, QString* error);
// An Office question's answer with the text of its check rows (OfficeQuestion::StoredCheckText).
bool StoreOfficeAnswer(int examId, int answerId, double score, int status, int mark, const QString& answer,
                       const QString& report, QString* error);
// The check rows stored with an answer of the exam; empty when none were stored.
bool ReadCheckReport(int examId, int answerId, QString* report, QString* error);
bool StoreUsedSeconds(int examId, int seconds, QString* error);
bool StorePosition(int examId, int answerId, QString* error);
bool ReadCollected(int subjectId, int questionId, int userId, bool* collected, QString* error);
// The ids of every question the user collected in the subject.
bool ReadCollectedSet(int subjectId, int userId, QSet<int>* questionIds, QString* error);
// What the answer journal still holds of a collect of the question: 1 collected,
// 0 not, -1 nothing (no journal, or nothing waiting).
int PendingCollected(int subjectId, int questionId);
bool SetCollected(int subjectId, int questionId, int userId, bool collected, QString* error);
bool ReadReviewRows(int examId, QVector<TReviewRow>* rows, QString* error);
// Completes the exam (P_SUBMIT_EXAM) and reads its result in the same call.
bool Submit(int examId, TExamResult* result, QString* error);

} // namespace ExamStore
