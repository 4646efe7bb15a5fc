/*
 * Runs SQL Server statements through a driver manager bound on first use, turning the first result
 * set into typed QVariant rows for a TQuery. Run replaces a dead connection, probes the link with
 * SELECT 1 before a statement IsRepeatableStatement rejects, then calls execute, which allocates a
 * statement handle, sets its time-out and walks every result of the batch. readResult describes
 * the columns, then reads each row's columns through readValue by Kind. SQLSTATEs decide whether a
 * failure means a lost link.
 */
#include "OdbcConnection.h"

#include "LateLibrary.h"
#include "SqlText.h"

#include "DbQuery.h"

#include <QRegularExpression>
#include <QStringList>

#ifdef _WIN32
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#endif
#include <sql.h>
#include <sqlext.h>

#include <iterator>
#include <vector>

// Wide ODBC text is UTF-16 on both driver managers (unixODBC as Debian builds
// it, and Windows), so QString's storage goes in and out unchanged.
static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "SQLWCHAR must be UTF-16");

namespace {

// Shared by every connection in the process and read by each execute; zero or a negative value
// means kStatementSeconds.
int g_statementSeconds = 0;

// The driver manager's functions, bound when the first connection opens
// (odbc32 on Windows, libodbc.so.2 elsewhere).
struct TOdbcApi
{
    decltype(&::SQLAllocHandle) AllocHandle = nullptr;
    decltype(&::SQLDescribeColW) DescribeColW = nullptr;
    decltype(&::SQLDisconnect) Disconnect = nullptr;
    decltype(&::SQLDriverConnectW) DriverConnectW = nullptr;
    decltype(&::SQLExecDirectW) ExecDirectW = nullptr;
    decltype(&::SQLFetch) Fetch = nullptr;
    decltype(&::SQLFreeHandle) FreeHandle = nullptr;
    decltype(&::SQLGetConnectAttrW) GetConnectAttrW = nullptr;
    decltype(&::SQLGetData) GetData = nullptr;
    decltype(&::SQLGetDiagRecW) GetDiagRecW = nullptr;
    decltype(&::SQLMoreResults) MoreResults = nullptr;
    decltype(&::SQLNumResultCols) NumResultCols = nullptr;
    decltype(&::SQLSetConnectAttrW) SetConnectAttrW = nullptr;
    decltype(&::SQLSetEnvAttr) SetEnvAttr = nullptr;
    decltype(&::SQLSetStmtAttrW) SetStmtAttrW = nullptr;
};

// Every function must resolve: BindLate hands back the table only when all were found, and caches
// that outcome, success or failure, for the rest of the run.
void bindOdbc(TLateLibrary& lib, TOdbcApi& a)
{
    lib.Bind(a.AllocHandle, "SQLAllocHandle");
    lib.Bind(a.DescribeColW, "SQLDescribeColW");
    lib.Bind(a.Disconnect, "SQLDisconnect");
    lib.Bind(a.DriverConnectW, "SQLDriverConnectW");
    lib.Bind(a.ExecDirectW, "SQLExecDirectW");
    lib.Bind(a.Fetch, "SQLFetch");
    lib.Bind(a.FreeHandle, "SQLFreeHandle");
    lib.Bind(a.GetConnectAttrW, "SQLGetConnectAttrW");
    lib.Bind(a.GetData, "SQLGetData");
    lib.Bind(a.GetDiagRecW, "SQLGetDiagRecW");
    lib.Bind(a.MoreResults, "SQLMoreResults");
    lib.Bind(a.NumResultCols, "SQLNumResultCols");
    lib.Bind(a.SetConnectAttrW, "SQLSetConnectAttrW");
    lib.Bind(a.SetEnvAttr, "SQLSetEnvAttr");
    lib.Bind(a.SetStmtAttrW, "SQLSetStmtAttrW");
}

// The bound functions, or null with the reason when the driver manager is
// missing.
const TOdbcApi* odbc(QString* reason = nullptr)
{
#ifdef _WIN32
    // The code below calls odbc()-> without a null check; each such call is reached only after
    // Open has found the table, since handles exist only then.
    return BindLate<TOdbcApi>(QStringLiteral("odbc32"), 0, bindOdbc, reason);
#else
    return BindLate<TOdbcApi>(QStringLiteral("odbc"), 2, bindOdbc, reason);
#endif
}

// Points into the QString's own UTF-16 storage, which is null-terminated as SQL_NTS requires; the
// pointer holds only while the string lives unchanged.
SQLWCHAR* wide(const QString& text)
{
    return const_cast<SQLWCHAR*>(reinterpret_cast<const SQLWCHAR*>(text.utf16()));
}

QString fromWide(const SQLWCHAR* text, qsizetype length)
{
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(text), length);
}

