// A move between choice questions in the exam window (store the answer, load
// the next row, the favourite test; window shown and painted) on SQL Server
// through the FreeTDS driver and the loopback TDS stand-in, printed beside the
// same move on the embedded bank measured in the same run. The stand-in keeps
// its bank in memory and sits on loopback, so the ratio shows what the ODBC
// engine and the protocol cost, not a real server's disk or network. Then the
// same moves with the answer journal (as after a login): the server answering,
// and the server frozen (it takes the connection and never answers), which a
// move must not notice.

#include "AnswerJournal.h"
#include "BenchUtil.h"
#include "OdbcConnection.h"
#include "ProcessSetup.h"
#include "ProgramFolder.h"
#include "TdsServer.h"
#include "TestSupport.h"
#include "exam/UnExam.h"

#include <QApplication>
#include <QDir>
#include <QListWidget>

namespace {

constexpr int kMoves = 200;

QStringList paperRows()
{
    QStringList rows{QStringLiteral("INSERT INTO T_PAPER VALUES (1,11,1,1,'p',80,48,60)")};
    for (int q = 1; q <= 40; ++q) {
        rows << QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) "
                               "VALUES (%1,%2,'题目 %1：下列说法中正确的是哪一项？',2,'甲选项|乙选项|丙选项|丁选项','A')")
                    .arg(q)
                    .arg(q % 3 + 1)
             << QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (1,%1,%1)").arg(q);
    }
    return rows;
}

// Moves on the data module now in Dm; started runs once the exam is open.
TSamples moves(const std::function<void()>& started = {})
{
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    TFrmExam exam;
    exam.PaperID = 1;
    exam.StartExam();
    exam.show();
    QCoreApplication::processEvents();
    if (started)
        started();
    auto* sheet = exam.findChild<QListWidget*>(QStringLiteral("Lv1"));
    TSamples samples;
    for (int i = 0; i < kMoves + 10; ++i) {
        QElapsedTimer t;
        t.start();
        sheet->setCurrentRow((i + 1) % sheet->count());
        exam.repaint();
        if (i >= 10)
            samples.Add(ElapsedMs(t));
    }
    return samples;
}

} // namespace

int main(int argc, char** argv)
{
    // The embedded bank on the disk the program folder lives on.
    const QString work = QDir::currentPath() + QStringLiteral("/bench-work");
    QDir().mkpath(work);
    qputenv("TMPDIR", QFile::encodeName(work));
    PrepareProcess();
    QApplication app(argc, argv);

    TSamples embedded;
    {
        TBankFixture bank(paperRows());
        embedded = moves();
    }
    TTdsServer server;
    if (!server.Ready()) {
        std::fprintf(stderr, "TDS stand-in: %s\n", qPrintable(server.Failure()));
        return 1;
    }
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    TDm dm(nullptr, server.Connection());
    QString error;
    if (!dm.Connect(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    for (const QString& sql : paperRows()) {
        TQuery q;
        if (!dm.ExecQuery(q, sql, &error)) {
            std::fprintf(stderr, "%s\n", qPrintable(error));
            return 1;
        }
    }
    const TSamples tds = moves();
    Report("move over SQL Server (TDS stand-in, p50)", Ms(tds.P50()),
           Ms(embedded.P50()) + QStringLiteral(" embedded (%1 x)").arg(tds.P50() / embedded.P50(), 0, 'f', 2),
           QStringLiteral("<= 15 ms"));
    Report("move over SQL Server (TDS stand-in, p95)", Ms(tds.P95()),
           Ms(embedded.P95()) + QStringLiteral(" embedded (%1 x)").arg(tds.P95() / embedded.P95(), 0, 'f', 2),
           QStringLiteral("<= 15 ms"));
    // With the journal, as the client runs on SQL Server after a login.
    dm.StartJournal();
    const TSamples journalled = moves();
    // A statement the frozen server never answers gives up after 5 s.
    TOdbcConnection::SetStatementTimeout(5);
    const TSamples frozen = moves([&server] { server.Freeze(true); });
    const int waiting = dm.Journal->Pending();
    server.Freeze(false);
    dm.Journal->Kick();
    const bool drained = dm.Journal->WaitUntilEmpty(120000);
    Report("move with the journal, server answering (p50)", Ms(journalled.P50()),
           Ms(tds.P50()) + QStringLiteral(" stored directly"), QStringLiteral("<= 15 ms"));
    Report("move with the journal, server frozen (p95)", Ms(frozen.P95()),
           Ms(journalled.P95()) + QStringLiteral(" server answering (%1 x)").arg(frozen.P95() / journalled.P95(), 0, 'f', 2),
           QStringLiteral("the same as with the server answering"));
    Report("stores waiting while frozen, sent after", QStringLiteral("%1 waiting, %2").arg(waiting).arg(drained ? QStringLiteral("all sent") : QStringLiteral("NOT SENT")),
           QStringLiteral("%1 moves").arg(kMoves + 10), QStringLiteral("all sent once the server answers"));
    dm.Journal.reset();
    return 0;
}
