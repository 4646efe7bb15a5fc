#pragma once
// The stored procedures of the bank, written for the embedded engine. Each
// runs inside one transaction on the caller's connection.

#include <QString>

#include <vector>

class QSqlDatabase;
class TQuery;
namespace SqlText {
class Value;
}

namespace EmbeddedProcs {

// name: the procedure; args: its typed arguments in order. A procedure that
// answers with a result set puts it into query and sets *hasRows.
bool Call(QSqlDatabase& db, const QString& name, const std::vector<SqlText::Value>& args, TQuery& query, bool* hasRows,
          QString* error);

} // namespace EmbeddedProcs
