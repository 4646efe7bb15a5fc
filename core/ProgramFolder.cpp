#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

const QString kBank = QStringLiteral("TKDB.db");

QString& overrideFolder()
{
    static QString folder;
    return folder;
}

QString withSlash(QString folder)
{
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString chosenFolder()
{
    const QString exe = withSlash(QCoreApplication::applicationDirPath());
    if (QFileInfo(exe).isWritable())
        return exe;
    const QString user = UserProgramFolder();
    QString error;
    if (!PrepareUserProgramFolder(exe, user, &error))
        qWarning("%s", qPrintable(error)); // opening the bank then reports the missing file
    return user;
}

} // namespace

QString ProgramFolder()
{
    if (!overrideFolder().isEmpty())
        return withSlash(overrideFolder());
    static const QString folder = chosenFolder(); // decided once per run
    return folder;
}

QString ShippedFolder()
{
    if (!overrideFolder().isEmpty())
        return withSlash(overrideFolder());
    return withSlash(QCoreApplication::applicationDirPath());
}

void SetProgramFolder(const QString& folder)
{
    overrideFolder() = folder.isEmpty() ? QString() : QDir(folder).absolutePath();
}

QString UserProgramFolder()
{
    // The client's AppDataLocation (no organisation, application "yanqiao"),
    // spelled out so the tools find the same folder under their own names.
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/yanqiao"));
}

bool PrepareUserProgramFolder(const QString& shippedFolder, const QString& userFolder, QString* error)
{
    if (!QDir().mkpath(userFolder)) {
        *error = QStringLiteral("无法创建程序文件夹 %1").arg(userFolder);
        return false;
    }
    const QString bank = withSlash(userFolder) + kBank;
    if (QFileInfo::exists(bank))
        return true;
    // Copied under a temporary name and renamed: an interrupted copy never
    // passes for a bank.
    const QString part = bank + QStringLiteral(".part");
    QFile::remove(part);
    if (!QFile::copy(withSlash(shippedFolder) + kBank, part)) {
        QFile::remove(part);
        *error = QStringLiteral("无法复制题库 %1 到 %2").arg(withSlash(shippedFolder) + kBank, bank);
        return false;
    }
    QFile(part).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    if (!QFile::rename(part, bank)) {
        QFile::remove(part);
        *error = QStringLiteral("无法复制题库 %1 到 %2").arg(withSlash(shippedFolder) + kBank, bank);
        return false;
    }
    return true;
}
