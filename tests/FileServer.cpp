/*
 * A test HTTP server built from three parts: a temporary folder, counters and modes kept in Shared
 * behind one mutex, and a worker that lives on its own thread. The constructor moves the worker to
 * that thread and blocks until Listen has returned the port. The worker gathers each socket's
 * request up to the blank line. It then counts the path, reads the path's Mode under the lock and
 * answers the request, possibly later through timers. The test thread reads the counters through
 * the same mutex, and the destructor stops the thread, which deletes the worker.
 */
#include "FileServer.h"

#include <memory>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutexLocker>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <memory>

class TFileServerWorker : public QObject
{
public:
    // m_shared points into the owning TFileServer, which waits for this worker's thread to end
    // before its members are destroyed.
    TFileServerWorker(QString root, TFileServer::Shared* shared) : m_root(std::move(root)), m_shared(shared) {}

    quint16 Listen()
    {
        m_server = new QTcpServer(this);
        // Port 0 lets the system choose a free port, and serverPort() reads the choice back.
        m_server->listen(QHostAddress::LocalHost, 0);
        connect(m_server, &QTcpServer::newConnection, this, [this] {
            // The loop drains every pending connection, because one signal can stand for several.
            while (QTcpSocket* s = m_server->nextPendingConnection()) {
                // readyRead can fire several times for one request; serve gathers the pieces.
                connect(s, &QTcpSocket::readyRead, this, [this, s] { serve(s); });
                // Deleting the socket on disconnect also deletes its children, such as the trickle
                // timer.
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
        return m_server->serverPort();
    }

private:
    void serve(QTcpSocket* socket)
    {
        // The partial request is kept in the socket's "req" property, so no map from connection to
        // buffer is needed.
        const QByteArray request = socket->property("req").toByteArray() + socket->readAll();
        socket->setProperty("req", request);
        if (!request.contains("\r\n\r\n"))
            return;
        // The property is cleared so that a later readyRead on the same socket starts a fresh
        // request.
        socket->setProperty("req", QByteArray());
        const QList<QByteArray> first = request.left(request.indexOf("\r\n")).split(' ');
        // For "GET /a%20b.bin HTTP/1.1", the second token decodes to "/a b.bin", and mid(1) gives
        // "a b.bin", the key for Counts and Modes. A request line with fewer than two tokens gives
        // an empty path, which is answered 404 below.
        const QString path = first.size() >= 2 ? QUrl::fromPercentEncoding(first.at(1)).mid(1) : QString();
        TFileServer::Mode mode;
        int delay;
        {
            QMutexLocker lock(&m_shared->Lock);
            // The request is counted before its mode is looked at, so 404 and 500 answers are
            // counted too.
            ++m_shared->Counts[path];
            // InFlight rises here and falls in reply, or once the trickle header is written;
            // MaxInFlight keeps the peak.
            m_shared->MaxInFlight = qMax(m_shared->MaxInFlight, ++m_shared->InFlight);
            mode = m_shared->Modes.value(path, TFileServer::Mode::Normal);
            // The delay is copied under the lock, so a later SetSlowDelay does not change a
            // request already being served.
            delay = m_shared->SlowDelay;
        }
        // reply copies what it needs, so the Slow timer can call it after serve has returned. The
        // announced length is separate from the body so CutShort can promise more than it sends.
        auto reply = [socket, shared = m_shared](const QByteArray& status, const QByteArray& body, qint64 announced) {
            {
                QMutexLocker lock(&shared->Lock);
                --shared->InFlight;
            }
            const QByteArray head = "HTTP/1.1 " + status + "\r\nContent-Type: application/octet-stream\r\nContent-Length: "
                + QByteArray::number(announced) + "\r\nConnection: close\r\n\r\n";
            socket->write(head + body);
            socket->flush();
            socket->disconnectFromHost();
        };
        if (mode == TFileServer::Mode::NotFound)
            return reply("404 Not Found", "not found", 9);
        if (mode == TFileServer::Mode::ServerError)
            return reply("500 Internal Server Error", "error", 5);
        QFile f(QDir(m_root).filePath(path));
        if (path.isEmpty() || !f.open(QIODevice::ReadOnly))
            return reply("404 Not Found", "not found", 9);
        const QByteArray body = f.readAll();
        // For a 10-byte file, CutShort sends 5 bytes while announcing 10, then closes the
        // connection.
        if (mode == TFileServer::Mode::CutShort)
            return reply("200 OK", body.left(body.size() / 2), body.size());
        if (mode == TFileServer::Mode::Trickle || mode == TFileServer::Mode::Endless) {
            {
                QMutexLocker lock(&m_shared->Lock);
                --m_shared->InFlight;
            }
            const bool endless = mode == TFileServer::Mode::Endless;
            // 2 << 30 is 2147483648 bytes, a length the endless stream never reaches.
            const qint64 announced = endless ? qint64(2) << 30 : body.size();
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " + QByteArray::number(announced)
                          + "\r\nConnection: close\r\n\r\n");
            // One byte per delay, or 64 KiB every millisecond without end,
            // until the client goes (the timer dies with the socket).
            auto* timer = new QTimer(socket);
            // The counter sits behind a shared_ptr because the lambda is not mutable, yet must
            // keep its position from one tick to the next.
            auto sent = std::make_shared<qsizetype>(0);
            connect(timer, &QTimer::timeout, socket, [socket, timer, body, endless, sent] {
                if (socket->state() != QAbstractSocket::ConnectedState) {
                    timer->stop();
                    return;
                }
                if (endless) {
                    // New data is written only while under 1 MiB is queued, so the buffer stays
                    // bounded when the client reads slowly.
                    if (socket->bytesToWrite() < (1 << 20))
                        socket->write(QByteArray(64 * 1024, 'x'));
                    return;
                }
                // A 3-byte body at a 100 ms delay sends one byte per tick, then closes the
                // connection on the fourth tick.
                if (*sent >= body.size()) {
                    timer->stop();
                    socket->disconnectFromHost();
                    return;
                }
                socket->write(body.mid(*sent, 1));
                ++*sent;
            });
            timer->start(endless ? 1 : delay);
            return;
        }
        if (mode == TFileServer::Mode::Slow) {
            // The socket is the timer's context, so the delayed answer is dropped if the socket
            // goes first.
            QTimer::singleShot(delay, socket, [reply, body] { reply("200 OK", body, body.size()); });
            return;
        }
        reply("200 OK", body, body.size());
    }

    QString m_root;
    TFileServer::Shared* m_shared;
    QTcpServer* m_server = nullptr;
};

TFileServer::TFileServer()
{
    m_worker = new TFileServerWorker(m_root.path(), &m_shared);
    m_worker->moveToThread(&m_thread);
    // On finish the worker is deleted on its own thread, together with its server and sockets.
    QObject::connect(&m_thread, &QThread::finished, m_worker, &QObject::deleteLater);
    m_thread.start();
    // The blocking call ensures m_port is set before the constructor returns and BaseUrl can be
    // used.
    QMetaObject::invokeMethod(m_worker, [this] { m_port = m_worker->Listen(); }, Qt::BlockingQueuedConnection);
}

TFileServer::~TFileServer()
{
    // The thread is quit and waited for, so the worker is gone before m_shared and m_root are
    // destroyed.
    m_thread.quit();
    m_thread.wait();
}

QString TFileServer::BaseUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1").arg(m_port);
}

void TFileServer::Put(const QString& path, const QByteArray& data)
{
    const QString file = QDir(m_root.path()).filePath(path);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QFile f(file);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(data);
}

void TFileServer::SetMode(const QString& path, Mode mode)
{
    QMutexLocker lock(&m_shared.Lock);
    m_shared.Modes[path] = mode;
}

void TFileServer::SetSlowDelay(int msecs)
{
    QMutexLocker lock(&m_shared.Lock);
    m_shared.SlowDelay = msecs;
}

// A path that was never requested gives 0.
int TFileServer::Requests(const QString& path) const
{
    QMutexLocker lock(&m_shared.Lock);
    return m_shared.Counts.value(path);
}

int TFileServer::TotalRequests() const
{
    QMutexLocker lock(&m_shared.Lock);
    int n = 0;
    for (int c : m_shared.Counts)
        n += c;
    return n;
}

int TFileServer::MaxInFlight() const
{
    QMutexLocker lock(&m_shared.Lock);
    return m_shared.MaxInFlight;
}
