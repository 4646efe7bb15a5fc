// tkstats: the figures of the statistics page of one user and subject, as
// tab-separated lines for a teacher or a script:
//   mock<TAB>yyyy-MM-dd<TAB>{paper}<TAB>{score}/{paper total}   per submitted mock paper, oldest first
//   topic<TAB>{topic}<TAB>{right}/{answered}<TAB>{percent}%       per topic ("-" when never answered)
//   office<TAB>Word|Excel|PowerPoint<TAB>{passed}/{points}<TAB>{percent}%
//   readiness<TAB>{expected}<TAB>{low}-{high}<TAB>{probability}%  or  readiness<TAB>-<TAB>{what is missing}
//   tkstats [--bank FILE | --server HOST[,PORT]] --user ID --subject ID
// Exit code 1 with the failure text when the bank cannot be read, 2 on a wrong call.

#include "Clock.h"
#include "ProgramFolder.h"
#include "StatsStore.h"
#include "UnDm.h"

#include <QCoreApplication>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    QString bank, server;
    int user = -1, subject = -1;
    bool ok = args.size() % 2 == 0;
    for (int i = 0; ok && i + 1 < args.size(); i += 2) {
        const QString& name = args.at(i);
        const QString& value = args.at(i + 1);
        if (name == QLatin1String("--bank"))
            bank = value;
        else if (name == QLatin1String("--server"))
            server = value;
        else if (name == QLatin1String("--user"))
            user = value.toInt(&ok);
        else if (name == QLatin1String("--subject"))
            subject = value.toInt(&ok);
        else
            ok = false;
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (!ok || user < 0 || subject < 0 || (!bank.isEmpty() && !server.isEmpty())) {
        err << "usage: tkstats [--bank FILE | --server HOST[,PORT]] --user ID --subject ID\n";
        return 2;
    }
    std::unique_ptr<TDbConnection> connection = TDbConnection::ForTool(bank, server, ProgramFolder());
    QString error;
    if (!connection->Open(&error)) {
        err << error << '\n';
        return 1;
    }
    TDm dm(nullptr, std::move(connection));
    Stats::Figures figures;
    if (!Stats::Load(dm, user, subject, Clock::Now().date(), &figures, &error)) {
        err << error << '\n';
        return 1;
    }
    for (const QString& line : Stats::TabLines(figures))
        out << line << '\n';
    return 0;
}
