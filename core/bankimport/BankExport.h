#pragma once
// A subject's choice and judgement questions out of the bank, as Moodle XML
// (pictures embedded) or as the spreadsheet template (pictures beside it).

#include "BankQuestion.h"

#include <QList>
#include <QString>

class TDm;

namespace BankImport {

struct ExportReport
{
    QList<Question> Questions; // Image.Name: the bank's relative name
    QList<Problem> Problems;
    int Pictures = 0;
    QString Summary() const; // "导出 42 题：单选 30，多选 6，判断 6；图片 5"
};

// Reads the questions of the subject's papers, each once, its topic the first
// topic paper that holds it (else the first paper). Pictures are read from
// filesDir. False with the reasons when a row or a picture cannot be read or a
// question would not pass the import's checks.
bool LoadSubjectQuestions(TDm& dm, int subjectId, const QString& filesDir, ExportReport* report);

// The questions as a Moodle XML quiz: a category before each run of one topic.
QByteArray MoodleXmlOf(const QList<Question>& questions);

// Writes FILE.xml or FILE.xlsx (pictures into "NAME_图片" beside an .xlsx),
// each file whole or not at all.
bool WriteExport(const QString& path, const QList<Question>& questions, QString* error);

} // namespace BankImport
