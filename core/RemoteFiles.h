#pragma once
// Files on the file server: base URL + "/" + a relative name, fetched with one
// HTTP GET each, into the local cache folders or straight into a picture.

#include "TransferPlugin.h"

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QString>
#include <QVector>

#include <functional>
#include <memory>

// The local file name for a remote name: its last "/"-separated item.
QString UrlFileName(const QString& name);
// A local name that stays inside its folder ("..", ".", empty, "\", ":" and "/" do not).
bool IsSafeLocalName(const QString& fileName);

// Transfers under way, owned: ending the owner ends them, and what they were
// to do when done is not done.
class TTransfers
{
public:
    TTransfers() = default;
    TTransfers(QObject* batch, std::shared_ptr<bool> live);
    ~TTransfers() { End(); }
    TTransfers(TTransfers&& other) noexcept;
    TTransfers& operator=(TTransfers&& other) noexcept;
    TTransfers(const TTransfers&) = delete;
    TTransfers& operator=(const TTransfers&) = delete;
    // Still running: not ended and done not run yet.
    bool Running() const { return m_live && *m_live; }
    void End();

private:
    QPointer<QObject> m_batch;
    std::shared_ptr<bool> m_live;
};

namespace Http {
// Runs every GET at once and returns when all have ended. The window that
// asked waits: no user input reaches it and none of its timers run meanwhile.
// A transfer fails past the limits, on an HTTP error status, or when its body
// is shorter than the length the server announced.
void FetchAll(QVector<TFetch>& fetches, const TTransferLimits& limits);
// The same without waiting: done runs on this thread when all have ended,
// unless the transfers were ended first. Without the transfer plugin done
// runs at once with every fetch failed.
TTransfers Start(QVector<TFetch> fetches, const TTransferLimits& limits, std::function<void(QVector<TFetch>&)> done);
// Transfer time-out per request without any data, in milliseconds (15 s
// unless a test sets it).
int TransferTimeout();
void SetTransferTimeout(int msecs);
// Unless the bank's T_SYS_PARAM says otherwise (TDm reads it at connect):
// a picture 20 MB in 30 s, a task or reference file 200 MB in 120 s.
inline constexpr TTransferLimits DefaultPictureLimits{20 * 1024 * 1024, 30 * 1000};
inline constexpr TTransferLimits DefaultFileLimits{200 * 1024 * 1024, 120 * 1000};
TTransferLimits PictureLimits();
TTransferLimits FileLimits();
// Tests set other limits (a null limit: the default again).
void SetLimits(const TTransferLimits& picture, const TTransferLimits& file);
// A limit as a deployment writes it (megabytes, seconds: whole positive
// numbers); what is missing or not such a number keeps the fallback's part.
TTransferLimits LimitsFrom(const QString& megabytes, const QString& seconds, const TTransferLimits& fallback);
} // namespace Http

// The URL of a remote name.
QString RemoteUrl(const QString& baseUrl, const QString& name);

// One file to fetch: name (a remote name) into folder, and on into
// copyFolder when that is not empty. Accept (when given) says whether a
// received file is of its kind. LocalPath is folder + "/" + file when that
// file exists afterwards, else empty.
struct TDownload
{
    QString Name;
    QString Folder;
    QString CopyFolder;
    std::function<bool(const QString& path)> Accept;
    QString LocalPath;
};

// Fetches every file not in its folder yet, all transfers at once; a file
// already there is kept as it is (never overwritten, never fetched again).
// Each body streams into a temporary file beside its target and becomes the
// file only when the transfer is complete and Accept takes it: a failed
// transfer or a refused file writes and copies nothing, so the next visit
// tries again. A file is copied on into CopyFolder where that has no copy
// yet. An unsafe name is not fetched.
void DownloadFiles(const QString& baseUrl, QVector<TDownload>& downloads);
// The same without waiting: done runs (on this thread) with every LocalPath
// set once all transfers have ended; a file already there needs no transfer.
TTransfers StartDownloads(const QString& baseUrl, QVector<TDownload> downloads,
                          std::function<void(QVector<TDownload>& downloads)> done);
// One file, as DownloadFiles.
void DownloadFile(const QString& baseUrl, const QString& name, const QString& folder, QString* localPath,
                  const QString& copyFolder, const std::function<bool(const QString& path)>& accept = {});

enum class PictureKind { None, Jpeg, Png };
// By the end of the name, without regard to case: ".jpg" or ".png".
PictureKind PictureKindOf(const QString& name);

// Fetches pictures, all transfers at once, and decodes each as its kind says.
// A failed transfer or decode leaves Image null and Loaded false. Returns how
// many loaded.
struct TImageLoad
{
    QString Name;
    PictureKind Kind = PictureKind::None;
    QImage Image;
    bool Loaded = false;
};
int FetchPictures(const QString& baseUrl, QVector<TImageLoad>& loads);
// The same without waiting: done runs (on this thread) when all have ended.
// A picture fetched before in this run comes from memory, so a question seen
// again shows at once; when every picture does, done runs before this returns.
// Forgets the pictures kept in memory (a file server whose pictures changed).
void ForgetPictures();
TTransfers StartPictures(const QString& baseUrl, QVector<TImageLoad> loads,
                         std::function<void(QVector<TImageLoad>& loads)> done);
