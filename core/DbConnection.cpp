#include "DbConnection.h"

#include "Bank.h"
#include "BuildConfig.h"
#include "DbQuery.h"
#include "EmbeddedProcs.h"
#include "OdbcConnection.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlDriver>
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

// A connection-string value as ODBC reads it: braced when it holds a
// character that would end or open a value.
QString odbcValue(const QString& value)
{
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

} // namespace

QString TranslateEmbeddedDialect(const QString& sql)
{
    // SQLite's own token rules decide what is code: '…' literals (a doubled
    // quote stays inside), "…", […] and `…` identifiers, -- comments to the
    // end of the line and /* */ comments (to the end of the text when open).
    static const QString from = QStringLiteral("ISNULL(");
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        end = qMin(end, n);
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar end = c == QLatin1Char('[') ? QChar(QLatin1Char(']')) : c;
            qsizetype j = i + 1;
            for (;;) {
                j = sql.indexOf(end, j);
                if (j < 0) {
                    j = n;
                    break;
                }
                // Quotes double inside their own kind of token; ']' never does.
                if (end != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == end) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            copyUntil(j);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i + 2);
            copyUntil(eol < 0 ? n : eol + 1);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(close < 0 ? n : close + 2);
            continue;
        }
        if ((c == QLatin1Char('I') || c == QLatin1Char('i'))
            && QStringView(sql).mid(i, from.size()).compare(from, Qt::CaseInsensitive) == 0) {
            // Every character from U+0080 up is an identifier character to SQLite.
            const QChar prev = i > 0 ? sql.at(i - 1) : QChar(QLatin1Char(' '));
            const bool wordStart = !(prev.unicode() >= 0x80 || prev.isLetterOrNumber() || prev == QLatin1Char('_')
                                     || prev == QLatin1Char('$'));
            if (wordStart) {
                out += QStringLiteral("IFNULL(");
                i += from.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}

TDbConnection::TDbConnection(Engine engine, QString target)
    : m_engine(engine), m_target(std::move(target)),
      m_name(QStringLiteral("DB1-%1").arg(g_connectionSerial.fetchAndAddRelaxed(1)))
{
    if (m_engine == Engine::SqlServer)
        m_odbc = std::make_unique<TOdbcConnection>(m_target);
}

TDbConnection::~TDbConnection()
{
    Close();
    if (QSqlDatabase::contains(m_name))
        QSqlDatabase::removeDatabase(m_name);
}

QString TDbConnection::DefaultUser()
{
    return QString::fromUtf8(YQ_DB_USER);
}

QString TDbConnection::DefaultPassword()
{
    return QString::fromUtf8(YQ_DB_PASSWORD);
}

std::unique_ptr<TDbConnection> TDbConnection::Embedded(const QString& bankFile)
{
    return std::unique_ptr<TDbConnection>(new TDbConnection(Engine::Embedded, bankFile));
}

QString TDbConnection::OdbcConnectionString(const QString& host, int port, const QString& driver, const QString& user,
                                            const QString& password)
{
    // User and password end with ";" inside the string: FreeTDS keeps a
    // trailing NUL otherwise. UTF-8 on the wire, TDS 7.4 for SQL Server 2012+.
    QString s = QStringLiteral("DRIVER={%1};").arg(driver);
    if (driver.contains(QLatin1String("tds"), Qt::CaseInsensitive))
        s += QStringLiteral("SERVER=%1;PORT=%2;TDS_Version=7.4;ClientCharset=UTF-8;").arg(host).arg(port);
    else
        s += QStringLiteral("SERVER=%1,%2;").arg(host).arg(port);
    s += QStringLiteral("DATABASE=TKDB;UID=%1;PWD=%2;").arg(odbcValue(user), odbcValue(password));
    return s;
}

std::unique_ptr<TDbConnection> TDbConnection::SqlServer(const QString& host, int port, const QString& driver,
                                                        const QString& user, const QString& password)
{
    return std::unique_ptr<TDbConnection>(
        new TDbConnection(Engine::SqlServer, OdbcConnectionString(host, port, driver, user, password)));
}

std::unique_ptr<TDbConnection> TDbConnection::ForProgram(const QString& programFolder)
{
    const QString host = QString::fromUtf8(YQ_DB_HOST);
    if (host.isEmpty())
        return Embedded(programFolder + QStringLiteral("TKDB.db"));
    return SqlServer(host, 7818, QString::fromUtf8(YQ_ODBC_DRIVER));
}

QString TDbConnection::Description() const
{
    return m_engine == Engine::Embedded ? m_target : QStringLiteral("SQL Server (ODBC)");
}

bool TDbConnection::Open(QString* error)
{
    if (m_odbc)
        return m_odbc->Open(error);
    if (IsOpen())
        return true;
    QSqlDatabase db = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                     : QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), m_name);
    if (!db.isValid()) {
        if (error)
            *error = QStringLiteral("数据库驱动不可用");
        return false;
    }
    db.setDatabaseName(m_target);
    // The bank must already exist; opening never creates an empty one.
    if (!QFileInfo(m_target).isFile()) {
        if (error)
            *error = QStringLiteral("题库文件不存在：%1").arg(QDir::toNativeSeparators(m_target));
        return false;
    }
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    if (!db.open()) {
        if (error)
            *error = errorText(db.lastError());
        return false;
    }
    {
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
            if (error)
                *error = upgradeError;
            return false;
        }
    }
    return true;
}

