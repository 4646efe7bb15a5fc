#include "OfficeQuestion.h"

#include "AtomicFile.h"
#include "Clock.h"
#include "ExamStore.h"
#include "OfficeFiles.h"
#include "ProgramFolder.h"
#include "RemoteFiles.h"
#include "UnDm.h"
#include "officecheck/CheckPoints.h"
#include "officecheck/OfficeDoc.h"
#include "officecheck/OoxmlPackage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace {

QStringList localNames(const QString& remoteNames)
{
    QStringList entries, names;
    TDm::SplitText(remoteNames, QStringLiteral("|"), entries);
    for (const QString& entry : std::as_const(entries))
        names << UrlFileName(entry);
    return names;
}

QString attemptsRoot()
{
    return ProgramFolder() + QStringLiteral("QFiles/Attempts");
}

QString ownerFile(int questionId)
{
    return attemptsRoot() + QStringLiteral("/%1.owner").arg(questionId);
}

bool setOwner(int questionId, int examId)
{
    return QDir().mkpath(attemptsRoot()) && WriteFileAtomically(ownerFile(questionId), QByteArray::number(examId));
}

// The candidate's files of a folder: its top level, without the backup folder,
// the lock files of an office suite or our own staging folders.
QStringList workFiles(const QString& folder)
{
    QStringList names;
    const QStringList all = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString& name : all) {
        // Lock files of an office suite and transfers or copies under way are no work.
        if (!OfficeCheck::IsLockFileName(name) && !name.startsWith(QLatin1String(".download-"))
            && !name.startsWith(QLatin1String(".restore-")))
            names << name;
    }
    return names;
}

// Copies the named files from one folder over those of another.
bool copyFiles(const QString& from, const QString& to, const QStringList& names, QString* error)
{
    for (const QString& name : names) {
        const QString target = QDir(to).filePath(name);
        QFile::remove(target);
        if (!QFile::copy(QDir(from).filePath(name), target)) {
            if (error)
                *error = name + QStringLiteral("：无法复制。");
            return false;
        }
    }
    return true;
}

