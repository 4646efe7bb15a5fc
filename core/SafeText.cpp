/*
 * Checks and cleans UTF-16 text one code unit at a time. keptUnits decides whether the unit at a
 * position, or a valid surrogate pair, is kept. The check stops at the first unit that must go;
 * the cleaner drops or replaces that unit and goes on.
 */
#include "SafeText.h"

namespace {

// Length of the unit at i if it is kept as it is (1 or 2), 0 if it must go.
int keptUnits(QStringView text, qsizetype i)
{
    const char16_t u = text[i].unicode();
    if (u == 0)
        return 0;
    if (QChar::isHighSurrogate(u))
        return i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode()) ? 2 : 0;
    if (QChar::isLowSurrogate(u))
        return 0;
    return 1;
}

} // namespace

bool IsRepresentableText(QStringView text)
{
    for (qsizetype i = 0; i < text.size();) {
        const int n = keptUnits(text, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

QString RepresentableText(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const int n = keptUnits(text, i);
        if (n > 0) {
            out += text.mid(i, n);
            i += n;
            continue;
        }
        if (text[i].unicode() != 0)
            out += QChar(QChar::ReplacementCharacter);
        ++i;
    }
    return out;
}
