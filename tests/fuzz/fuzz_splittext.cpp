// SplitText. Properties: the pieces joined with the separator give the text
// back; no piece holds the separator; there is one piece more than separators
// found from left to right; an empty separator gives the text as one piece.

#include "FuzzCheck.h"
#include "UnDm.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const size_t sepUnits = TakeByte(data, size) % 4;
    const QString all = Utf16Of(data, size);
    const QString separator = all.left(qsizetype(sepUnits));
    const QString text = all.mid(separator.size());
    QStringList list;
    TDm::SplitText(text, separator, list);
    FUZZ_CHECK(list.join(separator) == text);
    if (separator.isEmpty()) {
        FUZZ_CHECK(list == QStringList{text});
        return 0;
    }
    for (const QString& piece : std::as_const(list))
        FUZZ_CHECK(!piece.contains(separator));
    qsizetype found = 0;
    for (qsizetype at = text.indexOf(separator); at >= 0; at = text.indexOf(separator, at + separator.size()))
        ++found;
    FUZZ_CHECK(list.size() == found + 1);
    return 0;
}
