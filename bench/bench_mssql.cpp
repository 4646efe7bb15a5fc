// Benchmark: a move between questions in the exam window (store the answer,
// load the next row, the favourite test) on SQL Server through FreeTDS and the
// loopback TDS stand-in, beside the same move on the embedded bank.
// Run: cmake --build build --target benchmarks && build/bench/bench_mssql

#include "TdsServer.h"
#include "TestSupport.h"
#include "ProgramFolder.h"
#include "exam/UnExam.h"

#include <QElapsedTimer>
#include <QListWidget>
#include <QTest>

namespace {

QStringList bankRows()
{
    QStringList rows{QStringLiteral("INSERT INTO T_PAPER VALUES (1,11,1,1,'p',80,48,60)")};
    for (int q = 1; q <= 40; ++q) {
        rows << QStringLiteral("INSERT INTO T_QUESTION (F_QUESTION_ID,F_QUESTION_TYPE_ID,F_QUESTION_TITLE,F_SCORE,F_OPTION,F_ANSWER) "
                               "VALUES (%1,%2,'题目 %1',2,'甲|乙|丙|丁','A')").arg(q).arg(q % 3 + 1)
             << QStringLiteral("INSERT INTO T_PAPER_QUESTION VALUES (1,%1,%1)").arg(q);
    }
    return rows;
}

// Milliseconds per move over the given number of moves on the module now in Dm.
double timeMoves(int moves)
{
    Dm->UserID = 1;
    Dm->SubjectID = 11;
    TFrmExam exam;
    exam.PaperID = 1;
    exam.StartExam();
    auto* sheet = exam.findChild<QListWidget*>(QStringLiteral("Lv1"));
    if (!sheet || sheet->count() == 0)
        qFatal("no answer sheet");
    QElapsedTimer t;
    t.start();
    for (int i = 1; i <= moves; ++i)
        sheet->setCurrentRow(i % sheet->count());
    return double(t.nsecsElapsed()) / 1e6 / moves;
}

} // namespace

class BenchMssql : public QObject
{
    Q_OBJECT
private slots:
    void moveBetweenQuestions();
};

void BenchMssql::moveBetweenQuestions()
{
    const int moves = 300;
    double embedded = 0;
    {
        TBankFixture bank(bankRows());
        embedded = timeMoves(moves);
    }
    TTdsServer server;
    QVERIFY2(server.Ready(), qPrintable(server.Failure()));
    QTemporaryDir folder;
    SetProgramFolder(folder.path());
    TDm dm(nullptr, server.Connection());
    QString error;
    QVERIFY2(dm.Connect(&error), qPrintable(error));
    for (const QString& sql : bankRows()) {
        TQuery q;
        QVERIFY2(dm.ExecQuery(q, sql, &error), qPrintable(error));
    }
    const double tds = timeMoves(moves);
    qInfo("question move, embedded bank (baseline): %.3f ms", embedded);
    qInfo("question move, SQL Server via FreeTDS on the loopback stand-in: %.3f ms", tds);
    qInfo("ratio SQL Server / embedded: %.2f", tds / embedded);
}

QTEST_MAIN(BenchMssql)
#include "bench_mssql.moc"
