#include "EmbeddedEngine.h"

#include "Bank.h"
#include "DbQuery.h"
#include "EmbeddedDialect.h"
#include "EmbeddedProcs.h"
#include "SafeText.h"
#include "SqlText.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>

namespace {

QAtomicInt g_connectionSerial;

QString errorText(const QSqlError& e)
{
    QString text = e.databaseText();
    if (text.isEmpty())
        text = e.driverText();
    if (text.isEmpty())
        text = e.text();
    return text.trimmed();
}

bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

QVariant bound(const SqlText::Value& v)
{
    switch (v.kind()) {
    case SqlText::Value::Kind::Integer:
        return v.Integer();
    case SqlText::Value::Kind::Number:
        return v.Number();
    case SqlText::Value::Kind::String:
        break;
    }
    // What the bank can hold, as the quoted text would have held it.
    return RepresentableText(v.Text());
}

} // namespace

TEmbeddedEngine::TEmbeddedEngine(QString bankFile)
    : m_file(std::move(bankFile)), m_name(QStringLiteral("DB1-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
}

TEmbeddedEngine::~TEmbeddedEngine()
{
    Close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

bool TEmbeddedEngine::Open(QString* error)
{
    if (IsOpen())
        return true;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!db.isValid())
        return fail(error, QStringLiteral("数据库驱动不可用"));
    db.setDatabaseName(m_file);
    // The bank must already exist; opening never creates an empty one.
    if (!QFileInfo(m_file).isFile())
        return fail(error, QStringLiteral("题库文件不存在：%1").arg(QDir::toNativeSeparators(m_file)));
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open())
        return fail(error, errorText(db.lastError()));
    QSqlQuery pragma(db);
    pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"));
    // Write-ahead log: an answer costs one append and one sync instead of
    // the rollback journal's several, and a reader in another process
    // (tksql) never blocks the client. FULL syncs the log at every commit,
    // so a stored answer survives a killed process and a power cut alike.
    pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
    pragma.exec(QStringLiteral("PRAGMA synchronous=FULL"));
    // A bank of an earlier version is brought up to date before any
    // statement of this program runs on it.
    QString upgradeError;
    if (!Bank::Upgrade(m_name, &upgradeError)) {
        db.close();
        return fail(error, upgradeError);
    }
    return true;
}

bool TEmbeddedEngine::IsOpen() const
{
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void TEmbeddedEngine::Close()
{
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool TEmbeddedEngine::Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error)
{
    // A connection lost earlier is opened again for this statement.
    if (!IsOpen() && !Open(error))
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    if (!statement.Procedure().isEmpty()) {
        bool hasRows = false;
        if (!EmbeddedProcs::Call(db, statement.Procedure(), statement.Values(), query, &hasRows, error))
            return false;
        if (rows == ResultRows::Required && !hasRows) {
            query.Close();
            return fail(error, QStringLiteral("CommandText does not return a result set"));
        }
        if (rows == ResultRows::None)
            query.Close();
        return true;
    }
    QSqlQuery q(db);
    q.setForwardOnly(true);
    bool ran = false;
    if (statement.Template()) {
        ran = q.prepare(statement.Placeholders());
        if (ran) {
            for (const SqlText::Value& v : statement.Values())
                q.addBindValue(bound(v));
            ran = q.exec();
        }
    } else {
        ran = q.exec(TranslateEmbeddedDialect(statement.RawText()));
    }
    if (!ran)
        return fail(error, errorText(q.lastError()));
    if (rows == ResultRows::None)
        return true;
    if (!q.isSelect()) {
        if (rows == ResultRows::IfAny)
            return true;
        return fail(error, QStringLiteral("CommandText does not return a result set"));
    }
    const QSqlRecord rec = q.record();
    QStringList columns;
    for (int c = 0; c < rec.count(); ++c)
        columns << rec.fieldName(c);
    QVector<QVector<QVariant>> result;
    while (q.next()) {
        QVector<QVariant> row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row << q.value(c);
        result << std::move(row);
    }
    if (q.lastError().isValid())
        return fail(error, errorText(q.lastError()));
    query.SetResult(std::move(columns), std::move(result));
    return true;
}
