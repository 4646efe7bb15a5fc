// The time a store of the exam window takes through the answer journal, with
// the server up and with it frozen, beside a plain durable SQLite insert (WAL,
// synchronous FULL) into a file of the same folder, measured in the same run.
// Also the same store sent straight to SQL Server (the window's way without
// the journal), up and frozen, and how long the worker takes to send what
// piled up once the frozen server answers again.

#include "AnswerJournal.h"
#include "BenchUtil.h"
#include "DbQuery.h"
#include "OdbcConnection.h"
#include "SqlText.h"
#include "TdsServer.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

using namespace SqlText;

namespace {

constexpr int kStores = 100;

Statement store(int n)
{
    return Build(UpdateAnswer, {{u"Score", 2.0}, {u"Status", 1}, {u"Mark", 0},
                                {u"Answer", QStringLiteral("A|C 第%1次").arg(n)}, {u"AnswerID", 1 + n % 3}});
}

QString figure(const TSamples& s)
{
    return QStringLiteral("p50 %1, p95 %2").arg(Ms(s.P50()), Ms(s.P95()));
}

TSamples plainInserts(const QString& file)
{
    TSamples samples;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("baseline"));
        db.setDatabaseName(file);
        db.open();
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA synchronous=FULL"));
        q.exec(QStringLiteral("CREATE TABLE T(F_ID INTEGER PRIMARY KEY AUTOINCREMENT,F_A INTEGER,F_B TEXT,F_C TEXT,F_D TEXT)"));
        for (int n = 0; n < kStores; ++n) {
            QElapsedTimer t;
            t.start();
            q.prepare(QStringLiteral("INSERT INTO T(F_A,F_B,F_C,F_D) VALUES(?,?,?,?)"));
            q.addBindValue(n);
            q.addBindValue(QString::fromUtf16(UpdateAnswer));
            q.addBindValue(QStringLiteral("[{\"n\":2},{\"i\":1},{\"i\":0},{\"s\":\"A|C\"},{\"i\":1}]"));
            q.addBindValue(QStringLiteral("2026-12-13T08:00:00.000Z"));
            q.exec();
            samples.Add(ElapsedMs(t));
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("baseline"));
    return samples;
}

TSamples appends(TAnswerJournal& journal, int first)
{
    TSamples samples;
    for (int n = first; n < first + kStores; ++n) {
        QElapsedTimer t;
        t.start();
        QString error;
        if (!journal.Append(1, store(n), &error))
            std::printf("append failed: %s\n", qPrintable(error));
        samples.Add(ElapsedMs(t));
        QCoreApplication::processEvents(); // the window's loop between moves
    }
    return samples;
}

TSamples direct(TDbConnection& db, int count)
{
    TSamples samples;
    for (int n = 0; n < count; ++n) {
        QElapsedTimer t;
        t.start();
        TQuery q;
        QString error;
        db.Run(store(n), ResultRows::None, q, &error);
        samples.Add(ElapsedMs(t));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    TTdsServer tds;
    if (!tds.Ready()) {
        std::printf("TDS stand-in: %s\n", qPrintable(tds.Failure()));
        return 1;
    }
    tds.Sql(QStringLiteral("INSERT INTO T_EXAM(F_EXAM_ID,F_PAPER_ID,F_USER_ID) VALUES(1,5,7)"));
    tds.Sql(QStringLiteral("INSERT INTO T_EXAM_ANSWER(F_ANSWER_ID,F_EXAM_ID,F_QUESTION_ID) VALUES(1,1,1),(2,1,2),(3,1,3)"));
    QTemporaryDir folder;
    // A frozen server holds a direct statement for its time-out and again for
    // the unanswered cancel: 2 s here instead of the window's 10 s.
    TOdbcConnection::SetStatementTimeout(2);

    const TSamples baseline = plainInserts(folder.filePath(QStringLiteral("Baseline.db")));
    // The same file again: its log has grown to size and is written over.
    const TSamples warmBaseline = plainInserts(folder.filePath(QStringLiteral("Baseline.db")));
    auto window = tds.Connection();
    QString error;
    window->Open(&error);
    const TSamples directUp = direct(*window, kStores);

    TAnswerJournal journal(folder.filePath(QStringLiteral("Journal.db")), 7, [&tds] { return tds.Connection()->NewServerEngine(); });
    if (!journal.Open(&error)) {
        std::printf("journal: %s\n", qPrintable(error));
        return 1;
    }
    const TSamples up = appends(journal, 0);
    journal.WaitUntilEmpty(60000);

    tds.Freeze(true);
    const TSamples frozen = appends(journal, kStores);
    const TSamples directFrozen = direct(*window, 1);
    const int piled = journal.Pending();
    tds.Freeze(false);
    QElapsedTimer drain;
    drain.start();
    int left = 0;
    const bool drained = journal.WaitUntilEmpty(120000, 0, &left);
    const double drainMs = ElapsedMs(drain);

    std::printf("%d stores each; baseline: a plain durable SQLite insert in the same folder\n", kStores);
    Report("journal append, server up", figure(up), figure(baseline), QStringLiteral("same order as the baseline"));
    Report("journal append, server frozen", figure(frozen), figure(baseline), QStringLiteral("same as with the server up"));
    Report("plain insert, second round on the file", figure(warmBaseline), figure(baseline), QStringLiteral("the disk's own spread"));
    Report("direct store, server up (no journal)", figure(directUp), figure(baseline), QStringLiteral("for comparison"));
    Report("direct store, server frozen (no journal)", figure(directFrozen), QStringLiteral("1 store, 2 s time-out"),
           QStringLiteral("what the journal avoids"));
    Report("drain after the server thaws", QStringLiteral("%1 stores in %2%3").arg(piled).arg(Ms(drainMs), drained ? QString() : QStringLiteral(" (not all)")),
           QStringLiteral("includes the pause and the login"), QStringLiteral("all sent, in order"));
    TOdbcConnection::SetStatementTimeout(0);
    return drained ? 0 : 1;
}
