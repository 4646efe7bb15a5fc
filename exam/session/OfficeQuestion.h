#pragma once
// An Office operation question on disk: the three folders below the program
// folder, the task files put there, the check of the candidate's work against
// the question's check points or reference files, and the material put back.

#include "officecheck/OfficeCheck.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

struct TExamQuestion;

namespace OfficeQuestion {

// QFiles/UserAnswer/{id}: the candidate works here.
QString UserAnswerFolder(int questionId);
// QFiles/QuestionFile/{id}: the material as handed out.
QString QuestionFileFolder(int questionId);
// QFiles/StanardAnswer/{id}: the reference files.
QString StandardAnswerFolder(int questionId);

// Local names of the question's material and reference files.
QStringList TaskFileNames(const TExamQuestion& question);
QStringList ReferenceFileNames(const TExamQuestion& question);

// Makes the folders and fetches the files from the file server: the material
// into the material folder and, where the candidate has no copy yet, into the
// candidate folder (his work survives later visits); the reference files.
void Prepare(const TExamQuestion& question, const QString& fileBaseUrl);

// The check of what the candidate folder holds. With check points: each
// point's verdict and the score out of the question's score (*answered false
// for work left as the material). Without points: the differences from the
// reference files, or a line that nothing can be checked. False with the
// failure text when the points cannot be read.
struct Outcome
{
    bool HasPoints = false;
    OfficeCheck::CheckReport Report; // with points
    bool Answered = false;
    QStringList Differences;         // without points
};
bool Check(const TExamQuestion& question, Outcome* outcome, QString* error);

// The check at submission of one Office question by its id and score; false
// when its points cannot be read. *checked false for a question without points.
bool CheckForSubmission(int questionId, double score, bool* checked, OfficeCheck::CheckReport* report, bool* answered,
                        QString* error);

// Copies the material over the candidate's files, keeping the replaced ones
// in the candidate folder's backup (RestoreMaterial).
bool Restore(int questionId, const QDateTime& now, QString* backup, QString* error);

} // namespace OfficeQuestion