bool TDbConnection::IsOpen() const
{
    if (m_odbc)
        return m_odbc->IsOpen();
    return QSqlDatabase::contains(m_name) && QSqlDatabase::database(m_name, false).isOpen();
}

void TDbConnection::Close()
{
    if (m_odbc)
        m_odbc->Close();
    else if (QSqlDatabase::contains(m_name))
        QSqlDatabase::database(m_name, false).close();
}

bool TDbConnection::Run(const QString& sql, bool wantRows, TQuery& query, QString* error)
{
    query.Close();
    if (m_hook && !m_hook(sql, error))
        return false;
    // The statement builder gives an empty text for a statement it refused.
    if (sql.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("语句无效");
        return false;
    }
    if (m_odbc)
        return m_odbc->Run(sql, wantRows, query, error);
    // A connection lost earlier is opened again for this statement.
    if (!IsOpen() && !Open(error))
        return false;
    bool handled = false;
    const bool ok = runEmbeddedProcedure(sql, wantRows, query, error, &handled);
    if (handled)
        return ok;
    return runNative(TranslateEmbeddedDialect(sql), wantRows, query, error);
}

bool TDbConnection::runNative(const QString& sql, bool wantRows, TQuery& query, QString* error)
{
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.exec(sql)) {
        const QSqlError e = q.lastError();
        if (error)
            *error = errorText(e);
        return false;
    }
    if (!wantRows)
        return true;
    if (!q.isSelect()) {
        if (error)
            *error = QStringLiteral("CommandText does not return a result set");
        return false;
    }
    const QSqlRecord rec = q.record();
    QStringList columns;
    for (int c = 0; c < rec.count(); ++c)
        columns << rec.fieldName(c);
    QVector<QVector<QVariant>> rows;
    while (q.next()) {
        QVector<QVariant> row;
        row.reserve(rec.count());
        for (int c = 0; c < rec.count(); ++c)
            row << q.value(c);
        rows << std::move(row);
    }
    if (q.lastError().isValid()) {
        if (error)
            *error = errorText(q.lastError());
        return false;
    }
    query.SetResult(std::move(columns), std::move(rows));
    return true;
}

bool TDbConnection::runEmbeddedProcedure(const QString& sql, bool wantRows, TQuery& query, QString* error, bool* handled)
{
    static const QRegularExpression exec(QStringLiteral(R"(^\s*EXEC\s+(\w+)\s*(.*?)\s*$)"),
                                         QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = exec.match(sql);
    *handled = m.hasMatch();
    if (!*handled)
        return false;
    QSqlDatabase db = QSqlDatabase::database(m_name, false);
    return EmbeddedProcs::Call(db, m.captured(1), m.captured(2), wantRows, query, error);
}
