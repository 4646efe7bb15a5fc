#pragma once
// The HTTP transfers live in a plugin (yqtransfer) so that Qt Network, with
// the Kerberos, TLS and proxy libraries it pulls in, loads at the first
// transfer instead of at every start. The plugin includes this header and
// links none of the program's code.

#include <QByteArray>
#include <QString>
#include <QVector>
#include <QtPlugin>

#include <functional>

class QIODevice;
class QObject;

// What one transfer may take: its body's size and its time from start to end,
// whatever the server does (one byte every few seconds never ends a transfer
// by inactivity alone).
struct TTransferLimits
{
    qint64 MaxBytes = 0;
    int DeadlineMs = 0;
};

struct TFetch
{
    QString Url;
    bool Ok = false;
    QByteArray Data;
    // Where the body goes instead of Data (a file being written), or null.
    QIODevice* Sink = nullptr;
};

class ITransferPlugin
{
public:
    virtual ~ITransferPlugin() = default;
    // Starts every GET at once and returns at once. done runs on the calling
    // thread when all have ended (each fetch with its Ok and Data), past the
    // limits or after timeoutMs without data. The object returned has no
    // parent and owns the transfers: deleting it (deleteLater) ends them, and
    // done never runs after that.
    virtual QObject* Start(QVector<TFetch> fetches, const TTransferLimits& limits, int timeoutMs,
                           std::function<void(QVector<TFetch>& fetches)> done) = 0;
};

#define YQ_TRANSFER_PLUGIN_IID "cn.yanqiao.TransferPlugin/2.0"
Q_DECLARE_INTERFACE(ITransferPlugin, YQ_TRANSFER_PLUGIN_IID)
