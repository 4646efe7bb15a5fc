/*
 * Puts a question's material files back into the candidate's folder, all or nothing. The material
 * is first copied into a temporary folder inside the candidate folder. Each candidate file the
 * material would replace is then renamed into a timestamped backup subfolder, and each staged copy
 * is renamed into place. Every rename is recorded as a TMove, so moveBack can reverse the renames
 * newest first when a later step fails. The staging folder is a QTemporaryDir, so it deletes
 * itself, and any staged copies still in it, on every return.
 */
#include "OfficeFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QTemporaryDir>

namespace {

// One rename that has been done, so that moveBack can undo it by renaming `to` back to `from`.
struct TMove
{
    QString from;
    QString to;
};

// Undoes renames newest first.
void moveBack(const QList<TMove>& moves)
{
    // Walking the list backwards undoes dependent renames in the right order. A failed rename back
    // is not reported.
    for (auto it = moves.crbegin(); it != moves.crend(); ++it)
        QFile::rename(it->to, it->from);
}

} // namespace

bool RestoreMaterial(const QString& materialFolder, const QString& candidateFolder, const QDateTime& now,
                     QString* error, QString* backup)
{
    // QDir::Files lists no subfolders, and QDir::Hidden brings in dot-named files. The list is
    // sorted by name, so the later loops visit the files in a fixed order.
    const QStringList names = QDir(materialFolder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    if (names.isEmpty()) {
        *error = QStringLiteral("素材文件夹中没有文件。");
        return false;
    }
    const QDir candidate(candidateFolder);
    // The candidate folder is made before the staging folder, because the staging folder must be
    // created inside it.
    if (!QDir().mkpath(candidateFolder)) {
        *error = QStringLiteral("无法创建考生文件夹。");
        return false;
    }
    // The copies land in the candidate folder first, so the final step is a
    // rename on the same disk.
    QTemporaryDir staging(candidate.filePath(QStringLiteral(".restore-XXXXXX")));
    if (!staging.isValid()) {
        *error = QStringLiteral("无法在考生文件夹中写入文件。");
        return false;
    }
    for (const QString& name : names) {
        // On a copy failure nothing in the candidate folder has moved yet, and the staging folder
        // is deleted on return.
        if (!QFile::copy(QDir(materialFolder).filePath(name), QDir(staging.path()).filePath(name))) {
            *error = name + QStringLiteral("：素材文件无法复制。");
            return false;
        }
    }
    QList<TMove> moves;
    // A second backup within the same second gets a folder of its own.
    const QString stamp = QStringLiteral("备份/") + now.toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString backupName = stamp;
    // If the stamped folder exists, the suffixes -2, -3 and so on are tried until a free name is
    // found, for example "{stamp}" then "{stamp}-2". The check is against the path under the
    // candidate folder.
    for (int n = 2; QFileInfo::exists(candidate.filePath(backupName)); ++n)
        backupName = stamp + QStringLiteral("-%1").arg(n);
    const QString backupFolder = candidate.filePath(backupName);
    for (const QString& name : names) {
        const QString current = candidate.filePath(name);
        // Material files the candidate has no copy of need no backup.
        if (!QFileInfo::exists(current))
            continue;
        const QString kept = QDir(backupFolder).filePath(name);
        // The backup folder is only made once a file actually needs it. A file of that name
        // already in the backup counts as a failure, so nothing there is overwritten.
        if (!QDir().mkpath(backupFolder) || QFileInfo::exists(kept) || !QFile::rename(current, kept)) {
            moveBack(moves);
            *error = name + QStringLiteral("：无法移入备份文件夹。");
            return false;
        }
        moves.append({current, kept});
    }
    for (const QString& name : names) {
        const QString target = candidate.filePath(name);
        // The loop visits names in the same order as the earlier loops, so every name before the
        // failing one has already been placed.
        if (!QFile::rename(QDir(staging.path()).filePath(name), target)) {
            // Staged copies that already moved go back to the staging folder,
            // which removes them.
            QList<TMove> placed;
            for (const QString& done : names) {
                if (done == name)
                    break;
                placed.append({QDir(staging.path()).filePath(done), candidate.filePath(done)});
            }
            // The placed copies are moved out first, so their names are free again before the
            // candidate's originals return from the backup.
            moveBack(placed);
            moveBack(moves);
            *error = name + QStringLiteral("：素材文件无法复制。");
            return false;
        }
    }
    if (backup)
        *backup = moves.isEmpty() ? QString() : backupName;
    return true;
}