struct TDiag
{
    QString Text;
    QStringList States;
};

// Asks for records 1, 2, ... until the call no longer succeeds. Every SQLSTATE is kept, while a
// message already seen is dropped, so an error reported twice shows once.
TDiag diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    TDiag d;
    QStringList lines;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLWCHAR text[1024] = {};
        SQLSMALLINT length = 0;
        const SQLRETURN r = odbc()->GetDiagRecW(type, handle, i, state, &native, text, SQLSMALLINT(std::size(text)), &length);
        if (!SQL_SUCCEEDED(r))
            break;
        d.States << fromWide(state, 5);
        // length is the full message length, which can exceed the buffer; the clamp keeps the read
        // within the 1023 characters stored before the terminator.
        const QString line = fromWide(text, qMin<qsizetype>(length, qsizetype(std::size(text)) - 1)).trimmed();
        if (!line.isEmpty() && !lines.contains(line))
            lines << line;
    }
    d.Text = lines.join(QLatin1Char('\n'));
    return d;
}

// Always false, so callers can return it directly; an empty driver text becomes a generic message,
// so a non-null *error is never left empty.
bool fail(QString* error, const QString& text)
{
    if (error)
        *error = text.isEmpty() ? QStringLiteral("ODBC 调用失败") : text;
    return false;
}

// Frees the statement handle on every way out.
class TStatement
{
public:
    explicit TStatement(SQLHDBC dbc) { m_ok = SQL_SUCCEEDED(odbc()->AllocHandle(SQL_HANDLE_STMT, dbc, &m_stmt)); }
    ~TStatement()
    {
        if (m_ok)
            odbc()->FreeHandle(SQL_HANDLE_STMT, m_stmt);
    }
    TStatement(const TStatement&) = delete;
    TStatement& operator=(const TStatement&) = delete;
    bool ok() const { return m_ok; }
    SQLHSTMT get() const { return m_stmt; }

private:
    SQLHSTMT m_stmt = SQL_NULL_HSTMT;
    bool m_ok = false;
};

enum class Kind { Text, Integer, Float, Decimal, Binary };

// Any type not listed, such as character, date and time columns, is read as text.
Kind kindOf(SQLSMALLINT type)
{
    switch (type) {
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
    case SQL_BIT:
        return Kind::Integer;
    case SQL_REAL:
    case SQL_FLOAT:
    case SQL_DOUBLE:
        return Kind::Float;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        return Kind::Decimal;
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_LONGVARBINARY:
        return Kind::Binary;
    default:
        return Kind::Text;
    }
}

// A decimal in its short form: "20.00" reads "20", "1.50" reads "1.5".
QString shortDecimal(QString text)
{
    // Zeros are stripped only when there is a point, so "100" stays. Traces: "-.5" gives "-0.5";
    // "-0.00" gives "-0." then "-0" then "0"; ".000" gives "" then "0".
    if (text.contains(QLatin1Char('.'))) {
        while (text.endsWith(QLatin1Char('0')))
            text.chop(1);
        if (text.endsWith(QLatin1Char('.')))
            text.chop(1);
    }
    if (text.startsWith(QLatin1String("-.")) || text.startsWith(QLatin1Char('.')))
        text.insert(text.indexOf(QLatin1Char('.')), QLatin1Char('0'));
    return text == QLatin1String("-0") || text.isEmpty() ? QStringLiteral("0") : text;
}

