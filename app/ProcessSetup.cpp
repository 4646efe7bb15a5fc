#include "ProcessSetup.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QThreadPool>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

void PrepareProcess()
{
    // The browser in its plugin needs this set before the application
    // object exists.
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
#ifdef Q_OS_LINUX
    qputenv("QT_MEDIA_BACKEND", "ffmpeg");
    // Windows, the task page and the video are all drawn in software: with
    // the X11 GL integration on, the shared context above would load the GL
    // stack (Mesa and LLVM, about 60 MB and 100 ms) at every start.
    if (!qEnvironmentVariableIsSet("QT_XCB_GL_INTEGRATION"))
        qputenv("QT_XCB_GL_INTEGRATION", "none");
#endif
#ifdef Q_OS_UNIX
    if (::geteuid() == 0)
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
#endif
}

void NameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("yanqiao"));
}

void OpenSessionBusEarly()
{
#ifdef Q_OS_LINUX
    // Only the desktop platforms announce widgets on the bus.
    const QString platform = QGuiApplication::platformName();
    if (platform != QLatin1String("xcb") && !platform.startsWith(QLatin1String("wayland")))
        return;
    // The bus is shared by the whole process: whichever asks first opens it,
    // the other finds it open (or waits for it under the bus's own lock).
    QThreadPool::globalInstance()->start([] { QDBusConnection::sessionBus(); });
#endif
}
