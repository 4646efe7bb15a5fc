#include "RemoteFiles.h"

#include "AtomicFile.h"
#include "BlockingWait.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTemporaryFile>
#include <QTimer>
#include <QUrl>

#include <memory>
#include <vector>

namespace {

bool isBlank(QChar c)
{
    return c.unicode() >= 1 && c.unicode() <= 32;
}

int g_timeout = 15000;
TTransferLimits g_pictureLimits;
TTransferLimits g_fileLimits;
constexpr TTransferLimits kPictureLimits{20 * 1024 * 1024, 30 * 1000};
constexpr TTransferLimits kFileLimits{200 * 1024 * 1024, 120 * 1000};

} // namespace

QString UrlFileName(const QString& name)
{
    // Items as a delimited list: "/" and blanks end an item, a quoted item runs
    // to its closing quote, a "/" at the very end adds an empty item.
    QStringList items;
    const qsizetype n = name.indexOf(QChar(0)) >= 0 ? name.indexOf(QChar(0)) : name.size();
    qsizetype p = 0;
    auto at = [&](qsizetype i) { return i < n ? name.at(i) : QChar(0); };
    while (p < n && isBlank(at(p)))
        ++p;
    while (p < n) {
        QString item;
        if (at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (at(p) == QLatin1Char('"')) {
                    if (at(p + 1) == QLatin1Char('"')) {
                        item += QLatin1Char('"');
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                item += at(p);
                ++p;
            }
        } else {
            const qsizetype start = p;
            while (p < n && !isBlank(at(p)) && at(p) != QLatin1Char('/'))
                ++p;
            item = name.mid(start, p - start);
        }
        items << item;
        while (p < n && isBlank(at(p)))
            ++p;
        if (p < n && at(p) == QLatin1Char('/')) {
            if (p + 1 >= n)
                items << QString();
            do {
                ++p;
            } while (p < n && isBlank(at(p)));
        }
    }
    return items.isEmpty() ? QString() : items.constLast();
}

bool IsSafeLocalName(const QString& fileName)
{
    if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String(".."))
        return false;
    for (const QChar c : fileName) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('/') || c == QLatin1Char(':') || c.unicode() < 32)
            return false;
    }
    return true;
}

namespace Http {

int TransferTimeout() { return g_timeout; }
void SetTransferTimeout(int msecs) { g_timeout = msecs; }

TTransferLimits PictureLimits() { return g_pictureLimits.MaxBytes > 0 ? g_pictureLimits : kPictureLimits; }
TTransferLimits FileLimits() { return g_fileLimits.MaxBytes > 0 ? g_fileLimits : kFileLimits; }
void SetLimits(const TTransferLimits& picture, const TTransferLimits& file)
{
    g_pictureLimits = picture;
    g_fileLimits = file;
}

void FetchAll(QVector<TFetch>& fetches, const TTransferLimits& limits)
{
    if (fetches.isEmpty())
        return;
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
        request.setTransferTimeout(g_timeout);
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
        BlockingWait::Run(loop);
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

} // namespace Http

QString RemoteUrl(const QString& baseUrl, const QString& name)
{
    return baseUrl + QLatin1Char('/') + name;
}

void DownloadFile(const QString& baseUrl, const QString& name, const QString& folder, QString* localPath,
                  const QString& copyFolder, const std::function<bool(const QString& path)>& accept)
{
    localPath->clear();
    if (name.isEmpty())
        return;
    const QString file = UrlFileName(name);
    if (!IsSafeLocalName(file))
        return;
    const QString target = QDir(folder).filePath(file);
    // Written beside the target under a temporary name and renamed once
    // complete and accepted: the cache never holds a partial or foreign file.
    QTemporaryFile part(QDir(folder).filePath(QStringLiteral(".download-XXXXXX")));
    if (part.open()) {
        QVector<TFetch> fetch{TFetch{RemoteUrl(baseUrl, name), false, {}, &part}};
        Http::FetchAll(fetch, Http::FileLimits());
        if (fetch.constFirst().Ok && part.flush() && !QFileInfo::exists(target) && (!accept || accept(part.fileName()))) {
            part.close();
            if (QFile::rename(part.fileName(), target))
                part.setAutoRemove(false);
        }
    }
    if (!copyFolder.isEmpty() && QFileInfo::exists(target))
        QFile::copy(target, QDir(copyFolder).filePath(file)); // refuses to overwrite
    if (QFileInfo::exists(target))
        *localPath = target;
}

PictureKind PictureKindOf(const QString& name)
{
    if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return PictureKind::Jpeg;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return PictureKind::Png;
    return PictureKind::None;
}

int FetchPictures(const QString& baseUrl, QVector<TImageLoad>& loads)
{
    QVector<TFetch> fetches;
    QVector<qsizetype> index;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        loads[i].Loaded = false;
        loads[i].Image = QImage();
        if (loads.at(i).Kind == PictureKind::None || loads.at(i).Name.isEmpty())
            continue;
        fetches << TFetch{RemoteUrl(baseUrl, loads.at(i).Name), false, {}};
        index << i;
    }
    Http::FetchAll(fetches, Http::PictureLimits());
    int loaded = 0;
    for (qsizetype k = 0; k < fetches.size(); ++k) {
        TImageLoad& load = loads[index.at(k)];
        if (!fetches.at(k).Ok)
            continue;
        if (load.Image.loadFromData(fetches.at(k).Data, load.Kind == PictureKind::Jpeg ? "JPG" : "PNG")) {
            load.Loaded = true;
            ++loaded;
        }
    }
    return loaded;
}
