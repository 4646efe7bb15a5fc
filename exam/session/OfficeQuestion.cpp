#include "OfficeQuestion.h"

#include "ExamStore.h"
#include "OfficeFiles.h"
#include "ProgramFolder.h"
#include "RemoteFiles.h"
#include "UnDm.h"
#include "officecheck/CheckPoints.h"

#include <QDir>
#include <QFileInfo>

namespace {

QStringList localNames(const QString& remoteNames)
{
    QStringList entries, names;
    TDm::SplitText(remoteNames, QStringLiteral("|"), entries);
    for (const QString& entry : std::as_const(entries))
        names << UrlFileName(entry);
    return names;
}

bool loadPoints(int questionId, QList<OfficeCheck::CheckPoint>* points, QString* error)
{
    if (!Dm) {
        if (error)
            *error = QStringLiteral("没有数据库连接");
        return false;
    }
    return OfficeCheck::LoadPoints(*Dm, questionId, points, error);
}

} // namespace

namespace OfficeQuestion {

QString UserAnswerFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/UserAnswer/") + QString::number(questionId);
}

QString QuestionFileFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/QuestionFile/") + QString::number(questionId);
}

QString StandardAnswerFolder(int questionId)
{
    return ProgramFolder() + QStringLiteral("QFiles/StanardAnswer/") + QString::number(questionId);
}

QStringList TaskFileNames(const TExamQuestion& question)
{
    return localNames(question.TaskFiles);
}

QStringList ReferenceFileNames(const TExamQuestion& question)
{
    return localNames(question.CorrectAnswer);
}

void Prepare(const TExamQuestion& question, const QString& fileBaseUrl)
{
    const int id = question.QuestionID;
    if (!question.TaskFiles.isEmpty()) {
        const QString candidate = UserAnswerFolder(id);
        const QString material = QuestionFileFolder(id);
        QDir().mkpath(candidate);
        QDir().mkpath(material);
        QStringList entries;
        TDm::SplitText(question.TaskFiles, QStringLiteral("|"), entries);
        for (const QString& entry : std::as_const(entries)) {
            const QString file = UrlFileName(entry);
            if (IsSafeLocalName(file) && QFileInfo::exists(QDir(candidate).filePath(file)))
                continue; // the candidate's work survives later visits
            QString local;
            DownloadFile(fileBaseUrl, entry, candidate, &local, material);
        }
    }
    if (!question.CorrectAnswer.isEmpty()) {
        const QString reference = StandardAnswerFolder(id);
        QDir().mkpath(reference);
        QStringList entries;
        TDm::SplitText(question.CorrectAnswer, QStringLiteral("|"), entries);
        for (const QString& entry : std::as_const(entries)) {
            QString local;
            DownloadFile(fileBaseUrl, entry, reference, &local, QString());
        }
    }
}

bool Check(const TExamQuestion& question, Outcome* outcome, QString* error)
{
    QList<OfficeCheck::CheckPoint> points;
    if (!loadPoints(question.QuestionID, &points, error))
        return false;
    *outcome = Outcome();
    const QString candidate = UserAnswerFolder(question.QuestionID);
    if (points.isEmpty()) {
        outcome->Differences =
            OfficeCheck::CompareFolders(ReferenceFileNames(question), StandardAnswerFolder(question.QuestionID), candidate);
        // A question with neither points nor reference files says so instead
        // of an empty window.
        if (outcome->Differences.isEmpty())
            outcome->Differences << QStringLiteral("本题没有检查项和参考答案，无法检查。");
        return true;
    }
    outcome->HasPoints = true;
    outcome->Report = OfficeCheck::CheckAnswer(points, TaskFileNames(question), QuestionFileFolder(question.QuestionID),
                                               candidate, question.Score, &outcome->Answered);
    return true;
}

bool CheckForSubmission(int questionId, double score, bool* checked, OfficeCheck::CheckReport* report, bool* answered,
                        QString* error)
{
    QList<OfficeCheck::CheckPoint> points;
    if (!loadPoints(questionId, &points, error))
        return false;
    *checked = !points.isEmpty();
    if (!*checked)
        return true;
    // Every material file of the question counts, as the material folder holds them.
    const QString material = QuestionFileFolder(questionId);
    *report = OfficeCheck::CheckAnswer(points, QDir(material).entryList(QDir::Files), material, UserAnswerFolder(questionId),
                                       score, answered);
    return true;
}

bool Restore(int questionId, const QDateTime& now, QString* backup, QString* error)
{
    return RestoreMaterial(QuestionFileFolder(questionId), UserAnswerFolder(questionId), now, error, backup);
}

} // namespace OfficeQuestion
