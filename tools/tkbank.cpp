// tkbank: fills the bank that the client of this program folder opens with a
// school's own questions, and takes them out again.
//   tkbank [--bank FILE | --server HOST[,PORT]] import FILE... --subject ID
//          [--paper NAME] [--files DIR] [--dry-run] [--skip-unsupported]
//   tkbank template FILE.xlsx
//   tkbank [--bank FILE | --server HOST[,PORT]] export --subject ID FILE.xml|FILE.xlsx [--files DIR]
//   tkbank [--bank FILE | --server HOST[,PORT]] paper --subject ID --name NAME --time MINUTES --pass SCORE
//          --take 单选:20,多选:5,判断:10,操作:3 [--from 专题...] [--seed N]
// Every file is checked first; any error adds nothing (exit code 1).

#include "BankExport.h"
#include "BankFormats.h"
#include "BankPaper.h"
#include "BankStore.h"
#include "DbQuery.h"
#include "ProgramFolder.h"
#include "UnDm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QHash>
#include <QRandomGenerator>
#include <QSet>
#include <QTextStream>

namespace {

using namespace BankImport;

// One static stream per channel is shared by every caller, so all output goes through the same
// buffer; it is flushed when the static is destroyed at exit.
QTextStream& out()
{
    static QTextStream s(stdout);
    return s;
}

QTextStream& err()
{
    static QTextStream s(stderr);
    return s;
}

// Returns 2 so that callers can return it directly as the process exit code for a malformed
// command line.
int usage()
{
    err() << "usage: tkbank [--bank FILE | --server HOST[,PORT]] import FILE... --subject ID [--paper NAME] [--files DIR] [--dry-run] [--skip-unsupported]\n"
             "       tkbank template FILE.xlsx\n"
             "       tkbank [--bank FILE | --server HOST[,PORT]] export --subject ID FILE.xml|FILE.xlsx [--files DIR]\n"
             "       tkbank [--bank FILE | --server HOST[,PORT]] paper --subject ID --name NAME --time MINUTES --pass SCORE\n"
             "              --take 单选:20,多选:5,判断:10,操作:3 [--from 专题...] [--seed N]\n";
    return 2;
}

// Options of the form --name VALUE and --flag, the rest in order.
struct Args
{
    // Arguments that are not options, in order; the first one is the command, which main takes
    // off.
    QStringList Positional;
    // A repeated valued option keeps its last value, because insert replaces the earlier one.
    QHash<QString, QString> Values;
    QSet<QString> Flags;
    QStringList From; // --from takes every value up to the next option

