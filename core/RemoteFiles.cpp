#include "RemoteFiles.h"

#include "AtomicFile.h"
#include "BlockingWait.h"
#include "Plugins.h"
#include "TransferPlugin.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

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

TTransferLimits PictureLimits() { return g_pictureLimits.MaxBytes > 0 ? g_pictureLimits : DefaultPictureLimits; }
TTransferLimits FileLimits() { return g_fileLimits.MaxBytes > 0 ? g_fileLimits : DefaultFileLimits; }
void SetLimits(const TTransferLimits& picture, const TTransferLimits& file)
{
    g_pictureLimits = picture;
    g_fileLimits = file;
}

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

void FetchAll(QVector<TFetch>& fetches, const TTransferLimits& limits)
{
    if (fetches.isEmpty())
        return;
    for (TFetch& f : fetches) {
        f.Ok = false;
        f.Data.clear();
    }
    auto* transfer = qobject_cast<ITransferPlugin*>(Plugins::Load(QStringLiteral("yqtransfer")));
    if (!transfer) {
        // Without the plugin every transfer fails, as with no server.
        qWarning("transfers: the plugin yqtransfer is missing");
        return;
    }
    transfer->FetchAll(fetches, limits, g_timeout, [](QEventLoop& loop) { BlockingWait::Run(loop); });
}

} // namespace Http

QString RemoteUrl(const QString& baseUrl, const QString& name)
{
    return baseUrl + QLatin1Char('/') + name;
}

void DownloadFiles(const QString& baseUrl, QVector<TDownload>& downloads)
{
    // The transfers of the files still missing, each into its temporary file.
    std::vector<std::unique_ptr<QTemporaryFile>> parts;
    QVector<TFetch> fetches;
    QVector<qsizetype> owner;
    QSet<QString> targets; // two names with the same last part: the first one is the file
    for (qsizetype i = 0; i < downloads.size(); ++i) {
        TDownload& d = downloads[i];
        d.LocalPath.clear();
        const QString file = UrlFileName(d.Name);
        if (d.Name.isEmpty() || !IsSafeLocalName(file))
            continue;
        const QString target = QDir(d.Folder).filePath(file);
        if (QFileInfo::exists(target) || targets.contains(target))
            continue;
        targets.insert(target);
        auto part = std::make_unique<QTemporaryFile>(QDir(d.Folder).filePath(QStringLiteral(".download-XXXXXX")));
        if (!part->open())
            continue;
        fetches << TFetch{RemoteUrl(baseUrl, d.Name), false, {}, part.get()};
        owner << i;
        parts.push_back(std::move(part));
    }
    Http::FetchAll(fetches, Http::FileLimits());
    for (qsizetype k = 0; k < fetches.size(); ++k) {
        const TDownload& d = downloads.at(owner.at(k));
        QTemporaryFile& part = *parts[size_t(k)];
        const QString target = QDir(d.Folder).filePath(UrlFileName(d.Name));
        if (fetches.at(k).Ok && part.flush() && !QFileInfo::exists(target) && (!d.Accept || d.Accept(part.fileName()))) {
            part.close();
            if (QFile::rename(part.fileName(), target))
                part.setAutoRemove(false);
        }
    }
    for (TDownload& d : downloads) {
        const QString file = UrlFileName(d.Name);
        if (d.Name.isEmpty() || !IsSafeLocalName(file))
            continue;
        const QString target = QDir(d.Folder).filePath(file);
        if (!QFileInfo::exists(target))
            continue;
        if (!d.CopyFolder.isEmpty())
            QFile::copy(target, QDir(d.CopyFolder).filePath(file)); // refuses to overwrite
        d.LocalPath = target;
    }
}

void DownloadFile(const QString& baseUrl, const QString& name, const QString& folder, QString* localPath,
                  const QString& copyFolder, const std::function<bool(const QString& path)>& accept)
{
    QVector<TDownload> one{TDownload{name, folder, copyFolder, accept, {}}};
    DownloadFiles(baseUrl, one);
    *localPath = one.constFirst().LocalPath;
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
