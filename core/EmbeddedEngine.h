#pragma once
// The embedded bank: one SQLite file through QtSql. A statement's template
// runs with its values bound to placeholders; a procedure runs as C++ with
// typed arguments (EmbeddedProcs). Nothing is read back out of SQL text.

#include "DbEngine.h"

#include <QString>

class TEmbeddedEngine : public IDbEngine
{
public:
    explicit TEmbeddedEngine(QString bankFile);
    ~TEmbeddedEngine() override;
    TEmbeddedEngine(const TEmbeddedEngine&) = delete;
    TEmbeddedEngine& operator=(const TEmbeddedEngine&) = delete;

    bool Open(QString* error) override;
    bool IsOpen() const override;
    void Close() override;
    bool Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error) override;

private:
    QString m_file;
    QString m_name; // QSqlDatabase connection name
};