// Reads one column of the current row whole, part after part, however long it is.
bool readText(SQLHSTMT stmt, SQLUSMALLINT column, QVariant* value, QString* error)
{
    // Buffer of 8192 UTF-16 units; room is its size in bytes (16384), as GetData counts lengths in
    // bytes.
    std::vector<SQLWCHAR> buffer(8192);
    const SQLLEN room = SQLLEN(buffer.size() * sizeof(SQLWCHAR));
    QString text;
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = odbc()->GetData(stmt, column, SQL_C_WCHAR, buffer.data(), room, &length);
        // SQL_NO_DATA ends the loop with what has been gathered, which is an empty text if it
        // comes on the first call.
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        // A SQL NULL becomes a null QVariant of type QString, so callers can tell it from an empty
        // text.
        if (length == SQL_NULL_DATA) {
            *value = QVariant(QMetaType(QMetaType::QString));
            return true;
        }
        // A part that did not fit (01004) fills the buffer but for its terminator;
        // its length is the rest still to come, or SQL_NO_TOTAL.
        const bool partial = length == SQL_NO_TOTAL || length > room - SQLLEN(sizeof(SQLWCHAR));
        // Example, 20000 characters: the first call reports 40000 bytes, over 16382, so 8191 units
        // are taken; the second reports 23618, again 8191; the third reports 7236, which fits,
        // giving 3618 more.
        const qsizetype units = partial ? qsizetype(buffer.size()) - 1 : qsizetype(length / SQLLEN(sizeof(SQLWCHAR)));
        text += fromWide(buffer.data(), units);
        if (!partial)
            break;
    }
    *value = text;
    return true;
}

bool readBinary(SQLHSTMT stmt, SQLUSMALLINT column, QVariant* value, QString* error)
{
    // Binary parts carry no terminator, so a part that did not fit fills all 65536 bytes, and a
    // fitting part of exactly that size is not partial.
    std::vector<char> buffer(64 * 1024);
    const SQLLEN room = SQLLEN(buffer.size());
    QByteArray bytes;
    for (;;) {
        SQLLEN length = 0;
        const SQLRETURN r = odbc()->GetData(stmt, column, SQL_C_BINARY, buffer.data(), room, &length);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        if (length == SQL_NULL_DATA) {
            *value = QVariant(QMetaType(QMetaType::QByteArray));
            return true;
        }
        const bool partial = length == SQL_NO_TOTAL || length > room;
        bytes.append(buffer.data(), partial ? room : qsizetype(length));
        if (!partial)
            break;
    }
    *value = bytes;
    return true;
}

bool readValue(SQLHSTMT stmt, SQLUSMALLINT column, Kind kind, QVariant* value, QString* error)
{
    switch (kind) {
    // Every integer type, BIT included, is fetched as a signed 64-bit value and stored as
    // qlonglong.
    case Kind::Integer: {
        SQLBIGINT n = 0;
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(odbc()->GetData(stmt, column, SQL_C_SBIGINT, &n, sizeof n, &length)))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        *value = length == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(qlonglong(n));
        return true;
    }
    case Kind::Float: {
        double d = 0;
        SQLLEN length = 0;
        if (!SQL_SUCCEEDED(odbc()->GetData(stmt, column, SQL_C_DOUBLE, &d, sizeof d, &length)))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        *value = length == SQL_NULL_DATA ? QVariant(QMetaType(QMetaType::Double)) : QVariant(d);
        return true;
    }
    // Decimals are read as text to keep every digit the driver sends, then trimmed and shortened;
    // a null stays a null QString.
    case Kind::Decimal:
        if (!readText(stmt, column, value, error))
            return false;
        if (!value->isNull())
            *value = shortDecimal(value->toString().trimmed());
        return true;
    case Kind::Binary:
        return readBinary(stmt, column, value, error);
    case Kind::Text:
        return readText(stmt, column, value, error);
    }
    return false;
}

