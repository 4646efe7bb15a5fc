#pragma once
// Questions into and out of a subject's bank, through the data module's one
// connection on either engine.

#include "BankQuestion.h"

#include <QList>
#include <QString>

class TDm;

namespace BankImport {

struct ImportOptions
{
    int SubjectId = 0;
    // The file server's folder that pictures are written into ("img/" below it).
    QString FilesDir;
    bool DryRun = false;
};

struct ImportReport
{
    int Added = 0;
    int Single = 0;
    int Multiple = 0;
    int Judge = 0;
    int Pictures = 0;
    int Skipped = 0;
    QList<int> Ids;
    QList<Problem> Problems;     // errors and warnings, each with its place
    QStringList PicturesWritten; // relative names, as the question rows hold them
    // "导入 120 题：单选 80，多选 20，判断 20；图片 14；跳过 0"
    QString Summary() const;
};

// Validates every question, then adds all of them (but the duplicates of a
// question already in the subject or earlier in the list, which are reported
// and skipped) in one transaction: each into the topic paper of its topic, an
// existing one extended at its end, a missing one created. Pictures are
// written into FilesDir/img under names that collide with nothing there. Any
// error adds nothing and leaves no picture behind. With DryRun it checks the
// same and writes nothing.
bool ImportQuestions(TDm& dm, const QList<Question>& questions, const ImportOptions& options, ImportReport* report);

// Runs a write that returns the row it wrote: false unless exactly one came
// back (on SQL Server none does outside the import's transaction).
bool WriteOneRow(TDm& dm, const QString& sql, QString* error);

// The folder of a file:// base URL ("" for any other kind).
QString LocalFilesFolder(const QString& fileBaseUrl);

} // namespace BankImport
