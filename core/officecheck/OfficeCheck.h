#pragma once
// Checking a candidate's Office documents: against a question's check points
// (pass / fail / cannot check, with the expected and the found value in the
// words a candidate knows), or against the reference files when the question
// has none.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace OfficeCheck {

enum class Verdict { Pass, Fail, Cannot };

// One row of T_QUESTION_CHECK.
struct CheckPoint {
    int checkId = 0;
    int order = 0;
    QString file;     // as in F_QUESTION_FILE (server name; only its last part counts)
    QString kind;     // a name of the kind table
    QString target;   // which paragraph / cell / slide
    QString expected;
    double points = 0;
    QString caption;
};

struct CheckResult {
    CheckPoint point;
    QString caption;  // the point's caption, or the kind's wording
    QString expected; // in a candidate's words
    QString found;
    Verdict verdict = Verdict::Cannot;
    double got = 0;   // points earned, after scaling to the question's score
    double worth = 0; // points this check can earn, after scaling
};

struct CheckReport {
    QList<CheckResult> results;
    QStringList messages; // one line per file that could not be read
    double got = 0;
    double score = 0;
};

// "{file}：文件无法读取，请先保存并关闭文档"
QString UnreadableMessage(const QString& fileName);
// "{file} 仍在 Office 中打开，检查的是最后一次保存的内容；请先保存。"
QString StillOpenMessage(const QString& fileName);
// True when an office suite's lock file lies beside the document: Microsoft
// Office's "~$NAME" (Word shortens long names by their first one or two
// characters) or LibreOffice's and WPS's ".~lock.NAME#".
bool OpenInOfficeSuite(const QString& path);
// "4/4分", "0/4分": what a row earned of what it is worth.
QString PointsText(const CheckResult& result);

// Checks the files of folder against the points. Points are scaled so they add
// up to score (a score <= 0 keeps the points as they are). Each file is opened
// once; a file that cannot be read makes its points "cannot check", worth 0.
// A file still open in an office suite is checked as saved, and the report's
// messages start with the line that says so.
// Safe on a worker thread: it reads files only and shares no state.
CheckReport CheckFolder(const QList<CheckPoint>& points, const QString& folder, double score);
// The same with each file named explicitly: local file name -> path.
CheckReport CheckFiles(const QList<CheckPoint>& points, const QHash<QString, QString>& paths, double score);

// Checks one point on the document at path (the command-line tool, the fuzz
// target and the tests use this directly).
CheckResult CheckOne(const CheckPoint& point, const QString& path);

// Differences of candidate against reference, one line each; the single line
// "与参考答案一致" when there are none, or the unreadable-file message.
QStringList CompareWithReference(const QString& referencePath, const QString& candidatePath);

// For a question without check points: each reference file compared with the
// candidate's file of the same name, its lines prefixed with the file name
// ("计算机发展简史.docx：第3段：…").
QStringList CompareFolders(const QStringList& fileNames, const QString& referenceFolder, const QString& candidateFolder);

// True when any of the files in the candidate folder differs from its material
// copy (lock files of an office suite do not count): the question is answered.
bool CandidateChanged(const QStringList& fileNames, const QString& materialFolder, const QString& candidateFolder);

// The check of a candidate folder as the question's answer. Files left as the
// material was are no answer, whatever points the material already passes:
// they earn nothing, and the report says so. answered tells whether any file
// differs from its material copy.
CheckReport CheckAnswer(const QList<CheckPoint>& points, const QStringList& fileNames, const QString& materialFolder,
                        const QString& candidateFolder, double score, bool* answered);

// "考生文件夹中的文件与素材相同，按未作答计 0 分"
QString UntouchedMessage();

// The names of the supported kinds, in table order.
QStringList KindNames();

// "通过" / "未通过" / "无法检查"
QString VerdictText(Verdict v);
// "pass" / "fail" / "cannot": the verdict as tools print it and check rows store it.
QString VerdictKey(Verdict v);

} // namespace OfficeCheck
