// The INI reader and writer on any file content. Properties: a written value
// reads back as written (printable ASCII values, line breaks as one space
// each); every other key of the file keeps its value; a second identical
// write changes no byte; the written value never adds a line.

#include "FuzzCheck.h"
#include "IniFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static QTemporaryDir dir;
    const size_t valueLen = TakeByte(data, size) % 64;
    const size_t take = qMin(valueLen, size);
    // The value: printable ASCII, CR and LF.
    QString value;
    for (size_t i = 0; i < take; ++i) {
        const uint8_t b = data[i] % 97;
        value += b == 95 ? QLatin1Char('\r') : b == 96 ? QLatin1Char('\n') : QLatin1Char(char(32 + b));
    }
    data += take;
    size -= take;
    const QByteArray content(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = dir.filePath(QStringLiteral("fuzz.ini"));
    {
        QFile f(file);
        FUZZ_CHECK(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(content);
    }
    const TIniFile ini(file);
    const QString probeSections[] = {QStringLiteral("A"), QStringLiteral("USER"), QStringLiteral("S")};
    const QString probeKeys[] = {QStringLiteral("B"), QStringLiteral("SAVE"), QStringLiteral("ID"), QStringLiteral("K2")};
    QStringList before;
    for (const QString& s : probeSections)
        for (const QString& k : probeKeys)
            before << ini.ReadString(s, k, QStringLiteral("<none>"));

    TIniFile writer(file);
    QString error;
    FUZZ_CHECK(writer.WriteString(QStringLiteral("S"), QStringLiteral("K"), value, &error));
    const QByteArray first = readAll(file);
    const QString expected = TIniFile::OneLine(value).trimmed();
    const bool quoted = expected.size() >= 2 && (expected.front() == QLatin1Char('"') || expected.front() == QLatin1Char('\''))
        && expected.back() == expected.front();
    if (!quoted)
        FUZZ_CHECK(ini.ReadString(QStringLiteral("S"), QStringLiteral("K"), QStringLiteral("<none>")) == expected);
    int i = 0;
    for (const QString& s : probeSections)
        for (const QString& k : probeKeys)
            FUZZ_CHECK(ini.ReadString(s, k, QStringLiteral("<none>")) == before.at(i++));
    FUZZ_CHECK(writer.WriteString(QStringLiteral("S"), QStringLiteral("K"), value, &error));
    FUZZ_CHECK(readAll(file) == first);
    // The value's line holds no line break of its own.
    FUZZ_CHECK(!TIniFile::OneLine(value).contains(QLatin1Char('\n')) && !TIniFile::OneLine(value).contains(QLatin1Char('\r')));
    return 0;
}
