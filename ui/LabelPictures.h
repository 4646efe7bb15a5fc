#pragma once
// Pictures from the file server shown in picture controls: the transfers run
// together in the data layer, the controls are filled here.

#include "RemoteFiles.h"

#include <QString>
#include <QVector>

class QLabel;

// A failed transfer or decode leaves that control's earlier picture in place.
struct TPictureLoad
{
    QLabel* Image = nullptr;
    QString Name;
    PictureKind Kind = PictureKind::None;
    bool Loaded = false;
};
// Returns how many controls got a new picture.
int LoadPictures(const QString& baseUrl, QVector<TPictureLoad>& loads);
// One picture of the given kind under the data module's file server.
bool LoadUrlPicture(QLabel* image, const QString& name, PictureKind kind);
