#pragma once
// Libraries of the program loaded the first time they are needed: the
// transfers (Qt Network), the Office task page (a web view), the video player
// and the charts. A candidate who never needs one never loads it, and none of
// them lengthens the start.

#include <QString>
#include <QStringList>

class QObject;

namespace Plugins {
// The root object of the plugin named (for example "yqtransfer"), loaded on
// first use and kept for the rest of the run; null when it is missing or
// broken.
QObject* Load(const QString& baseName);
// The folders searched for the plugins, in order.
QStringList SearchFolders();
} // namespace Plugins
