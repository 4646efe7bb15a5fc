/*
 * Reads and rewrites INI files held as GBK byte lines, rereading the whole file through readLines
 * on every call. sectionName and keyLine decide what a line is, and names match without regard to
 * case. WriteSection edits the line list in memory for each key in turn, then writes every line
 * back with the file's own line ending.
 */
#include "IniFile.h"

#include "Gbk.h"

#include <QDir>
#include <QFile>
#include <QList>

namespace {

constexpr int kMaxValueBytes = 2047;

QList<QByteArray> readLines(const QString& file, bool* crlf, bool* exists)
{
    QFile f(file);
    *crlf = true;
    *exists = f.open(QIODevice::ReadOnly);
    if (!*exists)
        return {};
    const QByteArray all = f.readAll();
    // crlf starts true, so an unreadable file or one without a line feed is written with CRLF;
    // otherwise any CRLF makes it all CRLF.
    if (all.contains('\n'))
        *crlf = all.contains("\r\n");
    QList<QByteArray> lines = all.split('\n');
    // Every carriage return at a line's end belongs to the line break: a line
    // ending in "\r\r" is written back with one line break, and a second
    // write then finds the same bytes.
    for (QByteArray& l : lines) {
        while (l.endsWith('\r'))
            l.chop(1);
    }
    // Example: "a\r\nb\r\n" splits into "a", "b", ""; the empty last entry is removed.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast(); // the file's final line break
    return lines;
}

// A trimmed line starting with '[' is a header; without a closing ']' the name is the rest, so "[
// Main" names "Main".
bool sectionName(const QByteArray& line, QString* name)
{
    const QByteArray t = line.trimmed();
    if (!t.startsWith('['))
        return false;
    const qsizetype close = t.indexOf(']');
    *name = FromGbk(close > 0 ? t.mid(1, close - 1) : t.mid(1)).trimmed();
    return true;
}

// Splits at the first '=', so a value may hold '='; the value stays raw GBK, trimmed.
bool keyLine(const QByteArray& line, QString* key, QByteArray* value)
{
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return false;
    *key = FromGbk(line.left(eq)).trimmed();
    if (key->isEmpty())
        return false;
    *value = line.mid(eq + 1).trimmed();
    return true;
}

bool same(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

// Example: 2046 ASCII bytes then one Chinese character make 2048 bytes; cutting to 2047 leaves a
// lone lead byte, which decodes as a replacement character, so that character is dropped and 2046
// bytes remain.
QByteArray cutToBytes(QByteArray value)
{
    if (value.size() <= kMaxValueBytes)
        return value;
    value.truncate(kMaxValueBytes);
    // Never leave half of a two-byte character at the end.
    const QString text = FromGbk(value);
    if (!text.isEmpty() && text.back() == QChar::ReplacementCharacter)
        return ToGbk(text.left(text.size() - 1));
    return value;
}

} // namespace

QString TIniFile::ReadString(const QString& section, const QString& key, const QString& def) const
{
    bool crlf = true, exists = false;
    const QList<QByteArray> lines = readLines(m_file, &crlf, &exists);
    // A later header with the same name reopens the section, so every copy is searched and the
    // first match wins.
    bool inSection = false;
    for (const QByteArray& line : lines) {
        QString name;
        if (sectionName(line, &name)) {
            inSection = same(name, section);
            continue;
        }
        QString k;
        QByteArray v;
        if (inSection && keyLine(line, &k, &v) && same(k, key)) {
            // One pair of matching quotes around the value is removed: "'abc'" reads as abc, while
            // "'abc" keeps its quote.
            if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
                v = v.mid(1, v.size() - 2);
            return FromGbk(cutToBytes(v));
        }
    }
    return def;
}

bool ParseIniInteger(const QString& text, int* value)
{
    const QString t = text.trimmed();
    bool ok = false;
    if (t.startsWith(QLatin1Char('$')) || t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive)) {
        const QString digits = t.mid(t.startsWith(QLatin1Char('$')) ? 1 : 2);
        const qulonglong n = digits.toULongLong(&ok, 16);
        // Signs are refused after the prefix; values up to 0xFFFFFFFF wrap to int, so "$FFFFFFFF"
        // reads as -1.
        if (!ok || n > 0xFFFFFFFFull || digits.startsWith(QLatin1Char('+')) || digits.startsWith(QLatin1Char('-')))
            return false;
        *value = static_cast<int>(static_cast<quint32>(n));
        return true;
    }
    const qlonglong n = t.toLongLong(&ok, 10);
    if (!ok || n < INT_MIN || n > INT_MAX)
        return false;
    *value = static_cast<int>(n);
    return true;
}

int TIniFile::ReadInteger(const QString& section, const QString& key, int def) const
{
    int v = 0;
    return ParseIniInteger(ReadString(section, key, QString()), &v) ? v : def;
}

QString TIniFile::OneLine(const QString& value)
{
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            if (c == QLatin1Char('\r') && i + 1 < value.size() && value.at(i + 1) == QLatin1Char('\n'))
                ++i;
            out += QLatin1Char(' ');
        } else if (c.unicode() != 0) {
            out += c;
        }
    }
    return out;
}

bool TIniFile::WriteString(const QString& section, const QString& key, const QString& value, QString* error)
{
    return WriteSection(section, {{key, value}}, error);
}

bool TIniFile::WriteSection(const QString& section, const Values& values, QString* error)
{
    bool crlf = true, exists = false;
    QList<QByteArray> lines = readLines(m_file, &crlf, &exists);
    for (const auto& [key, value] : values) {
        const QByteArray newLine = ToGbk(key) + '=' + ToGbk(OneLine(value));
        qsizetype sectionAt = -1, keyAt = -1, lastInSection = -1;
        bool inSection = false;
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QString name;
            if (sectionName(lines.at(i), &name)) {
                // The search ends at the first header after the matching section, so a later copy
                // of the section is not searched here and a missing key goes into the first copy.
                if (inSection)
                    break;
                inSection = same(name, section);
                if (inSection) {
                    sectionAt = i;
                    lastInSection = i;
                }
                continue;
            }
            if (!inSection)
                continue;
            // lastInSection tracks the last non-blank line, so a new key lands before any blank
            // lines that separate this section from the next.
            if (!lines.at(i).trimmed().isEmpty())
                lastInSection = i;
            QString k;
            QByteArray v;
            if (keyLine(lines.at(i), &k, &v) && same(k, key)) {
                keyAt = i;
                break;
            }
        }
        // Replacing the whole line drops the old spacing around '='; a missing section is appended
        // at the end.
        if (keyAt >= 0)
            lines[keyAt] = newLine;
        else if (sectionAt >= 0)
            lines.insert(lastInSection + 1, newLine);
        else
            lines << '[' + ToGbk(section) + ']' << newLine;
    }

    const QByteArray eol = crlf ? QByteArray("\r\n") : QByteArray("\n");
    QByteArray bytes;
    for (const QByteArray& l : std::as_const(lines))
        bytes += l + eol;
    if (!WriteFileAtomically(m_file, bytes, m_access)) {
        if (error)
            *error = QStringLiteral("Unable to write to %1").arg(QDir::toNativeSeparators(m_file));
        return false;
    }
    return true;
}

bool TIniFile::WriteInteger(const QString& section, const QString& key, int value, QString* error)
{
    return WriteString(section, key, QString::number(value), error);
}
