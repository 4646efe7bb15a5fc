/*
 * Fetches files and pictures over HTTP through the yqtransfer plugin, loaded on first use, either
 * started with a callback or waited for in place. Http::Start clears each fetch and hands the
 * batch to the plugin with the limits and the timeout, behind a shared live flag: the callback
 * runs at most once, and never after TTransfers::End. Downloads stream into temporary files beside
 * their targets and are renamed into place only on success. Pictures are decoded from memory, and
 * pictures started without waiting are kept in a per-run cache keyed by URL.
 */
#include "RemoteFiles.h"

#include "AtomicFile.h"
#include "BlockingWait.h"
#include "Plugins.h"
#include "TransferPlugin.h"

#include <QCache>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <algorithm>
#include <memory>
#include <vector>


namespace {

bool isBlank(QChar c)
{
    // Control characters and the space count as blanks; 0 does not, since UrlFileName stops at the
    // first 0 anyway.
    return c.unicode() >= 1 && c.unicode() <= 32;
}

// Milliseconds, given to the plugin with every batch started afterwards.
int g_timeout = 15000;

// The waiting form of a transfer started without waiting: start is given what
// to do when done (take the items back, leave the wait) and returns the
// running transfers; the window that asked waits the way BlockingWait does.
template <typename Item, typename Start> void waitFor(QVector<Item>& items, Start&& start)
{
    QEventLoop loop;
    bool ended = false;
    // running holds the batch for as long as this function waits on it.
    TTransfers running = start([&](QVector<Item>& done) {
        items = done;
        ended = true;
        loop.quit();
    });
    // When start already called done, as with no fetches or a missing plugin, the loop was quit
    // before it ran, so waiting would never end.
    if (!ended)
        BlockingWait::Run(loop);
}
// MaxBytes 0 here means not set: PictureLimits and FileLimits then return the defaults.
TTransferLimits g_pictureLimits;
TTransferLimits g_fileLimits;

} // namespace

