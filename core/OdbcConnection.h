#pragma once
// SQL Server through the ODBC API itself (unixODBC or the Windows driver
// manager): wide-character calls, direct execution, forward-only results read
// whole into the query. A connection that was lost is opened again before the
// next statement, and a statement that cannot double anything is run once
// more on the new connection when the link broke under it.

#include "DbEngine.h"

#include <QString>

class TQuery;

class TOdbcConnection : public IDbEngine
{
public:
    // Login and connection time-out: a server that is down or does not answer
    // fails the statement after this long instead of hanging the window.
    static constexpr int kConnectSeconds = 5;
    // A statement that gets no answer for this long is cancelled and fails;
    // a server that does not even take the cancel costs the same time again.
    static constexpr int kStatementSeconds = 10;
    // Tests shorten the statement time-out for every connection (0: the default).
    static void SetStatementTimeout(int seconds);

    explicit TOdbcConnection(QString connectionString);
    ~TOdbcConnection() override;
    TOdbcConnection(const TOdbcConnection&) = delete;
    TOdbcConnection& operator=(const TOdbcConnection&) = delete;

    bool Open(QString* error) override;
    bool IsOpen() const override { return m_dbc != nullptr; }
    void Close() override;

    // One statement, sent as its text. Its first result set is copied whole
    // into the query as rows asks. False with the driver's text.
    bool Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error) override;
    // A failure to open, a broken link or a statement time-out.
    bool LastFailureWasLink() const override { return m_linkFailure; }

private:
    bool execute(const QString& sql, ResultRows rows, TQuery& query, QString* error, bool* lost);
    bool dead() const;

    QString m_connectionString;
    void* m_env = nullptr; // SQLHENV
    void* m_dbc = nullptr; // SQLHDBC, null while closed
    bool m_linkFailure = false;
    bool m_timedOut = false; // the last execute ended at the statement time-out
};

// True for a statement that leaves the bank the same when it runs twice: a
// SELECT, an UPDATE that sets columns to literal values, a DELETE. INSERT and
// EXEC are not: the first run may have landed before the link broke.
bool IsRepeatableStatement(const QString& sql);
