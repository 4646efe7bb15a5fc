/*
 * Manages an Office question's folders under the program folder's QFiles directory. These are the
 * candidate's working folder, the material folder, the reference folder, and per-exam copies of
 * work under Attempts. A `{questionId}.owner` file records which exam attempt the candidate folder
 * currently belongs to. PrepareFolders reads that owner, saves the previous owner's work with
 * KeepAttempt, resets the folder with RestoreMaterial, copies this exam's kept work back, and then
 * records the new owner. PlanSubmissionCheck reads the same owner later to choose between the
 * candidate folder and the kept copy. The file also builds download requests whose accept callback
 * checks Office documents by format, and turns check results into ASCII-only JSON and back.
 */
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
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

namespace {

// The remote entries are split on "|" and each is reduced with UrlFileName, in order. Empty
// entries are not dropped here, so callers that care skip them.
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
    // The strings are joined without a separator, so ProgramFolder() must end with one for this to
    // form a path.
    return ProgramFolder() + QStringLiteral("QFiles/Attempts");
}

QString ownerFile(int questionId)
{
    // For question 17 this gives ".../QFiles/Attempts/17.owner", beside the per-exam folders.
    return attemptsRoot() + QStringLiteral("/%1.owner").arg(questionId);
}

bool setOwner(int questionId, int examId)
{
    // The owner is stored as the decimal exam id. The write is skipped when the Attempts folder
    // cannot be made.
    return QDir().mkpath(attemptsRoot()) && WriteFileAtomically(ownerFile(questionId), QByteArray::number(examId));
}

// The candidate's files of a folder: its top level, without the backup folder,
// the lock files of an office suite or our own staging folders.
QStringList workFiles(const QString& folder)
{
    QStringList names;
    // QDir::Files leaves out every subfolder, including the backup folder. QDir::Hidden includes
    // dot-named files, which is why the prefixes below are filtered by name.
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
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(target);
        // The loop stops at the first failed copy, and the files copied before it stay where they
        // are.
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
    // The suffix comes from the remote name, not the local path, and is lowercased, so
    // "Report.DOCX" is checked as "docx".
    const QString suffix = QFileInfo(UrlFileName(remoteName)).suffix().toLower();
    if (suffix != QLatin1String("docx") && suffix != QLatin1String("xlsx") && suffix != QLatin1String("pptx"))
        return true;
    QString why;
    const std::unique_ptr<OfficeCheck::OfficeDoc> doc = OfficeCheck::OfficeDoc::Open(path, &why);
    // A file that cannot be opened as an Office document at all is rejected.
    if (!doc)
        return false;
    const OfficeCheck::OfficeDoc::Format format = suffix == QLatin1String("docx") ? OfficeCheck::OfficeDoc::Format::Word
                                                  : suffix == QLatin1String("xlsx") ? OfficeCheck::OfficeDoc::Format::Excel
                                                                                     : OfficeCheck::OfficeDoc::Format::Slides;
    // A file that opens but in another format, such as a Word document named .xlsx, is also
    // rejected.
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
    // For exam 5 and question 17 this gives Attempts/5/17.
    return attemptsRoot() + QStringLiteral("/%1/%2").arg(examId).arg(questionId);
}

int FolderOwner(int questionId)
{
    QFile file(ownerFile(questionId));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 32 bytes are read and trimmed. A missing file or text that is not a number gives 0,
    // which means no owner is known.
    return file.read(32).trimmed().toInt();
}

bool KeepAttempt(int examId, int questionId, QString* error)
{
    const QString candidate = UserAnswerFolder(questionId);
    // Returning true here lets callers treat "nothing to keep" as success.
    if (examId <= 0 || FolderOwner(questionId) != examId || !QFileInfo(candidate).isDir())
        return true; // the folder holds no work of this attempt
    const QString kept = AttemptFolder(examId, questionId);
    // The parent is Attempts/{examId}. The staging folder goes in it so that the final rename
    // stays on the same disk.
    const QString parent = QFileInfo(kept).path();
    if (!QDir().mkpath(parent)) {
        if (error)
            *error = QStringLiteral("无法创建练习文件夹。");
        return false;
    }
    // The new copy is complete before the old one goes.
    QTemporaryDir staging(parent + QStringLiteral("/.keep-XXXXXX"));
    staging.setAutoRemove(true);
    // If staging fails, the partial copy is deleted when `staging` goes out of scope.
    if (!staging.isValid() || !copyFiles(candidate, staging.path(), workFiles(candidate), error))
        return false;
    // The old copy is removed first so that the rename finds no folder already at the target name.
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
    // TaskFiles holds the "|"-separated server names of the material.
    return localNames(question.TaskFiles);
}

