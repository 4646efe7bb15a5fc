#include "ViewPlugins.h"
#include "StatsView.h"

#include <QCoreApplication>
#include <QDir>
#include <QPluginLoader>

namespace {

// The plugin's root object, or null.
QObject* loadPlugin(const QString& baseName)
{
    for (const QString& folder : ViewPlugins::SearchFolders()) {
        QDir dir(folder);
        const QStringList candidates = dir.entryList({QStringLiteral("*") + baseName + QStringLiteral("*")}, QDir::Files);
        for (const QString& file : candidates) {
            if (!QLibrary::isLibrary(file))
                continue;
            // The loader stays loaded for the rest of the run: the views it
            // made live in its code.
            QPluginLoader loader(dir.filePath(file));
            if (QObject* plugin = loader.instance())
                return plugin;
        }
    }
    return nullptr;
}

QObject* pluginObject(const QString& baseName)
{
    static QHash<QString, QObject*> loaded;
    auto it = loaded.find(baseName);
    if (it == loaded.end())
        it = loaded.insert(baseName, loadPlugin(baseName));
    return it.value();
}

IViewPlugin* plugin(const QString& baseName)
{
    return qobject_cast<IViewPlugin*>(pluginObject(baseName));
}

} // namespace

namespace ViewPlugins {

QStringList SearchFolders()
{
    const QString exe = QCoreApplication::applicationDirPath();
    return {exe + QStringLiteral("/plugins"), exe + QStringLiteral("/../lib/yanqiao/plugins"),
            QString::fromUtf8(YQ_PLUGIN_BUILD_DIR)};
}

IPageView* CreatePageView(QWidget* parent)
{
    IViewPlugin* p = plugin(QStringLiteral("yqpageview"));
    return p ? p->CreatePageView(parent) : nullptr;
}

IVideoView* CreateVideoView(QWidget* parent)
{
    IViewPlugin* p = plugin(QStringLiteral("yqvideoview"));
    return p ? p->CreateVideoView(parent) : nullptr;
}

IStatsView* CreateStatsView(QWidget* parent)
{
    auto* p = qobject_cast<IStatsPlugin*>(pluginObject(QStringLiteral("yqstatsview")));
    return p ? p->CreateStatsView(parent) : nullptr;
}

} // namespace ViewPlugins