    // Returns false on an unknown --option, on a valued option with nothing after it, or on --from
    // with no values. For example, "import a.xlsx --subject 3 --dry-run" gives Positional [import,
    // a.xlsx], Values {--subject: 3} and Flags {--dry-run}.
    bool Parse(const QStringList& args, const QStringList& valued, const QStringList& flags)
    {
        for (int i = 0; i < args.size(); ++i) {
            const QString& a = args.at(i);
            if (a == QLatin1String("--from")) {
                // Every argument up to the next one starting with "--" belongs to --from, so a
                // positional argument placed after the --from values is taken as one more value.
                while (i + 1 < args.size() && !args.at(i + 1).startsWith(QLatin1String("--")))
                    From << args.at(++i);
                if (From.isEmpty())
                    return false;
            } else if (valued.contains(a)) {
                if (i + 1 >= args.size())
                    return false;
                Values.insert(a, args.at(++i));
            } else if (flags.contains(a)) {
                Flags.insert(a);
            } else if (a.startsWith(QLatin1String("--"))) {
                return false;
            } else {
                Positional << a;
            }
        }
        return true;
    }
};

std::unique_ptr<TDbConnection> connectionFor(const Args& args)
{
    // An absent --bank or --server is passed on as an empty string.
    return TDbConnection::ForTool(args.Values.value(QStringLiteral("--bank")), args.Values.value(QStringLiteral("--server")),
                                  ProgramFolder());
}

// 12,13,14,20 -> "12-14,20"
QString idRanges(const QList<int>& ids)
{
    QStringList parts;
    // Runs are built from consecutive values. For 12,13,14,20: at i=0, j moves to 2 and gives
    // "12-14"; at i=3, j stays at 3 and gives "20". An empty list gives an empty string.
    for (int i = 0; i < ids.size();) {
        int j = i;
        while (j + 1 < ids.size() && ids.at(j + 1) == ids.at(j) + 1)
            ++j;
        parts << (j > i ? QStringLiteral("%1-%2").arg(ids.at(i)).arg(ids.at(j)) : QString::number(ids.at(i)));
        i = j + 1;
    }
    return parts.join(QLatin1Char(','));
}

int subjectOf(const Args& args, bool* ok)
{
    // A missing --subject reads as an empty string, which fails toInt and leaves *ok false.
    return args.Values.value(QStringLiteral("--subject")).toInt(ok);
}

QString filesFolder(TDm& dm, const Args& args)
{
    const QString files = args.Values.value(QStringLiteral("--files"));
    // --files takes precedence; otherwise the folder is derived from the bank's FileBaseURL.
    return files.isEmpty() ? LocalFilesFolder(dm.FileBaseURL) : files;
}

int runImport(TDm& dm, const Args& args)
{
    bool ok = false;
    const int subject = subjectOf(args, &ok);
    if (!ok || args.Positional.isEmpty())
        return usage();
    const QString paper = args.Values.value(QStringLiteral("--paper"));
    QList<Question> questions;
    QList<Problem> problems;
    // Every file is read before anything is written. Each file's questions get topics from --paper
    // and from the file name without its last suffix, e.g. "单选.v2.xlsx" gives "单选.v2".
    for (const QString& path : args.Positional) {
        ReadResult read = ReadQuestionFile(path, args.Flags.contains(QStringLiteral("--skip-unsupported")));
        AssignTopics(&read.Questions, paper, QFileInfo(path).completeBaseName());
        questions += read.Questions;
        problems += read.Problems;
    }
    ImportReport report;
    bool imported = false;
    bool readErrors = false;
    // Warnings alone do not block the import; any problem that is not a warning counts as a read
    // error.
    for (const Problem& p : std::as_const(problems))
        readErrors = readErrors || !p.Warning;
    if (!readErrors) {
        const QString files = filesFolder(dm, args);
        imported = ImportQuestions(dm, questions, ImportOptions{subject, files, args.Flags.contains(QStringLiteral("--dry-run"))}, &report);
        problems += report.Problems;
    } else {
        // Every fault at once: the questions that were read are checked too.
        problems += CheckQuestions(questions);
    }
    // Warnings go to stdout and errors to stderr, in the order they were collected: read problems
    // first, then import or check problems.
    for (const Problem& p : std::as_const(problems))
        (p.Warning ? out() : err()) << (p.Warning ? "警告：" : "错误：") << p.Message() << '\n';
    // This also covers the case where read errors skipped the import entirely, so any error gives
    // exit 1.
    if (!imported) {
        err() << "未导入任何题目\n";
        return 1;
    }
    if (args.Flags.contains(QStringLiteral("--dry-run"))) {
        out() << "检查通过（未写入）：" << report.Summary() << '\n';
        return 0;
    }
    out() << report.Summary() << '\n';
    // Numbers are shown as ranges, e.g. "12-14,20".
    if (!report.Ids.isEmpty())
        out() << "题目编号：" << idRanges(report.Ids) << '\n';
    return 0;
}

int runExport(TDm& dm, const Args& args)
{
    bool ok = false;
    const int subject = subjectOf(args, &ok);
    if (!ok || args.Positional.size() != 1)
        return usage();
    ExportReport report;
    // The suffix is lowercased, so FILE.XLSX is accepted, and it is checked before anything is
    // loaded.
    const QString suffix = QFileInfo(args.Positional.first()).suffix().toLower();
    if (suffix != QLatin1String("xml") && suffix != QLatin1String("xlsx")) {
        err() << "错误：导出文件应为 .xml 或 .xlsx\n未导出\n";
        return 1;
    }
    ok = LoadSubjectQuestions(dm, subject, filesFolder(dm, args), &report);
    QString error;
    if (ok && !WriteExport(args.Positional.first(), report.Questions, &error)) {
        // A write failure becomes one more problem, so the same loop prints it alongside the load
        // problems.
        report.Problems.append(Problem{QString(), error});
        ok = false;
    }
    for (const Problem& p : std::as_const(report.Problems))
        (p.Warning ? out() : err()) << (p.Warning ? "警告：" : "错误：") << p.Message() << '\n';
    if (!ok) {
        err() << "未导出\n";
        return 1;
    }
    out() << report.Summary() << '\n';
    return 0;
}

int runPaper(TDm& dm, const Args& args)
{
    PaperRequest request;
    bool ok = false;
    request.SubjectId = subjectOf(args, &ok);
    // seedOk starts true so that leaving out --seed passes the check below; without --seed a
    // random seed is drawn.
    bool minutesOk = false, passOk = false, seedOk = true;
    request.Name = args.Values.value(QStringLiteral("--name"));
    request.Minutes = args.Values.value(QStringLiteral("--time")).toInt(&minutesOk);
    request.PassScore = args.Values.value(QStringLiteral("--pass")).toDouble(&passOk);
    request.From = args.From;
    if (args.Values.contains(QStringLiteral("--seed")))
        request.Seed = args.Values.value(QStringLiteral("--seed")).toUInt(&seedOk);
    else
        request.Seed = QRandomGenerator::global()->generate();
    // Any bad number, any leftover positional argument or a missing --take gives the usage text
    // and exit 2, whereas a malformed --take value gives exit 1 below.
    if (!ok || !minutesOk || !passOk || !seedOk || !args.Positional.isEmpty() || !args.Values.contains(QStringLiteral("--take")))
        return usage();
    QString error;
    // ParseTake fills request.Take from text such as 单选:20,多选:5.
    if (!ParseTake(args.Values.value(QStringLiteral("--take")), &request.Take, &error)) {
        err() << "错误：" << error << '\n';
        return 1;
    }
    PaperResult result;
    if (!AssemblePaper(dm, request, &result)) {
        for (const Problem& p : std::as_const(result.Problems))
            err() << "错误：" << p.Message() << '\n';
        err() << "未组卷\n";
        return 1;
    }
    out() << result.Summary(request) << '\n';
    out() << "题目编号：" << idRanges(result.QuestionIds) << '\n';
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList raw = app.arguments().mid(1);
    Args args;
    if (!args.Parse(raw, {QStringLiteral("--bank"), QStringLiteral("--server"), QStringLiteral("--subject"), QStringLiteral("--paper"),
                          QStringLiteral("--files"), QStringLiteral("--name"), QStringLiteral("--time"), QStringLiteral("--pass"),
                          QStringLiteral("--take"), QStringLiteral("--seed")},
                    {QStringLiteral("--dry-run"), QStringLiteral("--skip-unsupported")})
        || args.Positional.isEmpty())
        return usage();
    // template is handled before any connection, so it needs no bank; an unknown command is
    // rejected before connecting too.
    const QString command = args.Positional.takeFirst();
    if (command == QLatin1String("template")) {
        // The .xlsx check ignores case.
        if (args.Positional.size() != 1 || !args.Positional.first().endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
            return usage();
        QString error;
        if (!WriteQuestionsXlsx(args.Positional.first(), {}, true, &error)) {
            err() << error << '\n';
            return 1;
        }
        out() << "已写出模板 " << args.Positional.first() << '\n';
        return 0;
    }
    if (command != QLatin1String("import") && command != QLatin1String("export") && command != QLatin1String("paper"))
        return usage();
    TDm dm(nullptr, connectionFor(args));
    QString error;
    // A failed connection prints its error and exits 1 before any command runs.
    if (!dm.Connect(&error)) {
        err() << error << '\n';
        return 1;
    }
    if (command == QLatin1String("paper"))
        return runPaper(dm, args);
    return command == QLatin1String("import") ? runImport(dm, args) : runExport(dm, args);
}
