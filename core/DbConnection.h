#pragma once
// The one database connection of the program (DB1): the embedded SQLite bank
// through QtSql, or SQL Server through the ODBC API. Statements stay typed
// down to the engine (SqlText::Statement): SQL Server receives their text,
// the embedded bank binds their values.

#include "DbEngine.h"

#include <QString>

#include <functional>
#include <memory>

class TQuery;

class TDbConnection
{
public:
    using Engine = DbEngine;

    // The embedded bank in one SQLite file.
    static std::unique_ptr<TDbConnection> Embedded(const QString& bankFile);
    // SQL Server on host:port through the named ODBC driver, with the login
    // this build was made for unless another is given.
    static std::unique_ptr<TDbConnection> SqlServer(const QString& host, int port, const QString& driver,
                                                    const QString& user = DefaultUser(),
                                                    const QString& password = DefaultPassword());
    static QString DefaultUser();
    static QString DefaultPassword();
    // The connection that this build of the program opens from its program folder.
    static std::unique_ptr<TDbConnection> ForProgram(const QString& programFolder);
    // The connection a tool is told to use: a bank file (--bank), a SQL Server
    // "HOST[,PORT]" (--server, port 7818 unless given) with this build's
    // driver and login, else the program folder's.
    static std::unique_ptr<TDbConnection> ForTool(const QString& bankFile, const QString& server,
                                                  const QString& programFolder);

    ~TDbConnection();
    TDbConnection(const TDbConnection&) = delete;
    TDbConnection& operator=(const TDbConnection&) = delete;

    Engine engine() const { return m_engine; }
    QString Description() const;

    bool Open(QString* error);
    bool IsOpen() const;
    // A second, separate connection to the same SQL Server, for a worker
    // thread (this one belongs to the window's thread); null on the embedded bank.
    std::unique_ptr<IDbEngine> NewServerEngine() const;
    // The same as a function that makes such connections on any thread, with
    // nothing of this object kept; empty on the embedded bank.
    std::function<std::unique_ptr<IDbEngine>()> ServerEngineMaker() const;
    void Close();

    // Runs one statement (an invalid one fails with "语句无效").
    bool Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error);
    // Runs a statement typed as text. With wantRows the statement must yield a
    // result set, which is copied whole into the query.
    bool Run(const QString& sql, bool wantRows, TQuery& query, QString* error);

    // Tests see every statement here, as the text SQL Server would receive;
    // returning false makes that statement fail with the text put into *error.
    using StatementHook = std::function<bool(const QString& sql, QString* error)>;
    void SetStatementHook(StatementHook hook) { m_hook = std::move(hook); }

    // The ODBC connection string (credentials included), for diagnostics in tests.
    static QString OdbcConnectionString(const QString& host, int port, const QString& driver,
                                        const QString& user = DefaultUser(),
                                        const QString& password = DefaultPassword());

private:
    TDbConnection(Engine engine, QString target, std::unique_ptr<IDbEngine> impl);

    Engine m_engine;
    QString m_target; // bank file, or the ODBC connection string
    std::unique_ptr<IDbEngine> m_impl;
    StatementHook m_hook;
};
