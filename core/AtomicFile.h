#pragma once
// Writing a file whole or not at all: the bytes go to a temporary file beside
// it, which then replaces the file in one rename. Readers see the old file or
// the new one, never a part.

#include <QByteArray>
#include <QString>

enum class FileAccess { Default, OwnerOnly };

// False when the file could not be written; the old file, if any, stays as it was.
// OwnerOnly: read and write for the owner alone (mode 0600 where there are modes).
bool WriteFileAtomically(const QString& path, const QByteArray& data, FileAccess access = FileAccess::Default);
