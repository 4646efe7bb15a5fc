#include "ShippedPicture.h"

#include "ProgramFolder.h"
#include "UnCompress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>

bool LoadShippedPicture(QLabel* image, const QString& source, const QString& temp)
{
    const QString from = ShippedFolder() + source;
    const QString to = ProgramFolder() + temp;
    if (!QFileInfo::exists(from))
        return false;
    QDir().mkpath(QFileInfo(to).absolutePath()); // a per-user folder starts empty
    DecompressFile(from, to);
    QPixmap pixmap;
    const bool loaded = pixmap.load(to);
    QFile::remove(to);
    if (loaded)
        image->setPixmap(pixmap);
    return loaded;
}
