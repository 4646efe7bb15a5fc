// The HTTP transfers of the program, loaded at the first one (see
// TransferPlugin.h): Qt Network is linked here and nowhere else.

#include "TransferPlugin.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

class THttpTransferPlugin final : public QObject, public ITransferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YQ_TRANSFER_PLUGIN_IID)
    Q_INTERFACES(ITransferPlugin)
public:
    void FetchAll(QVector<TFetch>& fetches, const TTransferLimits& limits, int timeoutMs,
                  const std::function<void(QEventLoop& loop)>& wait) override
    {
        // One client per request, as each transfer had its own: no per-host
        // connection limit holds back the pictures of one question.
        std::vector<std::unique_ptr<QNetworkAccessManager>> managers;
        QEventLoop loop;
        int pending = 0;
        QVector<QPointer<QNetworkReply>> replies;
        QVector<qint64> received(fetches.size(), 0);
        QVector<bool> refused(fetches.size(), false); // over the size bound or a sink that failed
        // The deadline of all: every transfer started together.
        QTimer deadline;
        deadline.setSingleShot(true);
        for (qsizetype i = 0; i < fetches.size(); ++i) {
            TFetch& f = fetches[i];
            f.Ok = false;
            f.Data.clear();
            const QUrl url(f.Url, QUrl::TolerantMode);
            if (!url.isValid() || url.scheme().isEmpty()) {
                replies << nullptr;
                continue;
            }
            QNetworkRequest request(url);
            request.setTransferTimeout(timeoutMs);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkReply* reply = managers.back()->get(request);
            // The body is taken as it comes, so memory holds a chunk, not the file.
            reply->setReadBufferSize(256 * 1024);
            ++pending;
            QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &f, &received, &refused, i, limits] {
                const QByteArray chunk = reply->readAll();
                received[i] += chunk.size();
                if (limits.MaxBytes > 0 && received[i] > limits.MaxBytes) {
                    refused[i] = true;
                    reply->abort();
                    return;
                }
                if (f.Sink) {
                    if (f.Sink->write(chunk) != chunk.size()) {
                        refused[i] = true;
                        reply->abort();
                    }
                } else {
                    f.Data += chunk;
                }
            });
            QObject::connect(reply, &QNetworkReply::finished, &loop, [&pending, &loop] {
                if (--pending == 0)
                    loop.quit();
            });
            replies << reply;
        }
        if (pending > 0) {
            if (limits.DeadlineMs > 0) {
                QObject::connect(&deadline, &QTimer::timeout, &loop, [&replies] {
                    for (const QPointer<QNetworkReply>& r : std::as_const(replies)) {
                        if (r && r->isRunning())
                            r->abort();
                    }
                });
                deadline.start(limits.DeadlineMs);
            }
            wait(loop);
        }
        for (qsizetype i = 0; i < fetches.size(); ++i) {
            QNetworkReply* reply = replies.at(i);
            if (!reply)
                continue;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
            // A body shorter than the length announced was cut off.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool whole = !length.isValid() || length.toLongLong() == received.at(i);
            fetches[i].Ok = reply->error() == QNetworkReply::NoError && httpOk && whole && !refused.at(i);
            if (!fetches[i].Ok)
                fetches[i].Data.clear();
        }
    }
};

#include "HttpTransfer.moc"
