/*
 * Runs work on the thread pool while a local event loop that ignores user input keeps the window
 * painting; a progress box appears only when the work outlasts 300 ms.
 */
#include "OffThread.h"

#include <QEventLoop>
#include <QFutureWatcher>
#include <QProgressDialog>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <limits>

void RunOffThread(QWidget* parent, const QString& waitingText, const std::function<void()>& work)
{
    QFutureWatcher<void> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<void>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run(work));
    // A busy indicator without a cancel button: what was started is finished.
    QProgressDialog progress(waitingText, QString(), 0, 0, parent);
    progress.setObjectName(QStringLiteral("OffThreadProgress"));
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(std::numeric_limits<int>::max()); // shown by the timer below only
    QTimer later;
    later.setSingleShot(true);
    // The box and the timer are locals, so the box closes when the function returns.
    QObject::connect(&later, &QTimer::timeout, &progress, [&progress] { progress.show(); });
    later.start(300);
    // Skipped when the work has already ended, so the loop is not entered to wait for a finish
    // that has passed.
    if (!watcher.isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    watcher.waitForFinished();
}
