// The Office document reader: any bytes, read as a package and checked with
// every kind of the table. Properties: no crash, no read past a bound (the
// sanitizer build), every result is pass, fail or cannot check.

#include "FuzzCheck.h"
#include "officecheck/OfficeCheck.h"
#include "officecheck/OfficeDoc.h"

#include <QByteArray>

#include <cstdint>

using namespace OfficeCheck;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    QString error;
    const std::unique_ptr<OfficeDoc> doc = OfficeDoc::OpenBytes(bytes, &error);
    if (!doc)
        return 0;
    static const char16_t* const targets[] = {u"", u"1", u"2", u"B6", u"Sheet1!A1", u"[合计]3", u"A1:D4", u"计算机", u"a|b", u"1!2,2"};
    static const char16_t* const expectations[] = {u"", u"有", u"二号", u"2字符", u"1.5倍行距", u"SUM(B2:B5)", u"B降序", u"3行2列", u"居中", u"#FFC000"};
    for (const QString& kind : KindNames()) {
        const Kind* k = FindKind(kind);
        if (k->format != doc->format())
            continue;
        for (const char16_t* t : targets) {
            for (const char16_t* e : expectations) {
                const Outcome o = k->reader(*doc, QString::fromUtf16(t), QString::fromUtf16(e));
                FUZZ_CHECK(o.verdict == Verdict::Pass || o.verdict == Verdict::Fail || o.verdict == Verdict::Cannot);
            }
        }
    }
    return 0;
}
