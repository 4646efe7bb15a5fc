// Transfers from a misbehaving file server: how long the window waits and
// how much memory a task file's transfer takes, per case, beside a good
// server sending the same file; then how long the window is blocked when the
// exam window starts the same transfer without waiting (the longest stall of
// its event loop while the transfer runs) beside the waiting call. The limits are set low (8 MB, 3 s) so that
// every case ends within seconds; the client's real ones are 200 MB, 120 s.
// Peak memory is the process's high-water mark over the case (reset before
// each, /proc/self/clear_refs), the loopback server's thread included.

#include "BenchUtil.h"
#include "FileServer.h"
#include "RemoteFiles.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

namespace {

double peakMb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    }
    return 0;
}

void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

struct TCase
{
    const char* Name;
    TFileServer::Mode Mode;
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    Http::SetLimits({}, TTransferLimits{8 * 1024 * 1024, 3000});
    Http::SetTransferTimeout(15000);
    TFileServer server;
    QByteArray body(1024 * 1024, 'x');
    const TCase cases[] = {
        {"good server, 1 MB", TFileServer::Mode::Normal},
        {"404", TFileServer::Mode::NotFound},
        {"500", TFileServer::Mode::ServerError},
        {"body cut short", TFileServer::Mode::CutShort},
        {"one byte every 20 s (trickle)", TFileServer::Mode::Trickle},
        {"endless body, 2 GiB announced", TFileServer::Mode::Endless},
        {"no answer for 20 s", TFileServer::Mode::Slow},
    };
    server.SetSlowDelay(20000);
    QTemporaryDir dir;
    double baseMs = 0;
    double basePeak = 0;
    int n = 0;
    QVector<double> waited;
    for (const TCase& c : cases) {
        const QString name = QStringLiteral("f%1.bin").arg(n++);
        server.Put(name, body);
        server.SetMode(name, c.Mode);
        const QString folder = dir.filePath(name + QStringLiteral(".d"));
        QDir().mkpath(folder);
        resetPeak();
        const double before = peakMb();
        QElapsedTimer t;
        t.start();
        QString local;
        DownloadFile(server.BaseUrl(), name, folder, &local, QString());
        const double ms = ElapsedMs(t);
        const double grew = peakMb() - before;
        waited << ms;
        if (c.Mode == TFileServer::Mode::Normal) {
            baseMs = ms;
            basePeak = grew;
            continue;
        }
        Report(c.Name, QStringLiteral("%1, peak +%2 MB, %3").arg(Ms(ms)).arg(grew, 0, 'f', 1)
                           .arg(local.isEmpty() ? QStringLiteral("nothing kept") : QStringLiteral("KEPT")),
               QStringLiteral("%1, peak +%2 MB").arg(Ms(baseMs)).arg(basePeak, 0, 'f', 1),
               QStringLiteral("<= 3 s deadline, peak well under 8 MB bound, nothing kept"));
    }
    // The same cases started without waiting: a 5 ms timer stands for the
    // window's clock, and its longest gap is the time the window was blocked.
    n = 0;
    for (const TCase& c : cases) {
        const QString name = QStringLiteral("g%1.bin").arg(n);
        server.Put(name, body);
        server.SetMode(name, c.Mode);
        const QString folder = dir.filePath(name + QStringLiteral(".d"));
        QDir().mkpath(folder);
        QEventLoop loop;
        QElapsedTimer sinceTick;
        double longest = 0;
        QTimer clock;
        QObject::connect(&clock, &QTimer::timeout, [&] {
            longest = qMax(longest, double(sinceTick.nsecsElapsed()) / 1e6);
            sinceTick.restart();
        });
        QElapsedTimer t;
        t.start();
        sinceTick.start();
        TTransfers running = StartDownloads(server.BaseUrl(), {TDownload{name, folder, {}, {}, {}}}, [&](QVector<TDownload>&) { loop.quit(); });
        const double startMs = ElapsedMs(t);
        clock.start(5);
        if (running.Running())
            loop.exec();
        clock.stop();
        const double total = ElapsedMs(t);
        const QByteArray label = QByteArray(c.Name) + ": window blocked";
        Report(label.constData(),
               QStringLiteral("longest stall %1 (start returned in %2, transfer %3)").arg(Ms(qMax(longest, startMs)), Ms(startMs), Ms(total)),
               QStringLiteral("waiting call: blocked %1").arg(Ms(waited.value(n))),
               QStringLiteral("a few ms whatever the server does"));
        ++n;
    }
    return 0;
}
