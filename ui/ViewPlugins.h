#pragma once
// The two heavy views, each in a plugin library loaded the first time it is
// needed: the Office task page (a web view) and the video player. Nothing
// else links the browser or multimedia libraries, so a candidate who never
// opens an Office question or a video never loads them.
//
// The interfaces are plain abstract classes (no signals) so that the program
// and the plugins share no compiled code: the plugins include this header only.

#include <QtPlugin>
#include <QString>
#include <QUrl>

#include <functional>

class QWidget;

// A web view showing one page. The widget is a child of the parent given at
// creation and dies with it.
class IPageView
{
public:
    virtual ~IPageView() = default;
    virtual QWidget* Widget() = 0;
    virtual void SetUrl(const QUrl& url) = 0;
    virtual QUrl Url() const = 0;
};

// A video picture with its player. Positions are in milliseconds. The widget
// is a child of the parent given at creation and dies with it.
class IVideoView
{
public:
    virtual ~IVideoView() = default;
    virtual QWidget* Widget() = 0;
    // False when the multimedia backend cannot play on this machine.
    virtual bool Available() const = 0;
    virtual void SetSource(const QUrl& url) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
    virtual void SetPosition(qint64 ms) = 0;
    virtual qint64 Position() const = 0;
    // Empty while there is no error.
    virtual QString ErrorText() const = 0;

    // Reports of the player; set by the owner, cleared before it goes away.
    std::function<void(qint64 ms)> DurationChanged;
    std::function<void(qint64 ms)> PositionChanged;
    std::function<void(bool playing)> PlayingChanged;
    std::function<void(const QString& error)> Failed;
};

class IViewPlugin
{
public:
    virtual ~IViewPlugin() = default;
    // Null when this plugin does not make that kind of view.
    virtual IPageView* CreatePageView(QWidget* parent) = 0;
    virtual IVideoView* CreateVideoView(QWidget* parent) = 0;
};

#define YQ_VIEW_PLUGIN_IID "cn.yanqiao.ViewPlugin/1.0"
Q_DECLARE_INTERFACE(IViewPlugin, YQ_VIEW_PLUGIN_IID)

namespace ViewPlugins {
// Loads the plugin on first use; null (and nothing else happens) when it is
// missing or broken, so the window shows no page / no video.
IPageView* CreatePageView(QWidget* parent);
IVideoView* CreateVideoView(QWidget* parent);
} // namespace ViewPlugins
