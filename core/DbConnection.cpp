/*
 * Chooses and wraps the program's database engine. Factory functions pick the embedded SQLite bank
 * or SQL Server over ODBC from a bank path, a server text or build settings, and the instance
 * forwards Open, IsOpen, Close and Run to the engine it owns. Run first clears the query, then
 * lets a test hook see the statement's SQL Server text, and only valid statements reach the
 * engine.
 */
#include "DbConnection.h"

#include "BuildConfig.h"
#include "DbQuery.h"
#include "EmbeddedEngine.h"
#include "OdbcConnection.h"
#include "SqlText.h"

namespace {

// A connection-string value as ODBC reads it: braced when it holds a
// character that would end or open a value.
QString odbcValue(const QString& value)
{
    // Examples: pa;ss becomes {pa;ss}, a}b becomes {a}}b}, and a value with leading or trailing
    // spaces is braced too; other values stay as they are.
    if (!value.contains(QLatin1Char(';')) && !value.contains(QLatin1Char('{')) && !value.contains(QLatin1Char('}'))
        && value.trimmed() == value)
        return value;
    QString braced = value;
    braced.replace(QLatin1Char('}'), QLatin1String("}}"));
    return QLatin1Char('{') + braced + QLatin1Char('}');
}

} // namespace

TDbConnection::TDbConnection(Engine engine, QString target, std::unique_ptr<IDbEngine> impl)
    : m_engine(engine), m_target(std::move(target)), m_impl(std::move(impl))
{
}

TDbConnection::~TDbConnection()
{
    Close();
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
    return std::unique_ptr<TDbConnection>(
        new TDbConnection(Engine::Embedded, bankFile, std::make_unique<TEmbeddedEngine>(bankFile)));
}

QString TDbConnection::OdbcConnectionString(const QString& host, int port, const QString& driver, const QString& user,
                                            const QString& password)
{
    // User and password end with ";" inside the string: FreeTDS keeps a
    // trailing NUL otherwise. UTF-8 on the wire, TDS 7.4 for SQL Server 2012+.
    QString s = QStringLiteral("DRIVER={%1};").arg(driver);
    // The driver name alone picks the form: a name containing tds gets separate PORT and TDS
    // settings, and any other driver gets host,port in SERVER.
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
    const QString connection = OdbcConnectionString(host, port, driver, user, password);
    return std::unique_ptr<TDbConnection>(
        new TDbConnection(Engine::SqlServer, connection, std::make_unique<TOdbcConnection>(connection)));
}

std::unique_ptr<IDbEngine> TDbConnection::NewServerEngine() const
{
    const auto make = ServerEngineMaker();
    return make ? make() : nullptr;
}

std::function<std::unique_ptr<IDbEngine>()> TDbConnection::ServerEngineMaker() const
{
    if (m_engine != Engine::SqlServer)
        return {};
    // The lambda holds its own copy of the connection string, so it stays usable after this object
    // is gone.
    return [target = m_target]() -> std::unique_ptr<IDbEngine> { return std::make_unique<TOdbcConnection>(target); };
}

std::unique_ptr<TDbConnection> TDbConnection::ForProgram(const QString& programFolder)
{
    const QString host = QString::fromUtf8(YQ_DB_HOST);
    // A build with an empty host uses TKDB.db appended directly to the folder, so the folder must
    // end with a separator.
    if (host.isEmpty())
        return Embedded(programFolder + QStringLiteral("TKDB.db"));
    return SqlServer(host, 7818, QString::fromUtf8(YQ_ODBC_DRIVER));
}

std::unique_ptr<TDbConnection> TDbConnection::ForTool(const QString& bankFile, const QString& server,
                                                      const QString& programFolder)
{
    if (!bankFile.isEmpty())
        return Embedded(bankFile);
    if (server.isEmpty())
        return ForProgram(programFolder);
    // Example: db1,1500 gives host db1 and port 1500; db1 alone gives 7818; a port part that is
    // not a number reads as 0.
    const int port = server.contains(QLatin1Char(',')) ? server.section(QLatin1Char(','), 1).toInt() : 7818;
    return SqlServer(server.section(QLatin1Char(','), 0, 0), port, QString::fromUtf8(YQ_ODBC_DRIVER));
}

QString TDbConnection::Description() const
{
    return m_engine == Engine::Embedded ? m_target : QStringLiteral("SQL Server (ODBC)");
}

bool TDbConnection::Open(QString* error)
{
    return m_impl->Open(error);
}

bool TDbConnection::IsOpen() const
{
    return m_impl->IsOpen();
}

void TDbConnection::Close()
{
    m_impl->Close();
}

bool TDbConnection::Run(const SqlText::Statement& statement, ResultRows rows, TQuery& query, QString* error)
{
    // Closed first, so a failing statement leaves no rows of the previous one in the query.
    query.Close();
    // The hook runs before the validity check and on both engines, always with the text SQL Server
    // would get.
    if (m_hook && !m_hook(statement.Text(m_engine), error))
        return false;
    if (!statement.IsValid()) {
        if (error)
            *error = QStringLiteral("语句无效");
        return false;
    }
    return m_impl->Run(statement, rows, query, error);
}

bool TDbConnection::Run(const QString& sql, bool wantRows, TQuery& query, QString* error)
{
    return Run(SqlText::Statement::FromText(sql), wantRows ? ResultRows::Required : ResultRows::None, query, error);
}