// A task or reference file is kept only as what its name says it is: an Office
// document must open as one (an error page or a cut archive sent as a .docx
// is not kept, and the next visit fetches it again). Other files are kept as received.
bool acceptTaskFile(const QString& remoteName, const QString& path)
{
    const QString suffix = QFileInfo(UrlFileName(remoteName)).suffix().toLower();
    if (suffix != QLatin1String("docx") && suffix != QLatin1String("xlsx") && suffix != QLatin1String("pptx"))
        return true;
    QString why;
    const std::unique_ptr<OfficeCheck::OfficeDoc> doc = OfficeCheck::OfficeDoc::Open(path, &why);
    if (!doc)
        return false;
    const OfficeCheck::OfficeDoc::Format format = suffix == QLatin1String("docx") ? OfficeCheck::OfficeDoc::Format::Word
                                                  : suffix == QLatin1String("xlsx") ? OfficeCheck::OfficeDoc::Format::Excel
                                                                                     : OfficeCheck::OfficeDoc::Format::Slides;
    return doc->format() == format;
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

QString AttemptFolder(int examId, int questionId)
{
    return attemptsRoot() + QStringLiteral("/%1/%2").arg(examId).arg(questionId);
}

int FolderOwner(int questionId)
{
    QFile file(ownerFile(questionId));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    return file.read(32).trimmed().toInt();
}

bool KeepAttempt(int examId, int questionId, QString* error)
{
    const QString candidate = UserAnswerFolder(questionId);
    if (examId <= 0 || FolderOwner(questionId) != examId || !QFileInfo(candidate).isDir())
        return true; // the folder holds no work of this attempt
    const QString kept = AttemptFolder(examId, questionId);
    const QString parent = QFileInfo(kept).path();
    if (!QDir().mkpath(parent)) {
        if (error)
            *error = QStringLiteral("无法创建练习文件夹。");
        return false;
    }
    // The new copy is complete before the old one goes.
    QTemporaryDir staging(parent + QStringLiteral("/.keep-XXXXXX"));
    staging.setAutoRemove(true);
    if (!staging.isValid() || !copyFiles(candidate, staging.path(), workFiles(candidate), error))
        return false;
    QDir(kept).removeRecursively();
    if (!QDir().rename(staging.path(), kept)) {
        if (error)
            *error = QStringLiteral("无法保存本次练习的文件。");
        return false;
    }
    return true;
}

QStringList TaskFileNames(const TExamQuestion& question)
{
    return localNames(question.TaskFiles);
}

QStringList ReferenceFileNames(const TExamQuestion& question)
{
    return localNames(question.CorrectAnswer);
}

namespace {

QString kindOf(const QString& name)
{
    const QString suffix = QFileInfo(name).suffix().toLower();
    if (suffix == QLatin1String("docx") || suffix == QLatin1String("doc"))
        return QStringLiteral("Word");
    if (suffix == QLatin1String("xlsx") || suffix == QLatin1String("xls"))
        return QStringLiteral("Excel");
    if (suffix == QLatin1String("pptx") || suffix == QLatin1String("ppt"))
        return QStringLiteral("PowerPoint");
    return {};
}

} // namespace

QString OfficeKind(const TExamQuestion& question)
{
    for (const QString& name : TaskFileNames(question)) {
        if (!kindOf(name).isEmpty())
            return kindOf(name);
    }
    return {};
}

QString CandidateDocument(const TExamQuestion& question)
{
    const QDir candidate(UserAnswerFolder(question.QuestionID));
    QString first;
    for (const QString& name : TaskFileNames(question)) {
        if (!IsSafeLocalName(name) || !candidate.exists(name))
            continue;
        if (!kindOf(name).isEmpty())
            return candidate.filePath(name);
        if (first.isEmpty())
            first = candidate.filePath(name);
    }
    return first;
}

void Prepare(const TExamQuestion& question, int examId, const QString& fileBaseUrl, QString* backup)
{
    const int id = question.QuestionID;
    if (backup)
        backup->clear();
    if (!question.TaskFiles.isEmpty()) {
        const QString candidate = UserAnswerFolder(id);
        const QString material = QuestionFileFolder(id);
        QDir().mkpath(candidate);
        QDir().mkpath(material);
        const int owner = FolderOwner(id);
        if (examId > 0 && owner != examId) {
            // Another attempt's work: it stays that attempt's copy and moves
            // into the backup, so this attempt starts from the material.
            QString error;
            if (owner > 0 && !KeepAttempt(owner, id, &error))
                qWarning("work of exam %d on question %d not kept: %s", owner, id, qPrintable(error));
            if (OfficeCheck::CandidateChanged(workFiles(candidate), material, candidate)) {
                QString moved;
                if (RestoreMaterial(material, candidate, Clock::Now(), &error, &moved)) {
                    if (backup)
                        *backup = moved;
                } else {
                    qWarning("candidate folder of question %d not reset: %s", id, qPrintable(error));
                }
            }
            // This attempt's own work comes back where it was left.
            const QString kept = AttemptFolder(examId, id);
            if (QFileInfo(kept).isDir() && !copyFiles(kept, candidate, workFiles(kept), &error))
                qWarning("work of exam %d on question %d not restored: %s", examId, id, qPrintable(error));
            setOwner(id, examId);
        }
        QStringList entries;
        TDm::SplitText(question.TaskFiles, QStringLiteral("|"), entries);
        for (const QString& entry : std::as_const(entries)) {
            const QString file = UrlFileName(entry);
            if (IsSafeLocalName(file) && QFileInfo::exists(QDir(candidate).filePath(file)))
                continue; // the candidate's work survives later visits
            QString local;
            DownloadFile(fileBaseUrl, entry, candidate, &local, material,
                         [&entry](const QString& path) { return acceptTaskFile(entry, path); });
        }
    }
    if (!question.CorrectAnswer.isEmpty()) {
        const QString reference = StandardAnswerFolder(id);
        QDir().mkpath(reference);
        QStringList entries;
        TDm::SplitText(question.CorrectAnswer, QStringLiteral("|"), entries);
        for (const QString& entry : std::as_const(entries)) {
            QString local;
            DownloadFile(fileBaseUrl, entry, reference, &local, QString(),
                         [&entry](const QString& path) { return acceptTaskFile(entry, path); });
        }
    }
}

bool LoadPoints(int questionId, QList<OfficeCheck::CheckPoint>* points, QString* error)
{
    if (!Dm) {
        if (error)
            *error = QStringLiteral("没有数据库连接");
        return false;
    }
    return OfficeCheck::LoadPoints(*Dm, questionId, points, error);
}

Outcome Judge(const TExamQuestion& question, const QList<OfficeCheck::CheckPoint>& points)
{
    Outcome outcome;
    const QString candidate = UserAnswerFolder(question.QuestionID);
    if (points.isEmpty()) {
        outcome.Differences =
            OfficeCheck::CompareFolders(ReferenceFileNames(question), StandardAnswerFolder(question.QuestionID), candidate);
        // A question with neither points nor reference files says so instead
        // of an empty window.
        if (outcome.Differences.isEmpty())
            outcome.Differences << QStringLiteral("本题没有检查项和参考答案，无法检查。");
        return outcome;
    }
    outcome.HasPoints = true;
    outcome.Report = OfficeCheck::CheckAnswer(points, TaskFileNames(question), QuestionFileFolder(question.QuestionID),
                                              candidate, question.Score, &outcome.Answered);
    return outcome;
}

bool PlanSubmissionCheck(int examId, int questionId, double score, SubmissionCheck* check, QString* error)
{
    *check = SubmissionCheck();
    check->QuestionID = questionId;
    check->Score = score;
    if (!LoadPoints(questionId, &check->Points, error))
        return false;
    // Only this attempt's work counts: the candidate folder while it is the
    // attempt's, else the copy kept of it; an attempt without either earns nothing.
    check->Work = UserAnswerFolder(questionId);
    if (FolderOwner(questionId) != examId) {
        check->Work = AttemptFolder(examId, questionId);
        if (!QFileInfo(check->Work).isDir())
            check->Work.clear();
    }
    return true;
}

void JudgeSubmission(SubmissionCheck* check)
{
    if (check->Points.isEmpty())
        return;
    if (check->Work.isEmpty()) {
        check->Report = OfficeCheck::CheckReport();
        check->Report.score = check->Score;
        check->Answered = false;
        return;
    }
    // Every material file of the question counts, as the material folder holds them.
    const QString material = QuestionFileFolder(check->QuestionID);
    check->Report = OfficeCheck::CheckAnswer(check->Points, QDir(material).entryList(QDir::Files), material, check->Work,
                                             check->Score, &check->Answered);
}

bool Restore(int questionId, const QDateTime& now, QString* backup, QString* error)
{
    return RestoreMaterial(QuestionFileFolder(questionId), UserAnswerFolder(questionId), now, error, backup);
}

} // namespace OfficeQuestion
