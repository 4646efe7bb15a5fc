#include "EmbeddedDialect.h"

QString TranslateEmbeddedDialect(const QString& sql)
{
    // SQLite's own token rules decide what is code: '…' literals (a doubled
    // quote stays inside), "…", […] and `…` identifiers, -- comments to the
    // end of the line and /* */ comments (to the end of the text when open).
    static const QString from = QStringLiteral("ISNULL(");
    QString out;
    out.reserve(sql.size());
    const qsizetype n = sql.size();
    qsizetype i = 0;
    auto copyUntil = [&](qsizetype end) {
        end = qMin(end, n);
        out += QStringView(sql).mid(i, end - i);
        i = end;
    };
    while (i < n) {
        const QChar c = sql.at(i);
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('[')) {
            const QChar end = c == QLatin1Char('[') ? QChar(QLatin1Char(']')) : c;
            qsizetype j = i + 1;
            for (;;) {
                j = sql.indexOf(end, j);
                if (j < 0) {
                    j = n;
                    break;
                }
                // Quotes double inside their own kind of token; ']' never does.
                if (end != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == end) {
                    j += 2;
                    continue;
                }
                ++j;
                break;
            }
            copyUntil(j);
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < n && sql.at(i + 1) == QLatin1Char('-')) {
            const qsizetype eol = sql.indexOf(QLatin1Char('\n'), i + 2);
            copyUntil(eol < 0 ? n : eol + 1);
            continue;
        }
        if (c == QLatin1Char('/') && i + 1 < n && sql.at(i + 1) == QLatin1Char('*')) {
            const qsizetype close = sql.indexOf(QLatin1String("*/"), i + 2);
            copyUntil(close < 0 ? n : close + 2);
            continue;
        }
        if ((c == QLatin1Char('I') || c == QLatin1Char('i'))
            && QStringView(sql).mid(i, from.size()).compare(from, Qt::CaseInsensitive) == 0) {
            // Every character from U+0080 up is an identifier character to SQLite.
            const QChar prev = i > 0 ? sql.at(i - 1) : QChar(QLatin1Char(' '));
            const bool wordStart = !(prev.unicode() >= 0x80 || prev.isLetterOrNumber() || prev == QLatin1Char('_')
                                     || prev == QLatin1Char('$'));
            if (wordStart) {
                out += QStringLiteral("IFNULL(");
                i += from.size();
                continue;
            }
        }
        out += c;
        ++i;
    }
    return out;
}