// Describes all columns first, then fetches every row, reading columns in ascending order as plain
// SQLGetData requires. The query receives names and rows only when everything was read.
bool readResult(SQLHSTMT stmt, SQLSMALLINT columnCount, TQuery& query, QString* error)
{
    QStringList names;
    std::vector<Kind> kinds;
    for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
        SQLWCHAR name[256] = {};
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        if (!SQL_SUCCEEDED(odbc()->DescribeColW(stmt, c, name, SQLSMALLINT(std::size(name)), &nameLength, &type, &size, &digits, &nullable)))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        // nameLength can exceed the buffer when a name was cut; the clamp keeps the copy within
        // the 255 units stored.
        names << fromWide(name, qMin<qsizetype>(nameLength, qsizetype(std::size(name)) - 1));
        kinds.push_back(kindOf(type));
    }
    QVector<QVector<QVariant>> rows;
    for (;;) {
        const SQLRETURN r = odbc()->Fetch(stmt);
        if (r == SQL_NO_DATA)
            break;
        if (!SQL_SUCCEEDED(r))
            return fail(error, diagnostics(SQL_HANDLE_STMT, stmt).Text);
        QVector<QVariant> row(columnCount);
        for (SQLUSMALLINT c = 1; c <= SQLUSMALLINT(columnCount); ++c) {
            if (!readValue(stmt, c, kinds[c - 1], &row[c - 1], error))
                return false;
        }
        rows << std::move(row);
    }
    query.SetResult(std::move(names), std::move(rows));
    return true;
}

bool isLinkState(const QStringList& states)
{
    for (const QString& s : states) {
        if (s.startsWith(QLatin1String("08")))
            return true;
    }
    return false;
}

// Literals become "?", so that nothing inside a text is taken for SQL.
QString withoutLiterals(const QString& sql)
{
    // Trace: "SET a='it''s', b=N'x'" becomes "SET a=?, b=N?", the doubled quote skipped inside the
    // first literal. An unclosed quote yields an empty string, which no pattern below matches.
    QString out;
    bool inside = false;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql.at(i);
        if (c != QLatin1Char('\'')) {
            if (!inside)
                out += c;
            continue;
        }
        if (inside && i + 1 < sql.size() && sql.at(i + 1) == QLatin1Char('\'')) {
            ++i; // a doubled quote stays inside
            continue;
        }
        inside = !inside;
        if (!inside)
            out += QLatin1Char('?');
    }
    return inside ? QString() : out;
}

} // namespace

