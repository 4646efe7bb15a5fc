// tksql: runs one statement on the bank that the client of this program folder
// opens, and prints the rows as tab-separated text with a header, or the row
// count, or the failure text (exit code 1).
//   tksql [--bank FILE | --server HOST[,PORT]] "STATEMENT"
// --server reaches a SQL Server with this build's ODBC driver and login.

#include "DbConnection.h"
#include "DbQuery.h"
#include "ProgramFolder.h"
#include "SqlText.h"

#include <QCoreApplication>
#include <QTextStream>

#include <cstdio>


int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    QString bank;
    QString server;
    if (args.size() >= 2 && args.first() == QLatin1String("--bank")) {
        bank = args.at(1);
        args = args.mid(2);
    } else if (args.size() >= 2 && args.first() == QLatin1String("--server")) {
        server = args.at(1);
        args = args.mid(2);
    }
    QTextStream out(stdout);
    QTextStream err(stderr);
    if (args.size() != 1) {
        err << "usage: tksql [--bank FILE | --server HOST[,PORT]] \"STATEMENT\"\n";
        return 2;
    }
    const QString sql = args.first();
    std::unique_ptr<TDbConnection> connection = TDbConnection::ForTool(bank, server, ProgramFolder());
    QString error;
    if (!connection->Open(&error)) {
        err << error << '\n';
        return 1;
    }
    // Whatever result set the engine answers with is printed, whether the
    // statement is a query or a procedure.
    TQuery q;
    if (!connection->Run(SqlText::Statement::FromText(sql), ResultRows::IfAny, q, &error)) {
        err << error << '\n';
        return 1;
    }
    if (!q.Active()) {
        out << "OK\n";
        return 0;
    }
    out << q.FieldNames().join(QLatin1Char('\t')) << '\n';
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList cells;
        for (int c = 0; c < q.FieldNames().size(); ++c) {
            const QVariant v = q.Value(c);
            cells << (v.metaType().id() == QMetaType::QByteArray ? QStringLiteral("<%1 bytes>").arg(v.toByteArray().size())
                                                                 : VariantText(v));
        }
        out << cells.join(QLatin1Char('\t')) << '\n';
    }
    out << "(" << q.RecordCount() << " rows)\n";
    return 0;
}
