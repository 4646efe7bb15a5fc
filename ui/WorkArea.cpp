#include "WorkArea.h"

#include <QApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace {

// The frame of a shown, framed top-level window; null while the window
// manager has not framed it yet.
QMargins shownFrame(const QWidget* w)
{
    if (!w || !w->isWindow() || !w->isVisible() || !w->windowHandle())
        return {};
    const Qt::WindowType type = w->windowType();
    if ((type != Qt::Window && type != Qt::Dialog) || w->windowFlags().testFlag(Qt::FramelessWindowHint))
        return {};
    return w->windowHandle()->frameMargins();
}

} // namespace

QMargins FrameMargins(const QWidget* window)
{
    // Every framed window of the desktop gets the same decoration: the
    // window's own, then its parent's, then any other shown window's.
    QMargins frame = shownFrame(window);
    if (frame.isNull() && window && window->parentWidget())
        frame = shownFrame(window->parentWidget()->window());
    if (frame.isNull()) {
        for (const QWidget* w : QApplication::topLevelWidgets()) {
            frame = shownFrame(w);
            if (!frame.isNull())
                break;
        }
    }
    return frame.isNull() ? kFallbackFrame : frame;
}

QSize RestoredSize(const QSize& wanted, const QSize& minimum, const QSize& area, const QMargins& frame)
{
    const QSize room(area.width() - frame.left() - frame.right(), area.height() - frame.top() - frame.bottom());
    return wanted.boundedTo(room).expandedTo(minimum);
}

void KeepInWorkArea(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->setMaximumSize(area.size());
    const QMargins frame = FrameMargins(window);
    const QSize normal = RestoredSize(window->size(), window->minimumSize(), area.size(), frame);
    window->resize(normal);
    // The frame centred in the work area; a top-level window's position is
    // its frame's.
    const QSize outer = normal.grownBy(frame);
    window->move(area.left() + (area.width() - outer.width()) / 2, area.top() + (area.height() - outer.height()) / 2);
}
