// UrlFileName and the safe-name check. Properties: a name that passes the
// check is a single item that stays inside its folder; the file name holds a
// "/" only from a quoted item, and nothing after a U+0000; the function is
// deterministic.

#include "FuzzCheck.h"
#include "RemoteFiles.h"

#include <QDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString name = Utf16Of(data, size);
    const QString file = UrlFileName(name);
    FUZZ_CHECK(file == UrlFileName(name));
    // A quoted item keeps its "/" ("a/b" is one item); the safe-name check refuses it then.
    FUZZ_CHECK(!file.contains(QLatin1Char('/')) || name.contains(QLatin1Char('"')));
    FUZZ_CHECK(!file.contains(QChar(0)));
    if (!IsSafeLocalName(file))
        return 0;
    FUZZ_CHECK(!file.isEmpty() && file != QLatin1String(".") && file != QLatin1String(".."));
    for (const QChar c : file)
        FUZZ_CHECK(c != QLatin1Char('\\') && c != QLatin1Char(':') && c.unicode() >= 32);
    const QString folder = QStringLiteral("/base/folder");
    const QString path = QDir::cleanPath(QDir(folder).filePath(file));
    FUZZ_CHECK(path.startsWith(folder + QLatin1Char('/')));
    FUZZ_CHECK(path.mid(folder.size() + 1) == file);
    return 0;
}
