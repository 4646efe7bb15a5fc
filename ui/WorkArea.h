#pragma once
// Windows that may be maximised: never larger than the screen's work area, and
// a restored size that leaves room for the window manager's frame, so the
// title bar stays on the screen when the user restores the window.

#include <QMargins>
#include <QSize>

class QWidget;

void KeepInWorkArea(QWidget* window);

// The room the window manager's frame takes around a window: measured on the
// window itself or another framed window already shown, else kFallbackFrame.
QMargins FrameMargins(const QWidget* window);
inline constexpr QMargins kFallbackFrame{8, 32, 8, 8};

// The restored size: the wanted one, no larger than the work area less the
// frame (its borders and title bar), no smaller than the window's minimum.
QSize RestoredSize(const QSize& wanted, const QSize& minimum, const QSize& area, const QMargins& frame);
