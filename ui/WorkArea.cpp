#include "WorkArea.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace {
// The frame cannot be measured before the window is shown; this covers a
// title bar and borders of the usual window managers.
constexpr int kFrameRoom = 48;
} // namespace

void KeepInWorkArea(QWidget* window)
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    window->setMaximumSize(area.size());
    const QSize normal =
        window->size().boundedTo(area.size() - QSize(kFrameRoom, kFrameRoom)).expandedTo(window->minimumSize());
    window->resize(normal);
    window->move(area.center() - QPoint(normal.width() / 2, normal.height() / 2));
}