QStringList ReferenceFileNames(const TExamQuestion& question)
{
    // CorrectAnswer holds the "|"-separated server names of the reference files.
    return localNames(question.CorrectAnswer);
}

namespace {

QString kindOf(const QString& name)
{
    // The suffix is lowercased, so both "A.XLS" and "a.xlsx" count as Excel.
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
    // The first task file with a known kind decides. For "data.txt|sheet.xlsx" the result is
    // "Excel".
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
        // Names that fail IsSafeLocalName, and files the candidate folder does not hold, are
        // passed over.
        if (!IsSafeLocalName(name) || !candidate.exists(name))
            continue;
        // An Office document wins even when it comes after other files. Otherwise the first
        // existing file is used.
        if (!kindOf(name).isEmpty())
            return candidate.filePath(name);
        if (first.isEmpty())
            first = candidate.filePath(name);
    }
    return first;
}

QList<ReferenceFile> LocalReferenceFiles(int questionId, const QString& remoteNames)
{
    QList<ReferenceFile> files;
    const QDir folder(StandardAnswerFolder(questionId));
    for (const QString& name : localNames(remoteNames)) {
        // Every non-empty name is kept in order. Only safe names that exist as files get a path.
        if (name.isEmpty())
            continue;
        ReferenceFile file{name, QString()};
        const QString path = folder.filePath(name);
        if (IsSafeLocalName(name) && QFileInfo(path).isFile())
            file.Path = path;
        files << file;
    }
    return files;
}

void PrepareFolders(const TExamQuestion& question, int examId, QString* backup)
{
    const int id = question.QuestionID;
    if (backup)
        backup->clear();
    // Questions without task files have no candidate folder to manage.
    if (!question.TaskFiles.isEmpty()) {
        const QString candidate = UserAnswerFolder(id);
        const QString material = QuestionFileFolder(id);
        // The mkpath results are not checked. Later steps report their own failures.
        QDir().mkpath(candidate);
        QDir().mkpath(material);
        const int owner = FolderOwner(id);
        // When the folder already belongs to this exam, nothing happens and the candidate's work
        // stays as it is. A non-positive examId changes nothing either.
        if (examId > 0 && owner != examId) {
            // Another attempt's work: it stays that attempt's copy and moves
            // into the backup, so this attempt starts from the material.
            QString error;
            // An owner of 0 means no earlier attempt is known, so there is nothing to keep.
            if (owner > 0 && !KeepAttempt(owner, id, &error))
                qWarning("work of exam %d on question %d not kept: %s", owner, id, qPrintable(error));
            // The reset only happens when the work files differ from the material, so an untouched
            // folder gets no backup entry.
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
            // The kept copy is copied over the freshly reset files. Names the kept copy lacks keep
            // their material version.
            if (QFileInfo(kept).isDir() && !copyFiles(kept, candidate, workFiles(kept), &error))
                qWarning("work of exam %d on question %d not restored: %s", examId, id, qPrintable(error));
            // Ownership moves to this exam even when a step above only logged a warning, so a
            // later call with the same exam does nothing. The result of setOwner is not checked.
            setOwner(id, examId);
        }
    }
}

QVector<TDownload> TaskDownloads(const TExamQuestion& question)
{
    const int id = question.QuestionID;
    QVector<TDownload> downloads;
    QStringList entries;
    // Entries are split here rather than through localNames, because each request needs the full
    // remote entry as well as its local name.
    TDm::SplitText(question.TaskFiles, QStringLiteral("|"), entries);
    for (const QString& entry : std::as_const(entries)) {
        const QString file = UrlFileName(entry);
        // The candidate's work survives later visits, and never becomes the material.
        if (!entry.isEmpty() && !(IsSafeLocalName(file) && QFileInfo::exists(QDir(UserAnswerFolder(id)).filePath(file))))
            downloads << TDownload{entry, UserAnswerFolder(id), QuestionFileFolder(id),
                                   [entry](const QString& path) { return acceptTaskFile(entry, path); }, {}};
    }
    return downloads;
}

