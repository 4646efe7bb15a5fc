#include "SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

TSingleInstance::TSingleInstance(const QString& name) : m_path(LockPath(name)) {}

TSingleInstance::~TSingleInstance()
{
#ifdef Q_OS_UNIX
    // Closing drops the lock; the file stays for the next copy to lock again.
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

namespace {
QString& lockFolder()
{
    static QString folder;
    return folder;
}
} // namespace

void TSingleInstance::SetLockFolder(const QString& folder)
{
    lockFolder() = folder;
}

QString TSingleInstance::LockPath(const QString& name)
{
    if (!lockFolder().isEmpty())
        return QDir(lockFolder()).filePath(name + QStringLiteral(".lock"));
    // One lock per user: the user's own session folder where there is one.
#ifdef Q_OS_UNIX
    const QString runtime = QStringLiteral("/run/user/%1").arg(::getuid());
    if (QFileInfo(runtime).isDir() && QFileInfo(runtime).isWritable())
        return QDir(runtime).filePath(name + QStringLiteral(".lock"));
    return QDir(QDir::tempPath()).filePath(QStringLiteral("%1-%2.lock").arg(name).arg(::getuid()));
#else
    return QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock"));
#endif
}

bool TSingleInstance::Acquire()
{
#ifdef Q_OS_UNIX
    if (m_fd >= 0)
        return true;
    const QByteArray path = QFile::encodeName(m_path);
    int fd = -1;
    do
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    // A lock of its own open file: a second open in this very process is
    // refused as well, unlike a record lock.
    int locked = -1;
    do
        locked = ::flock(fd, LOCK_EX | LOCK_NB);
    while (locked < 0 && errno == EINTR);
    if (locked < 0) {
        ::close(fd);
        return false;
    }
    // The holder's process id, written as Qt's lock file writes it: a copy
    // of an earlier version (which took a Qt lock file under the same name)
    // then sees whether the holder still runs instead of taking the file for
    // a damaged lock.
    const QByteArray holder = QByteArray::number(qint64(::getpid())) + "\n\n\n";
    if (::ftruncate(fd, 0) == 0) {
        ssize_t written = -1;
        do
            written = ::write(fd, holder.constData(), size_t(holder.size()));
        while (written < 0 && errno == EINTR);
    }
    m_fd = fd;
    return true;
#else
    if (!m_lock) {
        m_lock = std::make_unique<QLockFile>(m_path);
        m_lock->setStaleLockTime(0); // only a lock whose process is gone counts as stale
    }
    return m_lock->tryLock(0);
#endif
}
