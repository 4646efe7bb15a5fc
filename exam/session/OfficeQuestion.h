#pragma once
// An Office operation question on disk: the three folders below the program
// folder, the task files put there, the check of the candidate's work against
// the question's check points or reference files, and the material put back.

#include "RemoteFiles.h"
#include "officecheck/OfficeCheck.h"

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

struct TExamQuestion;

namespace OfficeQuestion {

// QFiles/UserAnswer/{id}: the candidate works here.
QString UserAnswerFolder(int questionId);
// QFiles/QuestionFile/{id}: the material as handed out.
QString QuestionFileFolder(int questionId);
// QFiles/StanardAnswer/{id}: the reference files.
QString StandardAnswerFolder(int questionId);

// QFiles/Attempts/{examId}/{questionId}: one attempt's work on the question,
// kept while the candidate folder serves another attempt.
QString AttemptFolder(int examId, int questionId);
// The attempt whose work the candidate folder holds (0: none known).
int FolderOwner(int questionId);

// Local names of the question's material and reference files.
QStringList TaskFileNames(const TExamQuestion& question);
QStringList ReferenceFileNames(const TExamQuestion& question);
// The program a task file opens in: "Word", "Excel" or "PowerPoint" by the
// first Office document among the task files; empty when there is none.
QString OfficeKind(const TExamQuestion& question);
// The candidate's copy of that document (else of the first task file) in the
// candidate folder; empty when none is there.
QString CandidateDocument(const TExamQuestion& question);

// The reference files of an Office question (its F_ANSWER, "|"-separated
// server names) by the names the candidate knows, each with its local copy in
// the reference folder, or an empty path where none has been fetched.
struct ReferenceFile
{
    QString Name;
    QString Path;
};
QList<ReferenceFile> LocalReferenceFiles(int questionId, const QString& remoteNames);

// Makes the folders ready for an attempt, fetching nothing: the candidate
// folder becomes the attempt's: another attempt's work moves into its backup
// (and stays that attempt's copy), and this attempt's own copy comes back, or
// the material when it has none. *backup receives the backup folder's name
// relative to the candidate folder when work moved there, else empty.
void PrepareFolders(const TExamQuestion& question, int examId, QString* backup = nullptr);
// What is still to be fetched from the file server: the task files the
// candidate has no copy of yet, into the candidate folder and on into the
// material folder; the reference files into theirs (which this makes).
QVector<TDownload> TaskDownloads(const TExamQuestion& question);
QVector<TDownload> ReferenceDownloads(const TExamQuestion& question);

// Keeps what the candidate folder holds as the attempt's copy (on leaving
// the question, closing or submitting). False with the failure text.
bool KeepAttempt(int examId, int questionId, QString* error);

// The check of what the candidate folder holds. With check points: each
// point's verdict and the score out of the question's score (Answered false
// for work left as the material). Without points: the differences from the
// reference files, or a line that nothing can be checked.
struct Outcome
{
    bool HasPoints = false;
    OfficeCheck::CheckReport Report; // with points
    bool Answered = false;
    QStringList Differences;         // without points
};
// The check in two halves: the points through the data module (on the
// window's thread; false with the failure text), then the files alone (safe
// on a worker thread).
bool LoadPoints(int questionId, QList<OfficeCheck::CheckPoint>* points, QString* error);
Outcome Judge(const TExamQuestion& question, const QList<OfficeCheck::CheckPoint>& points);

// The check at submission of one Office question of an exam by its id and
// score: the work of that attempt only (the candidate folder while it is the
// attempt's, else its kept copy; nothing when it has none).
struct SubmissionCheck
{
    int QuestionID = 0;
    double Score = 0.0;
    QList<OfficeCheck::CheckPoint> Points; // empty: nothing to check
    QString Work;                          // empty: no work of this attempt
    OfficeCheck::CheckReport Report;
    bool Answered = false;
    QStringList Differences; // without points: the comparison with the reference files
};
// Reads the points and finds the attempt's work; false when the points
// cannot be read. A question without points earns nothing: its check says
// whether the attempt worked on it (Answered) and keeps the comparison with
// the reference files (Differences) for the review.
bool PlanSubmissionCheck(int examId, int questionId, double score, SubmissionCheck* check, QString* error);
// Judges the work found (files only: safe on a worker thread).
void JudgeSubmission(SubmissionCheck* check);

// The check as it is stored with an answer and read back in review: every
// row of the check window (caption, requirement, found value, verdict, points)
// or the comparison lines. The text is JSON with every character beyond ASCII
// escaped, so that no collation of the bank changes it.
QString StoredCheckText(const Outcome& outcome);
// False (and *outcome empty) for a text that is no stored check.
bool ReadStoredCheck(const QString& text, Outcome* outcome);

// Copies the material over the candidate's files, keeping the replaced ones
// in the candidate folder's backup (RestoreMaterial).
bool Restore(int questionId, const QDateTime& now, QString* backup, QString* error);

} // namespace OfficeQuestion
