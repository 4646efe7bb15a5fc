/*
 * Batches picture transfers for label controls: each request becomes an image load, FetchPictures
 * fetches them together, and results are matched back by index to set each label's pixmap.
 */
#include "LabelPictures.h"

#include "UnDm.h"

#include <QLabel>
#include <QPixmap>

int LoadPictures(const QString& baseUrl, QVector<TPictureLoad>& loads)
{
    QVector<TImageLoad> images;
    images.reserve(loads.size());
    for (const TPictureLoad& load : loads)
        images << TImageLoad{load.Name, load.Kind, {}, false};
    FetchPictures(baseUrl, images);
    int loaded = 0;
    for (qsizetype i = 0; i < loads.size(); ++i) {
        TPictureLoad& load = loads[i];
        // A load without a label counts as not loaded even when its image arrived.
        load.Loaded = images.at(i).Loaded && load.Image;
        if (!load.Loaded)
            continue;
        load.Image->setPixmap(QPixmap::fromImage(images.at(i).Image));
        ++loaded;
    }
    return loaded;
}

bool LoadUrlPicture(QLabel* image, const QString& name, PictureKind kind)
{
    QVector<TPictureLoad> loads{TPictureLoad{image, name, kind, false}};
    return LoadPictures(Dm->FileBaseURL, loads) == 1;
}
