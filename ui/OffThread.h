#pragma once
// Work that reads files for a while (checking Office documents) runs on a
// worker thread while the window waits: its clock keeps ticking and it can
// repaint, but no user input reaches it (the window's busy guard is held by
// the handler that waits). After 300 ms a progress box says what it waits for.

#include <QString>

#include <functional>

class QWidget;

// Runs work on a worker thread and returns when it is done. work must not
// touch widgets or the data module.
void RunOffThread(QWidget* parent, const QString& waitingText, const std::function<void()>& work);
