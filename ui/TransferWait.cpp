/*
 * Waits in a nested event loop, polled every 50 ms, until running.Running() turns false or the
 * progress box is cancelled; a cancel while transfers still run ends them and yields false.
 */
#include "TransferWait.h"

#include "RemoteFiles.h"

#include <QEventLoop>
#include <QProgressDialog>
#include <QTimer>

bool WaitForTransfers(QWidget* parent, const QString& waitingText, TTransfers& running)
{
    if (!running.Running())
        return true;
    QProgressDialog box(waitingText, QStringLiteral("取消"), 0, 0, parent);
    box.setObjectName(QStringLiteral("TransferProgress"));
    box.setWindowModality(Qt::WindowModal);
    box.setMinimumDuration(300);
    QEventLoop loop;
    QTimer poll; // the transfers end on this thread; a short look keeps this free of their callbacks
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (!running.Running())
            loop.quit();
    });
    QObject::connect(&box, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
    poll.start(50);
    loop.exec();
    // Checked again so that a cancel arriving after the transfers finished still reports success.
    if (!running.Running())
        return true;
    running.End();
    return false;
}
