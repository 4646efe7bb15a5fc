// tkcheck: checks Office documents against a question's check points on the
// bank that tksql opens, or compares a document with its reference.
//   tkcheck [--bank FILE] QUESTION_ID FILE...
//   tkcheck --reference REFERENCE_FILE FILE
// Check lines are tab-separated: order, caption, expected, found, verdict
// (pass / fail / cannot), points earned; then "total<TAB>got/score".

#include "DbQuery.h"
#include "ProgramFolder.h"
#include "SqlText.h"
#include "UnDm.h"
#include "RemoteFiles.h"
#include "officecheck/CheckPoints.h"
#include "officecheck/OfficeCheck.h"
#include "officecheck/OfficeUnits.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

namespace {

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QTextStream out(stdout);
    QTextStream err(stderr);
    const QString usage = QStringLiteral("usage: tkcheck [--bank FILE] QUESTION_ID FILE...\n"
                                         "       tkcheck --reference REFERENCE_FILE FILE\n");
    if (args.size() == 3 && args.first() == QLatin1String("--reference")) {
        for (const QString& line : OfficeCheck::CompareWithReference(args.at(1), args.at(2)))
            out << line << '\n';
        return 0;
    }
    QString bank;
    if (args.size() >= 2 && args.first() == QLatin1String("--bank")) {
        bank = args.at(1);
        args = args.mid(2);
    }
    bool idOk = false;
    const int questionId = args.isEmpty() ? 0 : args.first().toInt(&idOk);
    if (!idOk || args.size() < 2) {
        err << usage;
        return 2;
    }
    auto connection = bank.isEmpty() ? TDbConnection::ForProgram(ProgramFolder()) : TDbConnection::Embedded(bank);
    QString error;
    if (!connection->Open(&error)) {
        err << error << '\n';
        return 1;
    }
    TDm dm(nullptr, std::move(connection));
    QList<OfficeCheck::CheckPoint> points;
    TQuery question;
    if (!OfficeCheck::LoadPoints(dm, questionId, &points, &error)
        || !dm.OpenQuery(question, SqlText::Build(SqlText::QuestionRow, {{u"QuestionID", questionId}}), &error)) {
        err << error << '\n';
        return 1;
    }
    if (points.isEmpty()) {
        err << "question " << questionId << " has no check points\n";
        return 1;
    }
    const double score = question.RecordCount() == 1 ? question.AsFloat(QStringLiteral("F_SCORE")) : 0;
    // Files are matched to the points by name; a single file stands for a
    // question whose points all name one file.
    const QStringList files = args.mid(1);
    QHash<QString, QString> paths;
    QStringList named;
    for (const OfficeCheck::CheckPoint& p : points) {
        if (!named.contains(UrlFileName(p.file)))
            named << UrlFileName(p.file);
    }
    for (const QString& f : files)
        paths.insert(QFileInfo(f).fileName(), f);
    if (files.size() == 1 && named.size() == 1)
        paths.insert(named.first(), files.first());
    const OfficeCheck::CheckReport report = OfficeCheck::CheckFiles(points, paths, score);
    for (const QString& m : report.messages)
        err << m << '\n';
    for (const OfficeCheck::CheckResult& r : report.results) {
        out << r.point.order << '\t' << r.caption << '\t' << r.expected << '\t' << r.found << '\t'
            << OfficeCheck::VerdictKey(r.verdict) << '\t' << OfficeCheck::Units::Num(r.got) << '\n';
    }
    out << "total\t" << OfficeCheck::Units::Num(report.got) << '/' << OfficeCheck::Units::Num(report.score) << '\n';
    return 0;
}
