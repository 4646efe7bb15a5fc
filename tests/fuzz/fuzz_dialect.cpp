// The embedded dialect layer. Properties: only ISNULL( outside literals,
// identifiers and comments changes (to IFNULL(, same length); translating
// twice changes nothing more; any text inside a '…' literal, a "…", […] or
// `…` identifier, a -- comment or a /* */ comment comes out untouched.

#include "EmbeddedDialect.h"
#include "FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString sql = Utf16Of(data, size);
    const QString out = TranslateEmbeddedDialect(sql);
    FUZZ_CHECK(out.size() == sql.size());
    for (qsizetype i = 0; i < sql.size(); ++i) {
        if (out.at(i) == sql.at(i))
            continue;
        // The only change: an ISNULL( in any case becomes IFNULL(.
        bool inCall = false;
        for (qsizetype j = qMax<qsizetype>(0, i - 6); j <= i && !inCall; ++j)
            inCall = QStringView(sql).mid(j, 7).compare(QLatin1String("ISNULL("), Qt::CaseInsensitive) == 0
                && QStringView(out).mid(j, 7) == QLatin1String("IFNULL(");
        FUZZ_CHECK(inCall);
    }
    FUZZ_CHECK(TranslateEmbeddedDialect(out) == out);

    QString text = sql;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    const QString literal = QStringLiteral("SELECT '") + text + QStringLiteral("', 1");
    FUZZ_CHECK(TranslateEmbeddedDialect(literal) == literal);
    QString ident = sql;
    ident.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    const QString quoted = QStringLiteral("SELECT \"") + ident + QStringLiteral("\" FROM t");
    FUZZ_CHECK(TranslateEmbeddedDialect(quoted) == quoted);
    QString line = sql;
    line.remove(QLatin1Char('\n'));
    const QString lineComment = QStringLiteral("SELECT 1 --") + line + QStringLiteral("\n");
    FUZZ_CHECK(TranslateEmbeddedDialect(lineComment) == lineComment);
    QString block = sql;
    block.replace(QLatin1String("*/"), QLatin1String("* /"));
    const QString blockComment = QStringLiteral("SELECT /*") + block + QStringLiteral("*/ 1");
    FUZZ_CHECK(TranslateEmbeddedDialect(blockComment) == blockComment);
    QString bracket = sql;
    bracket.remove(QLatin1Char(']'));
    const QString brackets = QStringLiteral("SELECT [") + bracket + QStringLiteral("] FROM t");
    FUZZ_CHECK(TranslateEmbeddedDialect(brackets) == brackets);
    // After any of them, real code is still translated.
    FUZZ_CHECK(TranslateEmbeddedDialect(literal + QStringLiteral(", ISNULL(a,0)")).endsWith(QLatin1String(", IFNULL(a,0)")));
    FUZZ_CHECK(TranslateEmbeddedDialect(lineComment + QStringLiteral("ISNULL(a,0)")).endsWith(QLatin1String("IFNULL(a,0)")));
    return 0;
}
