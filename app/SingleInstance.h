#pragma once
// One running copy per user session: a lock that the system drops when the
// process ends, also after a crash.

#include <QString>

#include <memory>

class QLockFile;

class TSingleInstance
{
public:
    explicit TSingleInstance(const QString& name);
    ~TSingleInstance();
    TSingleInstance(const TSingleInstance&) = delete;
    TSingleInstance& operator=(const TSingleInstance&) = delete;
    // False when another running copy holds the lock.
    bool Acquire();
    static QString LockPath(const QString& name);
    // Where the locks live; tests use a folder of their own (empty: the user's session folder).
    static void SetLockFolder(const QString& folder);

private:
    QString m_path;
#ifdef Q_OS_UNIX
    // The lock file held open with a kernel lock on it: taking it is two
    // system calls, and a dead holder can never leave it taken.
    int m_fd = -1;
#else
    std::unique_ptr<QLockFile> m_lock;
#endif
};
