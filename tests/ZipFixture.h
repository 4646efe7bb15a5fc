#pragma once
// Writes zip packages for the Office checker's tests and benchmark: documents in
// the form an office suite writes, and hostile ones (encrypted entries, bombs).

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

using TZipEntries = QList<QPair<QString, QByteArray>>;

// Writes path with the entries (deflated); every entry AES-encrypted when a
// password is given. False when libzip refuses.
bool MakeZip(const QString& path, const TZipEntries& entries, const char* password = nullptr);

// The package relationship to the main part, and a part's relationships.
QByteArray PackageRels(const char* mainPart);
QByteArray PartRels(const QList<QPair<QByteArray, QByteArray>>& idsAndTargets);
extern const QByteArray ContentTypes;
