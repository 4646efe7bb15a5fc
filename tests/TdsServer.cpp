/*
 * Wraps the TDS fixture server for tests. The constructor either takes an external server from
 * YQ_TEST_MSSQL, or starts the script and reads its "READY port controlPort" line. Every control
 * command opens a fresh TCP connection to the control port, sends one JSON line and reads one JSON
 * line back. The wrappers turn that answer into a bool from "ok", or pull the stats and rows out
 * of it. The destructor closes the script's input so that it ends.
 */
#include "TdsServer.h"

#include "BuildConfig.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTcpSocket>

TTdsServer::TTdsServer()
{
    const QString external = qEnvironmentVariable("YQ_TEST_MSSQL");
    if (!external.isEmpty()) {
        m_external = true;
        // "sql1,1433" gives the host sql1 and port 1433; a missing port or one of zero or less
        // becomes 7818.
        m_host = external.section(QLatin1Char(','), 0, 0);
        m_port = external.section(QLatin1Char(','), 1, 1).toInt();
        if (m_port <= 0)
            m_port = 7818;
        // No process is started, and m_controlPort stays 0, so every control command fails with
        // "no control port".
        return;
    }
    // Debian's interpreter by its path: the fixture needs nothing beyond its standard library.
    m_process.setProgram(QStringLiteral(TDS_PYTHON));
    // The script is given the same default login that Connection uses, so client logins match it.
    m_process.setArguments({QStringLiteral(TDS_SERVER_SCRIPT), QStringLiteral("--schema"), QStringLiteral(TDS_SCHEMA),
                            QStringLiteral("--user"), TDbConnection::DefaultUser(), QStringLiteral("--password"),
                            TDbConnection::DefaultPassword()});
    // The script's stderr goes to the test's own stderr, while stdout is kept for the READY line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start();
    // On failure m_port stays 0, so Ready() is false and Failure() holds the reason.
    if (!m_process.waitForStarted(10000)) {
        m_failure = m_process.errorString();
        return;
    }
    QByteArray line;
    // The loop reads until a full line arrives or 10 s pass with no output; for example, "READY
    // 50123 50124\n" gives port 50123 and control port 50124.
    while (!line.endsWith('\n') && m_process.waitForReadyRead(10000))
        line += m_process.readLine();
    const QList<QByteArray> parts = line.trimmed().split(' ');
    if (parts.size() != 3 || parts.at(0) != "READY") {
        m_failure = QStringLiteral("TDS server did not start: %1").arg(QString::fromUtf8(line));
        return;
    }
    m_port = parts.at(1).toInt();
    m_controlPort = parts.at(2).toInt();
}

TTdsServer::~TTdsServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        m_process.closeWriteChannel(); // it ends when its input closes
        // If the script is still running after 3 s it is killed.
        if (!m_process.waitForFinished(3000)) {
            m_process.kill();
            m_process.waitForFinished(3000);
        }
    }
}

std::unique_ptr<TDbConnection> TTdsServer::Connection(const QString& user, const QString& password) const
{
    return TDbConnection::SqlServer(m_host, m_port, QString::fromUtf8(YQ_ODBC_DRIVER), user, password);
}

QJsonObject TTdsServer::control(const QJsonObject& request)
{
    if (m_controlPort <= 0)
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), QStringLiteral("no control port")}};
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(m_controlPort));
    if (!socket.waitForConnected(5000))
        return {{QStringLiteral("ok"), false}, {QStringLiteral("error"), socket.errorString()}};
    // One compact JSON object per line is the protocol; the loop reads until the newline or 10 s
    // of silence.
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    QByteArray answer;
    while (!answer.endsWith('\n') && socket.waitForReadyRead(10000))
        answer += socket.readAll();
    // An answer that does not parse gives an empty object, so ok() is false and numeric reads fall
    // back to their defaults.
    return QJsonDocument::fromJson(answer).object();
}

static bool ok(const QJsonObject& answer)
{
    return answer.value(QStringLiteral("ok")).toBool();
}

bool TTdsServer::Drop()
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("drop")}}));
}

bool TTdsServer::Restart()
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("restart")}}));
}

bool TTdsServer::Stop()
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("stop")}}));
}

bool TTdsServer::Start()
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("start")}}));
}

bool TTdsServer::Hang(bool on)
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("hang")}, {QStringLiteral("on"), on}}));
}

bool TTdsServer::Freeze(bool on)
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("freeze")}, {QStringLiteral("on"), on}}));
}

bool TTdsServer::Delay(double seconds)
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("delay")}, {QStringLiteral("seconds"), seconds}}));
}

bool TTdsServer::DropOn(const QString& text, bool run)
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("drop_on")}, {QStringLiteral("text"), text},
                       {QStringLiteral("run"), run}}));
}

bool TTdsServer::HangOn(const QString& text)
{
    return ok(control({{QStringLiteral("cmd"), QStringLiteral("hang_on")}, {QStringLiteral("text"), text}}));
}

// Gives -1 when the answer has no "logins", for example when the control call failed.
int TTdsServer::Logins()
{
    return control({{QStringLiteral("cmd"), QStringLiteral("stats")}}).value(QStringLiteral("logins")).toInt(-1);
}

QStringList TTdsServer::Batches()
{
    QStringList out;
    const QJsonArray batches = control({{QStringLiteral("cmd"), QStringLiteral("stats")}}).value(QStringLiteral("batches")).toArray();
    for (const QJsonValue& b : batches)
        out << b.toString();
    return out;
}

QList<QVariantList> TTdsServer::Sql(const QString& sql)
{
    QList<QVariantList> rows;
    const QJsonArray array = control({{QStringLiteral("cmd"), QStringLiteral("sql")}, {QStringLiteral("sql"), sql}})
                                 .value(QStringLiteral("rows")).toArray();
    for (const QJsonValue& r : array) {
        QVariantList row;
        for (const QJsonValue& v : r.toArray())
            row << (v.isNull() ? QVariant() : v.toVariant());
        rows << row;
    }
    return rows;
}