QVector<TDownload> ReferenceDownloads(const TExamQuestion& question)
{
    QVector<TDownload> downloads;
    // A question with no reference entries gets no folder made for it.
    if (question.CorrectAnswer.isEmpty())
        return downloads;
    const QString folder = StandardAnswerFolder(question.QuestionID);
    QDir().mkpath(folder);
    QStringList entries;
    TDm::SplitText(question.CorrectAnswer, QStringLiteral("|"), entries);
    // Unlike task files, reference entries are listed whether or not a local copy already exists.
    // The empty third field means they go to no second folder.
    for (const QString& entry : std::as_const(entries)) {
        if (!entry.isEmpty())
            downloads << TDownload{entry, folder, QString(), [entry](const QString& path) { return acceptTaskFile(entry, path); }, {}};
    }
    return downloads;
}

bool LoadPoints(int questionId, QList<OfficeCheck::CheckPoint>* points, QString* error)
{
    // Dm is the shared data module. Without it the points cannot be read.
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
        // With no points, the reference names are compared with the candidate folder. An empty
        // reference list presumably gives no differences, which leads to the fallback line below.
        outcome.Differences =
            OfficeCheck::CompareFolders(ReferenceFileNames(question), StandardAnswerFolder(question.QuestionID), candidate);
        // A question with neither points nor reference files says so instead
        // of an empty window.
        if (outcome.Differences.isEmpty())
            outcome.Differences << QStringLiteral("本题没有检查项和参考答案，无法检查。");
        return outcome;
    }
    outcome.HasPoints = true;
    // CheckAnswer receives the task names and the material folder and fills outcome.Answered
    // through the pointer.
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
    // Any exam other than the folder's owner falls back to its own kept copy.
    if (FolderOwner(questionId) != examId) {
        check->Work = AttemptFolder(examId, questionId);
        if (!QFileInfo(check->Work).isDir())
            check->Work.clear();
    }
    return true;
}

void JudgeSubmission(SubmissionCheck* check)
{
    if (check->Points.isEmpty()) {
        // Nothing to score: whether this attempt worked on it, and the
        // comparison with the reference files for the review.
        check->Differences.clear();
        check->Answered = false;
        // Without work, the question counts as unanswered and there is nothing to compare.
        if (check->Work.isEmpty())
            return;
        const QString material = QuestionFileFolder(check->QuestionID);
        // Answered is true when the work differs from every file in the material folder's listing.
        check->Answered = OfficeCheck::CandidateChanged(QDir(material).entryList(QDir::Files), material, check->Work);
        const QString reference = StandardAnswerFolder(check->QuestionID);
        const QStringList names = QDir(reference).entryList(QDir::Files, QDir::Name);
        // An empty reference folder leaves Differences empty.
        if (!names.isEmpty())
            check->Differences = OfficeCheck::CompareFolders(names, reference, check->Work);
        return;
    }
    if (check->Work.isEmpty()) {
        // The report is built by hand: the full score to earn, nothing gained, and one message.
        check->Report = OfficeCheck::CheckReport();
        check->Report.score = check->Score;
        check->Report.messages << QStringLiteral("本次练习没有做过本题，按未作答计 0 分");
        check->Answered = false;
        return;
    }
    // Every material file of the question counts, as the material folder holds them.
    const QString material = QuestionFileFolder(check->QuestionID);
    check->Report = OfficeCheck::CheckAnswer(check->Points, QDir(material).entryList(QDir::Files), material, check->Work,
                                             check->Score, &check->Answered);
}

namespace {

QJsonArray textArray(const QStringList& lines)
{
    QJsonArray array;
    for (const QString& line : lines)
        array.append(line);
    return array;
}

QStringList textList(const QJsonValue& value)
{
    QStringList lines;
    // A value that is not an array gives an empty list, and an element that is not a string
    // becomes an empty string.
    const QJsonArray array = value.toArray();
    for (const QJsonValue& line : array)
        lines << line.toString();
    return lines;
}

// JSON is ASCII outside its strings, so every other character can be written
// as its escape (backslash, u, four hex digits).
QString asciiJson(const QByteArray& utf8)
{
    const QString text = QString::fromUtf8(utf8);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            out += c;
        else
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
    }
    return out;
}

} // namespace