QString UrlFileName(const QString& name)
{
    // Items as a delimited list: "/" and blanks end an item, a quoted item runs
    // to its closing quote, a "/" at the very end adds an empty item.
    QStringList items;
    // Only the text before the first 0 character is read.
    const qsizetype n = name.indexOf(QChar(0)) >= 0 ? name.indexOf(QChar(0)) : name.size();
    qsizetype p = 0;
    // Reading past the end gives 0, so the look-ahead for a doubled quote needs no bounds check.
    auto at = [&](qsizetype i) { return i < n ? name.at(i) : QChar(0); };
    while (p < n && isBlank(at(p)))
        ++p;
    while (p < n) {
        QString item;
        if (at(p) == QLatin1Char('"')) {
            ++p;
            while (p < n) {
                if (at(p) == QLatin1Char('"')) {
                    // Inside quotes "" stands for one quote: "a""b" gives a"b.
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
            // Example: "dir/" gives the items dir and "", so the result is empty, and
            // downloadTarget refuses it.
            if (p + 1 >= n)
                items << QString();
            do {
                ++p;
            } while (p < n && isBlank(at(p)));
        }
    }
    // Example: "pics/a b.png" gives pics, a, b.png and returns b.png; "\"a b.png\"" returns a
    // b.png.
    return items.isEmpty() ? QString() : items.constLast();
}

bool IsSafeLocalName(const QString& fileName)
{
    // These names would point at the folder itself or its parent instead of a file inside it.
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

TTransferLimits PictureLimits() { return g_pictureLimits.MaxBytes > 0 ? g_pictureLimits : DefaultPictureLimits; }
TTransferLimits FileLimits() { return g_fileLimits.MaxBytes > 0 ? g_fileLimits : DefaultFileLimits; }
void SetLimits(const TTransferLimits& picture, const TTransferLimits& file)
{
    g_pictureLimits = picture;
    g_fileLimits = file;
}

// Each field keeps the fallback unless its text is a positive whole number in range: "5" and "30"
// give 5242880 bytes and 30000 ms, while "0", "x" or "" leave it unchanged.
TTransferLimits LimitsFrom(const QString& megabytes, const QString& seconds, const TTransferLimits& fallback)
{
    TTransferLimits limits = fallback;
    bool ok = false;
    const qint64 mb = megabytes.trimmed().toLongLong(&ok);
    // Up to a terabyte: anything larger is a typing error, not a limit.
    if (ok && mb > 0 && mb <= 1024 * 1024)
        limits.MaxBytes = mb * 1024 * 1024;
    const int s = seconds.trimmed().toInt(&ok);
    if (ok && s > 0 && s <= 24 * 3600)
        limits.DeadlineMs = s * 1000;
    return limits;
}

TTransfers Start(QVector<TFetch> fetches, const TTransferLimits& limits, std::function<void(QVector<TFetch>&)> done)
{
    // Shared by the callback and the returned TTransfers: End clears it, and then a late result is
    // dropped.
    auto live = std::make_shared<bool>(true);
    auto once = [live, done = std::move(done)](QVector<TFetch>& ended) {
        if (!*live)
            return;
        *live = false;
        done(ended);
    };
    // Ok and Data are reset here, so a fetch that never reaches the plugin ends as a failure with
    // no data.
    for (TFetch& f : fetches) {
        f.Ok = false;
        f.Data.clear();
    }
    // With no fetches the plugin is never loaded; done runs at once, before Start returns.
    auto* transfer = fetches.isEmpty() ? nullptr : qobject_cast<ITransferPlugin*>(Plugins::Load(QStringLiteral("yqtransfer")));
    if (!transfer) {
        // Without the plugin every transfer fails, as with no server.
        if (!fetches.isEmpty())
            qWarning("transfers: the plugin yqtransfer is missing");
        once(fetches);
        return {};
    }
    QObject* batch = transfer->Start(std::move(fetches), limits, g_timeout, std::move(once));
    return TTransfers(batch, live);
}

void FetchAll(QVector<TFetch>& fetches, const TTransferLimits& limits)
{
    waitFor(fetches, [&](auto done) { return Start(fetches, limits, std::move(done)); });
}

} // namespace Http

// m_live is the flag Http::Start shares with its callback.
TTransfers::TTransfers(QObject* batch, std::shared_ptr<bool> live) : m_batch(batch), m_live(std::move(live)) {}

// QPointer copies when moved: the moved-from must let go of the batch itself.
TTransfers::TTransfers(TTransfers&& other) noexcept : m_batch(std::move(other.m_batch)), m_live(std::move(other.m_live))
{
    other.m_batch = nullptr;
}

TTransfers& TTransfers::operator=(TTransfers&& other) noexcept
{
    if (this != &other) {
        // Ends the batch this object held before taking over the other's, so the old callback
        // cannot fire later.
        End();
        m_batch = std::move(other.m_batch);
        m_live = std::move(other.m_live);
        other.m_batch = nullptr;
    }
    return *this;
}

void TTransfers::End()
{
    // Clearing the flag makes the pending callback do nothing, even if the batch still delivers a
    // result.
    if (m_live)
        *m_live = false;
    m_live.reset();
    // Later: the batch may be the one whose signal is being handled.
    if (m_batch)
        m_batch->deleteLater();
    m_batch = nullptr;
}

QString RemoteUrl(const QString& baseUrl, const QString& name)
{
    // The name goes in unencoded, and a base URL ending in "/" yields two slashes.
    return baseUrl + QLatin1Char('/') + name;
}

namespace {

// The target of a download in its folder, or empty for a name that must not be fetched.
QString downloadTarget(const TDownload& d)
{
    const QString file = UrlFileName(d.Name);
    // Only the last item of the name is used, so "sub/a.doc" lands as a.doc directly in Folder.
    if (d.Name.isEmpty() || !IsSafeLocalName(file))
        return {};
    return QDir(d.Folder).filePath(file);
}

// The temporary files the bodies stream into, with the download each belongs to.
struct TDownloadParts
{
    // Files[k] and Owner[k] belong to the k-th fetch; Owner holds its index in the downloads.
    std::vector<std::unique_ptr<QTemporaryFile>> Files;
    QVector<qsizetype> Owner;
};

// Files already in place, copies made, LocalPath set.
void settleDownloads(QVector<TDownload>& downloads)
{
    // A target present here, fetched now or before, gets LocalPath, including a second download
    // that shares its target.
    for (TDownload& d : downloads) {
        const QString target = downloadTarget(d);
        if (target.isEmpty() || !QFileInfo::exists(target))
            continue;
        if (!d.CopyFolder.isEmpty())
            QFile::copy(target, QDir(d.CopyFolder).filePath(QFileInfo(target).fileName())); // refuses to overwrite
        d.LocalPath = target;
    }
}

} // namespace

TTransfers StartDownloads(const QString& baseUrl, QVector<TDownload> downloads,
                          std::function<void(QVector<TDownload>& downloads)> done)
{
    // The transfers of the files still missing, each into its temporary file.
    auto parts = std::make_shared<TDownloadParts>();
    QVector<TFetch> fetches;
    // A later download with the same target is not fetched; settleDownloads still gives it that
    // target as LocalPath.
    QSet<QString> targets; // two names with the same last part: the first one is the file
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        TDownload& d = downloads[i];
        d.LocalPath.clear();
        const QString target = downloadTarget(d);
        // A file already present is not fetched again; settleDownloads still gives it its
        // LocalPath.
        if (target.isEmpty() || QFileInfo::exists(target) || targets.contains(target))
            continue;
        targets.insert(target);
        // The temporary file is made in the target's folder, so the rename at the end stays inside
        // that folder.
        auto part = std::make_unique<QTemporaryFile>(QDir(d.Folder).filePath(QStringLiteral(".download-XXXXXX")));
        // A part that cannot be opened is skipped, so that download ends without a LocalPath
        // unless the file turns up.
        if (!part->open())
            continue;
        fetches << TFetch{RemoteUrl(baseUrl, d.Name), false, {}, part.get()};
        parts->Owner << i;
        parts->Files.push_back(std::move(part));
    }
    return Http::Start(std::move(fetches), Http::FileLimits(),
                       [parts, downloads = std::move(downloads), done = std::move(done)](QVector<TFetch>& ended) mutable {
                           for (qsizetype k = 0; k < ended.size(); ++k) {
                               // The k-th ended fetch is matched to its download through Owner, in
                               // the order the fetches were built.
                               const TDownload& d = downloads.at(parts->Owner.at(k));
                               QTemporaryFile& part = *parts->Files[size_t(k)];
                               const QString target = downloadTarget(d);
                               // A target made in the meantime is never overwritten; Accept may
                               // check the full body before it is renamed into place.
                               if (ended.at(k).Ok && part.flush() && !QFileInfo::exists(target)
                                   && (!d.Accept || d.Accept(part.fileName()))) {
                                   part.close();
                                   // After the rename the file is no longer the temporary one, so
                                   // it must not be removed with it.
                                   if (QFile::rename(part.fileName(), target))
                                       part.setAutoRemove(false);
                               }
                           }
                           // Destroying the remaining temporaries removes the failed, refused or
                           // unrenamed bodies.
                           parts->Files.clear();
                           settleDownloads(downloads);
                           done(downloads);
                       });
}

void DownloadFiles(const QString& baseUrl, QVector<TDownload>& downloads)
{
    waitFor(downloads, [&](auto done) { return StartDownloads(baseUrl, downloads, std::move(done)); });
}

void DownloadFile(const QString& baseUrl, const QString& name, const QString& folder, QString* localPath,
                  const QString& copyFolder, const std::function<bool(const QString& path)>& accept)
{
    // LocalPath stays empty when the file could not be fetched or placed.
    QVector<TDownload> one{TDownload{name, folder, copyFolder, accept, {}}};
    DownloadFiles(baseUrl, one);
    *localPath = one.constFirst().LocalPath;
}

PictureKind PictureKindOf(const QString& name)
{
    // Only these two suffixes, in any case: "A.PNG" is Png, while ".jpeg" or ".gif" give None.
    if (name.endsWith(QLatin1String(".jpg"), Qt::CaseInsensitive))
        return PictureKind::Jpeg;
    if (name.endsWith(QLatin1String(".png"), Qt::CaseInsensitive))
        return PictureKind::Png;
    return PictureKind::None;
}

namespace {

// Pictures decoded in this run, by URL; a question seen again needs no transfer.
QCache<QString, QImage>& pictureCache()
{
    // Costs are in kilobytes, so the cache holds about 64 MB of decoded images; the least recently
    // used are dropped first.
    static QCache<QString, QImage> cache(64 * 1024); // kilobytes
    return cache;
}

TTransfers startPictures(const QString& baseUrl, QVector<TImageLoad> loads, bool cached,
                         std::function<void(QVector<TImageLoad>&)> done)
{
    QVector<TFetch> fetches;
    QVector<qsizetype> index;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        TImageLoad& load = loads[i];
        load.Loaded = false;
        load.Image = QImage();
        // Such loads stay not loaded and are never fetched.
        if (load.Kind == PictureKind::None || load.Name.isEmpty())
            continue;
        const QString url = RemoteUrl(baseUrl, load.Name);
        // Only the started form reads the cache; when every picture is known there is nothing to
        // fetch, and done runs before this returns.
        if (const QImage* known = cached ? pictureCache().object(url) : nullptr) {
            load.Image = *known;
            load.Loaded = true;
            continue;
        }
        fetches << TFetch{url, false, {}};
        index << i;
    }
    return Http::Start(std::move(fetches), Http::PictureLimits(),
                       [index, cached, loads = std::move(loads), done = std::move(done)](QVector<TFetch>& ended) mutable {
                           for (qsizetype k = 0; k < ended.size(); ++k) {
                               TImageLoad& load = loads[index.at(k)];
                               if (!ended.at(k).Ok)
                                   continue;
                               // The format comes from the suffix, not from the bytes: a PNG named
                               // .jpg does not decode.
                               if (load.Image.loadFromData(ended.at(k).Data, load.Kind == PictureKind::Jpeg ? "JPG" : "PNG")) {
                                   load.Loaded = true;
                                   // Cost example: an 800×600 image of 4 bytes per pixel is
                                   // 1920000 bytes, cost 1875; the cache owns the copy.
                                   if (cached)
                                       pictureCache().insert(ended.at(k).Url, new QImage(load.Image),
                                                             qMax<qsizetype>(1, load.Image.sizeInBytes() / 1024));
                               }
                           }
                           done(loads);
                       });
}

} // namespace

int FetchPictures(const QString& baseUrl, QVector<TImageLoad>& loads)
{
    waitFor(loads, [&](auto done) { return startPictures(baseUrl, loads, false, std::move(done)); });
    // The count covers pictures decoded now; unknown kinds and failed transfers are not counted.
    return int(std::count_if(loads.cbegin(), loads.cend(), [](const TImageLoad& l) { return l.Loaded; }));
}

void ForgetPictures()
{
    // Images already handed out are separate copies and stay valid.
    pictureCache().clear();
}

TTransfers StartPictures(const QString& baseUrl, QVector<TImageLoad> loads, std::function<void(QVector<TImageLoad>&)> done)
{
    return startPictures(baseUrl, std::move(loads), true, std::move(done));
}
