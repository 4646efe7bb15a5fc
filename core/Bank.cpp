/*
 * Builds and upgrades SQLite bank files through QtSql. Create fills a temporary file beside the
 * target with the shipped schema, every numbered upgrade and the caller's scripts, and moves it
 * over the old file only on success. Upgrade walks an open connection from the version in
 * T_SCHEMA_VERSION up to LatestVersion, one resource script per version. Every script is cut by
 * SplitScript and run statement by statement, stopping at the first failure.
 */
#include "Bank.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {
// Numbers the temporary connection names of Create, so calls on several threads never share a
// name.
QAtomicInt g_serial;

bool readText(const QString& file, QString* text, QString* error)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("cannot read %1").arg(file);
        return false;
    }
    *text = QString::fromUtf8(f.readAll());
    return true;
}
} // namespace

namespace Bank {

namespace {
QString upgradeResource(int version)
{
    return QStringLiteral(":/db/upgrade-%1.sql").arg(version);
}

bool runScript(QSqlDatabase& db, const QString& script, QString* error)
{
    for (const QString& statement : SplitScript(script)) {
        QSqlQuery q(db);
        if (!q.exec(statement)) {
            if (error)
                *error = q.lastError().text() + QStringLiteral("\n") + statement.left(200);
            return false;
        }
    }
    return true;
}

int currentVersion(QSqlDatabase& db)
{
    QSqlQuery q(db);
    // A failed query counts as version 0, and MAX over an empty table gives a NULL that reads as 0
    // too.
    if (!q.exec(QStringLiteral("SELECT MAX(F_VERSION) FROM T_SCHEMA_VERSION")) || !q.next())
        return 0;
    return q.value(0).toInt();
}

bool upgradeDb(QSqlDatabase& db, QString* error)
{
    const int latest = LatestVersion();
    // Example: a bank at version 2 with LatestVersion 4 runs upgrade-3.sql and then upgrade-4.sql;
    // a bank already at 4 runs nothing.
    for (int version = currentVersion(db) + 1; version <= latest; ++version) {
        QString script;
        if (!readText(upgradeResource(version), &script, error))
            return false;
        if (!db.transaction()) {
            if (error)
                *error = db.lastError().text();
            return false;
        }
        // The version is bumped inside the same transaction as its script, so a rollback undoes
        // both and a failed upgrade leaves the bank at the last version that fully committed.
        QSqlQuery bump(db);
        if (!runScript(db, script, error)
            || !bump.exec(QStringLiteral("UPDATE T_SCHEMA_VERSION SET F_VERSION=%1").arg(version))) {
            if (error && error->isEmpty())
                *error = bump.lastError().text();
            db.rollback();
            return false;
        }
        if (!db.commit()) {
            if (error)
                *error = db.lastError().text();
            db.rollback();
            return false;
        }
    }
    return true;
}
} // namespace

int LatestVersion()
{
    int version = 1;
    // Counts consecutive upgrade resources from upgrade-2 on: with upgrade-2 and upgrade-3 present
    // and upgrade-4 absent the result is 3; with none it is 1.
    while (QFile::exists(upgradeResource(version + 1)))
        ++version;
    return version;
}

bool Upgrade(const QString& connectionName, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(connectionName, false);
    return upgradeDb(db, error);
}

QString SchemaText()
{
    QString text;
    readText(QStringLiteral(":/db/schema.sql"), &text, nullptr);
    return text;
}

QStringList SplitScript(const QString& script)
{
    QStringList out;
    QString current;
    bool inLiteral = false;
    bool inComment = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (inComment) {
            if (c == QLatin1Char('\n')) {
                inComment = false;
                current += c;
            }
            continue;
        }
        // Two dashes inside a string literal stay as text; outside one, the rest of the line is
        // dropped but its newline is kept.
        if (!inLiteral && c == QLatin1Char('-') && i + 1 < script.size() && script.at(i + 1) == QLatin1Char('-')) {
            inComment = true;
            continue;
        }
        if (c == QLatin1Char('\''))
            inLiteral = !inLiteral;
        if (!inLiteral && c == QLatin1Char(';')) {
            // A semicolon splits only when followed by spaces or CR and then a newline or the end
            // of the text. Example: "A;", a newline, then "B; C;" yields two statements, A and "B;
            // C", since the semicolon before C is not at a line end.
            qsizetype j = i + 1;
            while (j < script.size() && (script.at(j) == QLatin1Char(' ') || script.at(j) == QLatin1Char('\r')))
                ++j;
            if (j >= script.size() || script.at(j) == QLatin1Char('\n')) {
                if (!current.trimmed().isEmpty())
                    out << current.trimmed();
                current.clear();
                continue;
            }
        }
        current += c;
    }
    if (!current.trimmed().isEmpty())
        out << current.trimmed();
    return out;
}

bool Create(const QString& path, const QStringList& scriptFiles, QString* error)
{
    // Removing a leftover temporary file first keeps SQLite from opening an old bank instead of
    // making a new one.
    const QString temp = path + QStringLiteral(".new");
    QFile::remove(temp);
    const QString name = QStringLiteral("bank-create-%1").arg(g_serial.fetchAndAddRelaxed(1));
    bool ok = true;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(temp);
        if (!db.open()) {
            if (error)
                *error = db.lastError().text();
            ok = false;
        }
        // A new bank takes the same path as an old one: the first schema, then
        // every upgrade, so both end in the same shape.
        if (ok)
            ok = runScript(db, SchemaText(), error) && upgradeDb(db, error);
        QStringList scripts;
        for (const QString& file : scriptFiles) {
            QString text;
            if (ok && !readText(file, &text, error))
                ok = false;
            scripts << text;
        }
        if (ok)
            db.transaction();
        for (const QString& script : std::as_const(scripts)) {
            if (ok)
                ok = runScript(db, script, error);
        }
        if (ok && !db.commit()) {
            if (error)
                *error = db.lastError().text();
            ok = false;
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    if (!ok) {
        // On any failure the temporary file goes and the file at path is left untouched.
        QFile::remove(temp);
        return false;
    }
    // The log of the bank being replaced must go with it: SQLite would
    // otherwise replay the old bank's pages into the new file.
    QFile::remove(path);
    QFile::remove(path + QStringLiteral("-wal"));
    QFile::remove(path + QStringLiteral("-shm"));
    if (!QFile::rename(temp, path)) {
        if (error)
            *error = QStringLiteral("cannot write %1").arg(path);
        QFile::remove(temp);
        return false;
    }
    return true;
}

} // namespace Bank