bool IsRepeatableStatement(const QString& sql)
{
    // Literals are masked first, so keywords or commas inside a quoted text cannot match the
    // patterns below.
    const QString bare = withoutLiterals(sql).trimmed();
    static const QRegularExpression head(QStringLiteral(R"(^(SELECT|DELETE)\b)"), QRegularExpression::CaseInsensitiveOption);
    if (head.match(bare).hasMatch())
        return true;
    // The lazy capture takes the SET list up to a WHERE, if any, or to the end. "UPDATE t SET a =
    // 1, b = N? WHERE id = 3" captures "a = 1, b = N?", both matching literal; "SET n = n + 1"
    // does not.
    static const QRegularExpression update(QStringLiteral(R"(^UPDATE\s+\w+\s+SET\s+(.*?)(\s+WHERE\s.*)?$)"),
                                           QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = update.match(bare);
    if (!m.hasMatch())
        return false;
    static const QRegularExpression literal(QStringLiteral(R"(^\s*\w+\s*=\s*(N?\?|[-+]?\d+(\.\d+)?|NULL)\s*$)"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QStringList assignments = m.captured(1).split(QLatin1Char(','));
    for (const QString& a : assignments) {
        if (!literal.match(a).hasMatch())
            return false;
    }
    return true;
}

void TOdbcConnection::SetStatementTimeout(int seconds)
{
    g_statementSeconds = seconds;
}

TOdbcConnection::TOdbcConnection(QString connectionString) : m_connectionString(std::move(connectionString)) {}

TOdbcConnection::~TOdbcConnection()
{
    Close();
}

bool TOdbcConnection::Open(QString* error)
{
    if (IsOpen())
        return true;
    QString missing;
    // The first call binds the driver manager; a missing library or function fails every Open with
    // the cached reason.
    if (!odbc(&missing))
        return fail(error, QStringLiteral("ODBC 驱动管理器不可用（") + missing + QStringLiteral("）"));
    SQLHENV env = SQL_NULL_HENV;
    if (!SQL_SUCCEEDED(odbc()->AllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return fail(error, QStringLiteral("ODBC 驱动管理器不可用"));
    // ODBC 3 behaviour must be declared on the environment before a connection handle is allocated
    // from it.
    odbc()->SetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLHDBC dbc = SQL_NULL_HDBC;
    if (!SQL_SUCCEEDED(odbc()->AllocHandle(SQL_HANDLE_DBC, env, &dbc))) {
        const QString text = diagnostics(SQL_HANDLE_ENV, env).Text;
        odbc()->FreeHandle(SQL_HANDLE_ENV, env);
        return fail(error, text);
    }
    // Both time-outs are set before connecting, the login one so that connecting itself stops
    // after kConnectSeconds.
    odbc()->SetConnectAttrW(dbc, SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(kConnectSeconds)), 0);
    odbc()->SetConnectAttrW(dbc, SQL_ATTR_CONNECTION_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(kConnectSeconds)), 0);
    const SQLRETURN r = odbc()->DriverConnectW(dbc, nullptr, wide(m_connectionString), SQL_NTS, nullptr, 0, nullptr,
                                          SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(r)) {
        const QString text = diagnostics(SQL_HANDLE_DBC, dbc).Text;
        odbc()->FreeHandle(SQL_HANDLE_DBC, dbc);
        odbc()->FreeHandle(SQL_HANDLE_ENV, env);
        return fail(error, text);
    }
    // Members are set only on success, so a failed Open leaves IsOpen false and nothing for Close
    // to free.
    m_env = env;
    m_dbc = dbc;
    return true;
}

void TOdbcConnection::Close()
{
    // Disconnect precedes freeing the connection handle, and the environment is freed last;
    // nulling the members makes a second Close do nothing.
    if (m_dbc) {
        odbc()->Disconnect(m_dbc);
        odbc()->FreeHandle(SQL_HANDLE_DBC, m_dbc);
        m_dbc = nullptr;
    }
    if (m_env) {
        odbc()->FreeHandle(SQL_HANDLE_ENV, m_env);
        m_env = nullptr;
    }
}

bool TOdbcConnection::dead() const
{
    // A null handle, or an attribute query that fails, counts as not dead; only a driver answering
    // SQL_CD_TRUE marks the link broken.
    SQLUINTEGER state = SQL_CD_FALSE;
    return m_dbc && SQL_SUCCEEDED(odbc()->GetConnectAttrW(m_dbc, SQL_ATTR_CONNECTION_DEAD, &state, 0, nullptr))
        && state == SQL_CD_TRUE;
}

bool TOdbcConnection::Run(const SqlText::Statement& statement, ResultRows wanted, TQuery& query, QString* error)
{
    // Early returns, from Open or from the probe's reopen, therefore report a link failure; only
    // success and a server error that was not a time-out clear it.
    m_linkFailure = true; // every way out but the server's own refusal
    query.Close();
    const QString sql = statement.Text(DbEngine::SqlServer);
    // A link that broke since the last statement is replaced before this one.
    if (dead())
        Close();
    if (!Open(error))
        return false;
    bool lost = false;
    const bool repeatable = IsRepeatableStatement(sql);
    if (!repeatable) {
        // A link that broke while idle shows only when used. A statement that
        // cannot be run twice is sent only over a link just seen to work.
        TQuery probe;
        QString ignored;
        // The probe's own error is discarded; only a lost link causes a reopen, and a probe that
        // failed otherwise still lets the statement go ahead.
        if (!execute(QStringLiteral("SELECT 1"), ResultRows::None, probe, &ignored, &lost) && lost) {
            Close();
            if (!Open(error))
                return false;
        }
    }
    if (execute(sql, wanted, query, error, &lost))
        return m_linkFailure = false, true;
    if (!lost) {
        // The server answered: a link failure only if the statement hit its time-out.
        m_linkFailure = m_timedOut;
        return false;
    }
    // The link broke under the statement. The next statement gets a fresh
    // connection either way; only one that cannot double anything is run again.
    Close();
    if (!repeatable)
        return false;
    QString again;
    // If this reopen fails, *error keeps the first attempt's text.
    if (!Open(&again))
        return false;
    if (execute(sql, wanted, query, &again, &lost))
        return m_linkFailure = false, true;
    // Lost again: the connection is dropped so the next Run starts with a fresh one.
    if (lost)
        Close();
    else
        m_linkFailure = m_timedOut;
    if (error)
        *error = again;
    return false;
}

bool TOdbcConnection::execute(const QString& sql, ResultRows wanted, TQuery& query, QString* error, bool* lost)
{
    *lost = false;
    m_timedOut = false;
    TStatement stmt(m_dbc);
    if (!stmt.ok()) {
        const TDiag d = diagnostics(SQL_HANDLE_DBC, m_dbc);
        *lost = dead() || isLinkState(d.States);
        return fail(error, d.Text);
    }
    const int timeout = g_statementSeconds > 0 ? g_statementSeconds : kStatementSeconds;
    odbc()->SetStmtAttrW(stmt.get(), SQL_ATTR_QUERY_TIMEOUT, reinterpret_cast<SQLPOINTER>(SQLULEN(timeout)), 0);
    auto failed = [&]() {
        const TDiag d = diagnostics(SQL_HANDLE_STMT, stmt.get());
        *lost = dead() || isLinkState(d.States);
        m_timedOut = d.States.contains(QLatin1String("HYT00")) || d.States.contains(QLatin1String("HYT01"));
        query.Close();
        return fail(error, d.Text);
    };
    SQLRETURN r = odbc()->ExecDirectW(stmt.get(), wide(sql), SQL_NTS);
    // SQL_NO_DATA from ExecDirectW, as for a searched UPDATE or DELETE touching no rows, is not an
    // error.
    if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
        return failed();
    // Every result of the batch is taken, so that an error the server reports
    // after the first one still fails the statement.
    bool haveRows = false;
    while (r != SQL_NO_DATA) {
        SQLSMALLINT columns = 0;
        if (!SQL_SUCCEEDED(odbc()->NumResultCols(stmt.get(), &columns)))
            return failed();
        // Only the first result with columns is copied, and only when rows are wanted; later sets
        // are skipped over by MoreResults.
        if (columns > 0 && wanted != ResultRows::None && !haveRows) {
            if (!readResult(stmt.get(), columns, query, error)) {
                *lost = dead();
                query.Close();
                return false;
            }
            haveRows = true;
        }
        r = odbc()->MoreResults(stmt.get());
        if (!SQL_SUCCEEDED(r) && r != SQL_NO_DATA)
            return failed();
    }
    if (wanted == ResultRows::Required && !haveRows)
        return fail(error, QStringLiteral("CommandText does not return a result set"));
    return true;
}
