#include "ShippedPicture.h"

#include "ProgramFolder.h"
#include "UnCompress.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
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
    // Read as its name says: a reader left to guess asks every image plugin
    // first, which loads them all (and libjpeg) before the first window.
    QImageReader reader(to, QFileInfo(to).suffix().toLower().toLatin1());
    reader.setAutoDetectImageFormat(false);
    const QPixmap pixmap = QPixmap::fromImage(reader.read());
    const bool loaded = !pixmap.isNull();
    QFile::remove(to);
    if (loaded)
        image->setPixmap(pixmap);
    return loaded;
}
