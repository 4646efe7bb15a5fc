/*
 * Each factory loads its named plugin library through Plugins::Load and casts it to the expected
 * interface; a missing library or a different interface yields null and no view. The statistics
 * view uses its own IStatsPlugin interface.
 */
#include "ViewPlugins.h"
#include "StatsView.h"

#include "Plugins.h"

namespace {

IViewPlugin* plugin(const QString& baseName)
{
    return qobject_cast<IViewPlugin*>(Plugins::Load(baseName));
}

} // namespace

namespace ViewPlugins {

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
    auto* p = qobject_cast<IStatsPlugin*>(Plugins::Load(QStringLiteral("yqstatsview")));
    return p ? p->CreateStatsView(parent) : nullptr;
}

} // namespace ViewPlugins