QString StoredCheckText(const Outcome& outcome)
{
    QJsonObject root;
    // "points" is always written as a bool, and ReadStoredCheck uses it to recognise a stored
    // check.
    root.insert(QStringLiteral("points"), outcome.HasPoints);
    root.insert(QStringLiteral("answered"), outcome.Answered);
    if (outcome.HasPoints) {
        QJsonArray rows;
        // Each row keeps what the review needs to redraw it: the point's order, the texts, the
        // verdict key and the points.
        for (const OfficeCheck::CheckResult& r : outcome.Report.results) {
            QJsonObject row;
            row.insert(QStringLiteral("order"), r.point.order);
            row.insert(QStringLiteral("caption"), r.caption);
            row.insert(QStringLiteral("expected"), r.expected);
            row.insert(QStringLiteral("found"), r.found);
            row.insert(QStringLiteral("verdict"), OfficeCheck::VerdictKey(r.verdict));
            row.insert(QStringLiteral("got"), r.got);
            row.insert(QStringLiteral("worth"), r.worth);
            rows.append(row);
        }
        root.insert(QStringLiteral("rows"), rows);
        root.insert(QStringLiteral("messages"), textArray(outcome.Report.messages));
        root.insert(QStringLiteral("got"), outcome.Report.got);
        root.insert(QStringLiteral("score"), outcome.Report.score);
    } else {
        root.insert(QStringLiteral("differences"), textArray(outcome.Differences));
    }
    // Compact output keeps the stored text short.
    return asciiJson(QJsonDocument(root).toJson(QJsonDocument::Compact));
}

bool ReadStoredCheck(const QString& text, Outcome* outcome)
{
    *outcome = Outcome();
    QJsonParseError parsed;
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &parsed);
    if (parsed.error != QJsonParseError::NoError || !doc.isObject())
        return false;
    const QJsonObject root = doc.object();
    // Valid JSON without a bool "points" is not treated as a stored check.
    if (!root.value(QStringLiteral("points")).isBool())
        return false;
    outcome->HasPoints = root.value(QStringLiteral("points")).toBool();
    outcome->Answered = root.value(QStringLiteral("answered")).toBool();
    if (!outcome->HasPoints) {
        outcome->Differences = textList(root.value(QStringLiteral("differences")));
        return true;
    }
    const QJsonArray rows = root.value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& value : rows) {
        const QJsonObject row = value.toObject();
        OfficeCheck::CheckResult r;
        // Missing fields read as 0 or empty through Qt's default conversions.
        r.point.order = row.value(QStringLiteral("order")).toInt();
        r.caption = row.value(QStringLiteral("caption")).toString();
        r.expected = row.value(QStringLiteral("expected")).toString();
        r.found = row.value(QStringLiteral("found")).toString();
        const QString verdict = row.value(QStringLiteral("verdict")).toString();
        // Any verdict key other than "pass" or "fail", including a missing one, reads as Cannot.
        r.verdict = verdict == QLatin1String("pass")   ? OfficeCheck::Verdict::Pass
                    : verdict == QLatin1String("fail") ? OfficeCheck::Verdict::Fail
                                                       : OfficeCheck::Verdict::Cannot;
        r.got = row.value(QStringLiteral("got")).toDouble();
        r.worth = row.value(QStringLiteral("worth")).toDouble();
        outcome->Report.results << r;
    }
    outcome->Report.messages = textList(root.value(QStringLiteral("messages")));
    outcome->Report.got = root.value(QStringLiteral("got")).toDouble();
    outcome->Report.score = root.value(QStringLiteral("score")).toDouble();
    return true;
}

bool Restore(int questionId, const QDateTime& now, QString* backup, QString* error)
{
    // The error and backup arguments are passed to RestoreMaterial in its own order, which differs
    // from this function's order.
    return RestoreMaterial(QuestionFileFolder(questionId), UserAnswerFolder(questionId), now, error, backup);
}

} // namespace OfficeQuestion
