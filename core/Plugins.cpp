#include "Plugins.h"

#include <QCoreApplication>
#include <QDir>
#include <QHash>
#include <QLibrary>
#include <QMutex>
#include <QPluginLoader>

namespace {

QObject* loadPlugin(const QString& baseName)
{
    for (const QString& folder : Plugins::SearchFolders()) {
        QDir dir(folder);
        const QStringList candidates = dir.entryList({QStringLiteral("*") + baseName + QStringLiteral("*")}, QDir::Files);
        for (const QString& file : candidates) {
            if (!QLibrary::isLibrary(file))
                continue;
            // The loader stays loaded for the rest of the run: what the
            // plugin made lives in its code.
            QPluginLoader loader(dir.filePath(file));
            if (QObject* plugin = loader.instance())
                return plugin;
        }
    }
    return nullptr;
}

} // namespace

namespace Plugins {

QObject* Load(const QString& baseName)
{
    // Transfers may start on a worker thread (an Office check fetching its
    // reference files) while the window loads a view.
    static QMutex mutex;
    static QHash<QString, QObject*> loaded;
    const QMutexLocker lock(&mutex);
    auto it = loaded.find(baseName);
    if (it == loaded.end())
        it = loaded.insert(baseName, loadPlugin(baseName));
    return it.value();
}

QStringList SearchFolders()
{
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe + QStringLiteral("/plugins"), exe + QStringLiteral("/../lib/yanqiao/plugins"),
            QString::fromUtf8(YQ_PLUGIN_BUILD_DIR)};
}

} // namespace Plugins
