#pragma once
// The loopback TDS server (tests/tds/tdsserver.py) as a test sees it: started
// on a free port for the test's life, driven through its control port. With
// YQ_TEST_MSSQL=host,port in the environment the tests use that real server
// instead; what only the stand-in can do (drop, restart, hang) is then skipped.

#include "DbConnection.h"

#include <QJsonObject>
#include <QProcess>
#include <QStringList>
#include <QVariantList>

#include <memory>

class TTdsServer
{
public:
    TTdsServer();
    ~TTdsServer();
    TTdsServer(const TTdsServer&) = delete;
    TTdsServer& operator=(const TTdsServer&) = delete;

    bool Ready() const { return m_port > 0; }
    QString Failure() const { return m_failure; }
    bool External() const { return m_external; }
    QString Host() const { return m_host; }
    int Port() const { return m_port; }

    // A client connection to it, with the login of this build unless told.
    std::unique_ptr<TDbConnection> Connection(const QString& user = TDbConnection::DefaultUser(),
                                              const QString& password = TDbConnection::DefaultPassword()) const;

    // Control of the stand-in; each returns false when the command failed.
    bool Drop();
    bool Restart();
    bool Stop();
    bool Start();
    bool Hang(bool on);
    // As a stopped server process: connections are taken, nothing runs and
    // nothing is answered until it thaws.
    bool Freeze(bool on);
    // Every batch is answered this many seconds late.
    bool Delay(double seconds);
    // The next batch containing text closes its connection unanswered (after
    // running it when run is true).
    bool DropOn(const QString& text, bool run);
    // The next batch containing text runs, then its connection answers
    // nothing more.
    bool HangOn(const QString& text);
    int Logins();
    QStringList Batches();
    // Rows of a statement run directly on the stand-in's SQLite bank.
    QList<QVariantList> Sql(const QString& sql);

private:
    QJsonObject control(const QJsonObject& request);

    QProcess m_process;
    QString m_host = QStringLiteral("127.0.0.1");
    int m_port = 0;
    int m_controlPort = 0;
    bool m_external = false;
    QString m_failure;
};
