/*
 * Loads the library once, at construction, and explains failures: Qt's load error first, then the
 * functions Bind could not find, and an empty text when nothing failed.
 */
#include "LateLibrary.h"

TLateLibrary::TLateLibrary(const QString& name, int version)
{
#ifdef Q_OS_WIN
    Q_UNUSED(version)
    m_library.setFileName(name);
#else
    m_library.setFileNameAndVersion(name, version);
#endif
    m_loaded = m_library.load();
}

QString TLateLibrary::ErrorString() const
{
    if (!m_loaded)
        return m_library.errorString();
    if (!m_missing.isEmpty())
        return m_library.fileName() + QStringLiteral(": ") + m_missing.join(QStringLiteral(", "))
            + QStringLiteral(" not found");
    return {};
}
