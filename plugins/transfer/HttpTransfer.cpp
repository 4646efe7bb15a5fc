// The HTTP transfers of the program, loaded at the first one (see
// TransferPlugin.h): Qt Network is linked here and nowhere else.

#include "TransferPlugin.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

// The transfers started together, and what came of them.
class TTransferBatch final : public QObject
{
public:
    TTransferBatch(QVector<TFetch> fetches, const TTransferLimits& limits, int timeoutMs,
                   std::function<void(QVector<TFetch>&)> done)
        : m_fetches(std::move(fetches)), m_limits(limits), m_done(std::move(done)),
          m_received(m_fetches.size(), 0), m_refused(m_fetches.size(), false)
    {
        for (qsizetype i = 0; i < m_fetches.size(); ++i) {
            TFetch& f = m_fetches[i];
            f.Ok = false;
            f.Data.clear();
            const QUrl url(f.Url, QUrl::TolerantMode);
            if (!url.isValid() || url.scheme().isEmpty()) {
                m_replies << nullptr;
                continue;
            }
            QNetworkRequest request(url);
            request.setTransferTimeout(timeoutMs);
            request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
            // One client per request, as each transfer had its own: no per-host
            // connection limit holds back the pictures of one question.
            m_managers.push_back(std::make_unique<QNetworkAccessManager>());
            QNetworkReply* reply = m_managers.back()->get(request);
            // The body is taken as it comes, so memory holds a chunk, not the file.
            reply->setReadBufferSize(256 * 1024);
            ++m_pending;
            connect(reply, &QNetworkReply::readyRead, this, [this, reply, i] { take(reply, i); });
            connect(reply, &QNetworkReply::finished, this, &TTransferBatch::oneEnded);
            m_replies << reply;
        }
        if (m_pending > 0 && m_limits.DeadlineMs > 0) {
            // The deadline of all: every transfer started together.
            m_deadline.setSingleShot(true);
            connect(&m_deadline, &QTimer::timeout, this, [this] {
                for (const QPointer<QNetworkReply>& r : std::as_const(m_replies)) {
                    if (r && r->isRunning())
                        r->abort();
                }
            });
            m_deadline.start(m_limits.DeadlineMs);
        }
        if (m_pending == 0)
            QTimer::singleShot(0, this, &TTransferBatch::finish);
    }

    ~TTransferBatch() override
    {
        // Ended by its owner: no signal of a reply reaches this half-destroyed batch.
        for (const QPointer<QNetworkReply>& r : std::as_const(m_replies)) {
            if (r) {
                r->disconnect(this);
                r->abort();
            }
        }
    }

private:
    void take(QNetworkReply* reply, qsizetype i)
    {
        const QByteArray chunk = reply->readAll();
        m_received[i] += chunk.size();
        if (m_limits.MaxBytes > 0 && m_received[i] > m_limits.MaxBytes) {
            m_refused[i] = true;
            reply->abort();
            return;
        }
        TFetch& f = m_fetches[i];
        if (f.Sink) {
            if (f.Sink->write(chunk) != chunk.size()) {
                m_refused[i] = true;
                reply->abort();
            }
        } else {
            f.Data += chunk;
        }
    }

    void oneEnded()
    {
        if (--m_pending == 0)
            finish();
    }

    void finish()
    {
        m_deadline.stop();
        for (qsizetype i = 0; i < m_fetches.size(); ++i) {
            QNetworkReply* reply = m_replies.at(i);
            if (!reply)
                continue;
            const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
            const bool httpOk = !status.isValid() || (status.toInt() >= 200 && status.toInt() < 300);
            // A body shorter than the length announced was cut off.
            const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
            const bool whole = !length.isValid() || length.toLongLong() == m_received.at(i);
            m_fetches[i].Ok = reply->error() == QNetworkReply::NoError && httpOk && whole && !m_refused.at(i);
            if (!m_fetches[i].Ok)
                m_fetches[i].Data.clear();
        }
        // The callback may end this batch (deleteLater): it runs from locals.
        const auto done = std::move(m_done);
        QVector<TFetch> fetches = std::move(m_fetches);
        if (done)
            done(fetches);
    }

    QVector<TFetch> m_fetches;
    TTransferLimits m_limits;
    std::function<void(QVector<TFetch>&)> m_done;
    std::vector<std::unique_ptr<QNetworkAccessManager>> m_managers;
    QVector<QPointer<QNetworkReply>> m_replies;
    QVector<qint64> m_received;
    QVector<bool> m_refused; // over the size bound or a sink that failed
    QTimer m_deadline;
    int m_pending = 0;
};

} // namespace

class THttpTransferPlugin final : public QObject, public ITransferPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YQ_TRANSFER_PLUGIN_IID)
    Q_INTERFACES(ITransferPlugin)
public:
    QObject* Start(QVector<TFetch> fetches, const TTransferLimits& limits, int timeoutMs,
                   std::function<void(QVector<TFetch>&)> done) override
    {
        return new TTransferBatch(std::move(fetches), limits, timeoutMs, std::move(done));
    }
};

#include "HttpTransfer.moc"
