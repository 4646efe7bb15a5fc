#include "ProcessSetup.h"

#include <QCoreApplication>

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
