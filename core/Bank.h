#pragma once
// Creating an embedded bank file: the schema, then optional SQL scripts.

#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace Bank {

// Creates a new bank file at path (an existing file is replaced only after the
// new one is complete). Runs the schema and then each script in order.
bool Create(const QString& path, const QStringList& scriptFiles, QString* error);

// The schema text shipped inside the program.
QString SchemaText();

// The schema version a bank reaches after every upgrade this program knows.
int LatestVersion();
// Brings an open bank up to LatestVersion() in place, one upgrade script
// (":/db/upgrade-N.sql") per version, each in its own transaction, so rows
// already in the bank are kept. False with the failing statement's text.
bool Upgrade(const QString& connectionName, QString* error);

// Cuts a script into statements at ";" ending a line, outside string literals.
QStringList SplitScript(const QString& script);

} // namespace Bank
