// Test helper: journalwriter FILE HOST PORT KIND opens the answer journal of
// user 7 against that server, sends one store so that its worker holds an
// open connection, says "ready", and on a line of input makes the stores of
// KIND ("answers" or "collect"), says "appended" and waits to be killed.
#include "AnswerJournal.h"
#include "BuildConfig.h"
#include "DbConnection.h"

#include <QCoreApplication>

#include <cstdio>
#include <iostream>
#include <string>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 5)
        return 2;
    const QString host = QString::fromLocal8Bit(argv[2]);
    const int port = QString::fromLocal8Bit(argv[3]).toInt();
    const QString kind = QString::fromLocal8Bit(argv[4]);
    TAnswerJournal journal(QString::fromLocal8Bit(argv[1]), 7, [host, port] {
        return TDbConnection::SqlServer(host, port, QString::fromUtf8(YQ_ODBC_DRIVER))->NewServerEngine();
    });
    QString error;
    if (!journal.Open(&error) || !journal.Append(1, SqlText::Build(SqlText::StorePosition, {{u"AnswerID", 1}, {u"ExamID", 1}}), &error)
        || !journal.WaitUntilEmpty(30000)) {
        std::printf("failed %s\n", qPrintable(error));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);
    std::string line;
    std::getline(std::cin, line);
    bool ok = true;
    if (kind == QLatin1String("collect")) {
        const SqlText::Slots triple = {{u"SubjectID", 11}, {u"QuestionID", 300}, {u"UserID", 7}};
        ok = journal.Append(1, SqlText::Build(SqlText::CollectInsert, triple), &error, SqlText::Build(SqlText::CollectTest, triple));
    } else {
        for (int n = 1; n <= 3 && ok; ++n) {
            ok = journal.Append(1, SqlText::Build(SqlText::UpdateAnswer, {{u"Score", 1.0}, {u"Status", 1}, {u"Mark", 0},
                                                                           {u"Answer", QStringLiteral("第%1次").arg(n)},
                                                                           {u"AnswerID", n}}),
                                &error);
        }
    }
    std::printf(ok ? "appended\n" : "failed\n");
    std::fflush(stdout);
    return app.exec(); // the worker goes on until the test kills the process
}
