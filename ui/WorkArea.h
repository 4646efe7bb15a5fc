#pragma once
// Windows that may be maximised: never larger than the screen's work area, and
// a restored size that leaves room for the window manager's frame, so the
// title bar stays on the screen when the user restores the window.

class QWidget;

void KeepInWorkArea(QWidget* window);
