// The Office task page: a web view in a plugin of its own, so the browser's
// libraries are loaded only when the first Office question is shown.

#include "ViewPlugins.h"

#include <QObject>
#include <QWebEngineView>

namespace {

class TWebPageView final : public QWebEngineView, public IPageView
{
public:
    explicit TWebPageView(QWidget* parent) : QWebEngineView(parent)
    {
        setContextMenuPolicy(Qt::NoContextMenu); // the task page offers no menu
    }
    QWidget* Widget() override { return this; }
    void SetUrl(const QUrl& url) override { setUrl(url); }
    QUrl Url() const override { return url(); }
};

} // namespace

class TPageViewPlugin final : public QObject, public IViewPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID YQ_VIEW_PLUGIN_IID)
    Q_INTERFACES(IViewPlugin)
public:
    IPageView* CreatePageView(QWidget* parent) override
    {
        // The program draws without OpenGL (see the process setup), so the
        // page's scene is composed in software too.
        qputenv("QT_QUICK_BACKEND", "software");
        return new TWebPageView(parent);
    }
    IVideoView* CreateVideoView(QWidget*) override { return nullptr; }
};

#include "WebPageView.moc"
