// Importing a school's questions from the spreadsheet template: 10 000 rows
// (single, multiple and judgement questions in 20 topics), each figure per
// 1 000 questions beside the floor measured in the same run: the same rows
// written by a plain INSERT loop in one transaction on the same kind of bank,
// without reading, checking, duplicates or topic papers.
//   bench_bankimport [ROWS]

#include "BankFormats.h"
#include "BankQuestion.h"
#include "BankStore.h"
#include "BenchUtil.h"
#include "SqlText.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

using namespace BankImport;

namespace {

// Seeds one level and subject 101, the subject the import below writes into.
const QStringList kSubject = {
    QStringLiteral("INSERT INTO T_DICT_LEVEL(F_LEVEL_ID,F_LEVEL_NAME,F_OPEN_FLAG) VALUES(1,'一级',1)"),
    QStringLiteral("INSERT INTO T_DICT_SUBJECT(F_SUBJECT_ID,F_SUBJECT_NAME,F_LEVEL_ID,F_OPEN_FLAG) VALUES(101,'计算机基础',1,1)"),
};

// Types cycle with i % 3 and topics with i % 20, so 10 000 rows give 20 topics; row i = 4 is type
// 2, topic 5. Stems stay distinct through i + 1.
QList<Question> rows(int count)
{
    QList<Question> out;
    for (int i = 0; i < count; ++i) {
        Question q;
        q.Type = QuestionType(1 + i % 3);
        q.Stem = QStringLiteral("第 %1 题：在计算机中，1 KB 等于多少字节？请选择正确的一项（编号 %2）。").arg(i + 1).arg(i * 7919 % 100003);
        q.Options = q.Type == QuestionType::Judge
            ? JudgeOptions()
            : QStringList{QStringLiteral("1000 字节"), QStringLiteral("1024 字节"), QStringLiteral("512 字节"), QStringLiteral("2048 字节")};
        q.Answer = q.Type == QuestionType::Multiple ? QList<int>{1, 3} : QList<int>{1};
        q.Score = q.Type == QuestionType::Multiple ? 4 : 2;
        q.Explanation = QStringLiteral("1 KB = 2 的 10 次方字节 = 1024 字节。");
        q.Topic = QStringLiteral("专题%1").arg(i % 20 + 1);
        out << q;
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // ROWS comes from the first argument; without it the run uses 10 000 rows.
    const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 10000;
    // Scales totals to 1 000 questions: with 10 000 rows, per is 0.1, so 2 500 ms reports as 250
    // ms.
    const double per = 1000.0 / count;
    QTemporaryDir dir;
    const QString workbook = QDir(dir.path()).filePath(QStringLiteral("题库.xlsx"));
    const QList<Question> questions = rows(count);
    QString error;
    QElapsedTimer t;
    t.start();
    // Writing the template is timed separately and only printed, not compared.
    if (!WriteQuestionsXlsx(workbook, questions, true, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const double writeMs = ElapsedMs(t);

    // The import as tkbank runs it: read the workbook, check, add in one transaction.
    double readMs = 0, importMs = 0;
    {
        // Each measurement gets a fresh bank of its own, so both start from the same seeded state.
        TBankFixture bank(kSubject);
        t.restart();
        ReadResult read = ReadQuestionFile(workbook, false);
        // Topic assignment is counted in the reading time.
        AssignTopics(&read.Questions, QString(), QStringLiteral("题库"));
        readMs = ElapsedMs(t);
        // Any read error, or a count that differs, ends the run with exit code 1 before the import
        // is timed.
        if (read.HasErrors() || read.Questions.size() != count) {
            std::fprintf(stderr, "read %d of %d questions\n", int(read.Questions.size()), count);
            return 1;
        }
        t.restart();
        ImportReport report;
        // report.Added must equal count; otherwise the run fails and prints the report's summary.
        if (!ImportQuestions(*bank.Module, read.Questions, ImportOptions{101, dir.path(), false}, &report) || report.Added != count) {
            std::fprintf(stderr, "import failed: %s\n", qPrintable(report.Summary()));
            return 1;
        }
        importMs = ElapsedMs(t);
    }

    // The floor: the same question rows by a plain INSERT loop in one transaction.
    double plainMs = 0;
    {
        TBankFixture bank(kSubject);
        TQuery q;
        t.restart();
        // BEGIN IMMEDIATE and COMMIT wrap the loop in one transaction, matching the import; their
        // results go unchecked.
        bank.Module->ExecQuery(q, QStringLiteral("BEGIN IMMEDIATE"));
        for (const Question& question : questions) {
            // Each row carries an empty picture and no topic, only the question fields.
            const QString sql = SqlText::Build(TDbConnection::Engine::Embedded, SqlText::BankInsertQuestionEmbedded,
                                               {{u"TypeID", int(question.Type)}, {u"Title", question.Stem}, {u"Score", question.Score},
                                                {u"Picture", QString()}, {u"Options", OptionsText(question.Options)},
                                                {u"Answer", AnswerText(question.Answer)}, {u"Explanation", question.Explanation}});
            if (!bank.Module->ExecQuery(q, sql, &error)) {
                std::fprintf(stderr, "%s\n", qPrintable(error));
                return 1;
            }
        }
        bank.Module->ExecQuery(q, QStringLiteral("COMMIT"));
        plainMs = ElapsedMs(t);
    }
    std::printf("%d questions; the template written in %s\n", count, qPrintable(Ms(writeMs)));
    // The headline sums reading and importing and sets that against the plain loop alone.
    Report("import from .xlsx, per 1 000 questions", Ms((readMs + importMs) * per), Ms(plainMs * per) + QStringLiteral(" (plain INSERT loop)"),
           QStringLiteral("within 5x the plain loop"));
    Report("  of which reading the workbook", Ms(readMs * per), QString(), QString());
    // The ratio covers only checking and writing: 300 ms against 100 ms prints 3.00.
    Report("  of which checking and writing", Ms(importMs * per), QStringLiteral("ratio %1").arg(importMs / plainMs, 0, 'f', 2), QString());
    return 0;
}
