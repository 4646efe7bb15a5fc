#pragma once
// Which database engine a connection speaks to: the embedded SQLite bank or
// SQL Server. A property of each connection, never of the process.

enum class DbEngine { Embedded, SqlServer };

#include <QString>

class TQuery;
namespace SqlText {
class Statement;
}

// What a statement's result set is for: none wanted (a result is dropped),
// required (a statement without one fails), or taken when there is one.
enum class ResultRows { None, Required, IfAny };

// One database engine behind the connection: opened, run, closed.
class IDbEngine
{
public:
    virtual ~IDbEngine() = default;
    virtual bool Open(QString* error) = 0;
    virtual bool IsOpen() const = 0;
    virtual void Close() = 0;
    // Runs one statement; its first result set is copied whole into the query
    // as rows asks. False with the failure text.
    virtual bool Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error) = 0;
    // After a failed Run: true when the server could not be reached or did
    // not answer in time (the statement may be sent again later), false when
    // it answered and refused the statement.
    virtual bool LastFailureWasLink() const { return false; }
};
